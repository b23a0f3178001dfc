/*
 * Gives each backend document field name a single spelling, as plain C strings shared by every
 * query, update and document reader.
 */
#pragma once

// Field names of the backend documents, grouped by the documents that carry them. A name that
// several kinds of document share ("timestamp", "user_id", ...) is defined once, at its first
// group, and reused by the others.

namespace app::fields {

// Shared by several document kinds.
inline constexpr const char* kTimestamp = "timestamp";
// kCreatedAt is reused by the country room messages and room reports.
inline constexpr const char* kCreatedAt = "created_at";
// kUpdatedAt is a single shared spelling, like kTimestamp and kCreatedAt above it.
inline constexpr const char* kUpdatedAt = "updated_at";

// "Users" documents (also "user_id", "user_photo_link", "user_fullname" of conversations).
inline constexpr const char* kUserId = "user_id";
// kUserPhotoLink is reused in conversation summaries, so changing it renames the field in both
// kinds of document.
inline constexpr const char* kUserPhotoLink = "user_photo_link";
// kUserFullname is likewise reused in conversation summaries.
inline constexpr const char* kUserFullname = "user_fullname";
inline constexpr const char* kUserGender = "user_gender";
inline constexpr const char* kUserBirthDay = "user_birth_day";
inline constexpr const char* kUserBirthMonth = "user_birth_month";
inline constexpr const char* kUserBirthYear = "user_birth_year";
inline constexpr const char* kUserSchool = "user_school";
inline constexpr const char* kUserJobTitle = "user_job_title";
inline constexpr const char* kUserBio = "user_bio";
inline constexpr const char* kUserPhoneNumber = "user_phone_number";
inline constexpr const char* kUserEmail = "user_email";
inline constexpr const char* kUserStatus = "user_status";
inline constexpr const char* kUserLevel = "user_level";
inline constexpr const char* kUserGeoPoint = "user_geo_point";
inline constexpr const char* kUserCountry = "user_country";
inline constexpr const char* kUserLocality = "user_locality";
inline constexpr const char* kUserReferralCode = "user_referral_code";
inline constexpr const char* kUserLastLogin = "user_last_login";
inline constexpr const char* kUserRegDate = "user_reg_date";
inline constexpr const char* kUserDeviceToken = "user_device_token";
// kUserSettings names the map whose inner keys are listed further down, and it is the first
// segment of every kSettings…Path.
inline constexpr const char* kUserSettings = "user_settings";
inline constexpr const char* kUserPin = "user_pin";
inline constexpr const char* kUserGallery = "user_gallery";
inline constexpr const char* kUserDeviceModel = "user_device_model";
inline constexpr const char* kUserPlatform = "user_platform";
inline constexpr const char* kUserTotalLikes = "user_total_likes";
// This is the counter that a first profile visit raises by one on the visited user's document.
inline constexpr const char* kUserTotalVisits = "user_total_visits";
inline constexpr const char* kUserTotalDisliked = "user_total_disliked";
inline constexpr const char* kUserTotalBlocked = "user_total_blocked";
inline constexpr const char* kUserAppleId = "user_apple_id";
inline constexpr const char* kUserIsVerified = "user_is_verified";
// kIsAdmin is spelled in camel case, unlike the user_ fields around it, so it must be written
// exactly as shown.
inline constexpr const char* kIsAdmin = "isAdmin";
// Gallery keys are this prefix followed by the slot number 0..8.
inline constexpr const char* kGalleryImagePrefix = "image_";

// Keys inside "user_geo_point" (the stored form of a position).
inline constexpr const char* kGeopoint = "geopoint";
// kGeohash is the second segment of kUserGeohashPath below.
inline constexpr const char* kGeohash = "geohash";
// Dotted path the discover queries order by.
inline constexpr const char* kUserGeohashPath = "user_geo_point.geohash";

// Keys inside "user_settings"; updates address them as "user_settings.<key>".
inline constexpr const char* kUserMinAge = "user_min_age";
// Each key here has a dotted twin below that starts with "user_settings.", for example kUserMinAge
// → kSettingsMinAgePath. A rename must change both.
inline constexpr const char* kUserMaxAge = "user_max_age";
inline constexpr const char* kUserShowMe = "user_show_me";
inline constexpr const char* kUserMaxDistance = "user_max_distance";
inline constexpr const char* kUserAlwaysAskPin = "user_always_ask_pin";
inline constexpr const char* kUserHideLocation = "user_hide_location";
// These paths spell out kUserSettings + "." + key by hand, so they do not follow the constants
// above automatically.
inline constexpr const char* kSettingsMinAgePath = "user_settings.user_min_age";
inline constexpr const char* kSettingsMaxAgePath = "user_settings.user_max_age";
inline constexpr const char* kSettingsShowMePath = "user_settings.user_show_me";
inline constexpr const char* kSettingsMaxDistancePath = "user_settings.user_max_distance";
inline constexpr const char* kSettingsAlwaysAskPinPath = "user_settings.user_always_ask_pin";
inline constexpr const char* kSettingsHideLocationPath = "user_settings.user_hide_location";

// Relation documents: target and actor of each kind.
inline constexpr const char* kLikedUserId = "liked_user_id";
// Each relation kind pairs a target field with an actor field.
inline constexpr const char* kLikedByUserId = "liked_by_user_id";
inline constexpr const char* kDislikedUserId = "disliked_user_id";
inline constexpr const char* kDislikedByUserId = "disliked_by_user_id";
// Visits are matched on both fields together to find one visitor's earlier visit of one profile.
inline constexpr const char* kVisitedUserId = "visited_user_id";
inline constexpr const char* kVisitedByUserId = "visited_by_user_id";
inline constexpr const char* kBlockedUserId = "blocked_user_id";
inline constexpr const char* kBlockedByUserId = "blocked_by_user_id";

// Conversation summaries (besides user_id, user_photo_link, user_fullname, timestamp).
inline constexpr const char* kMessageType = "message_type";
inline constexpr const char* kLastMessage = "last_message";
// kMessageRead sits on conversation summaries, not on the chat messages themselves.
inline constexpr const char* kMessageRead = "message_read";

// Chat messages (besides user_id = the sender, timestamp).
inline constexpr const char* kMessageText = "message_text";
// kMessageText, just above, is also reused by country room messages.
inline constexpr const char* kMessageImgLink = "message_img_link";

// Notifications.
inline constexpr const char* kNSenderId = "n_sender_id";
inline constexpr const char* kNSenderFullname = "n_sender_fullname";
inline constexpr const char* kNSenderPhotoLink = "n_sender_photo_link";
inline constexpr const char* kNReceiverId = "n_receiver_id";
inline constexpr const char* kNType = "n_type";
inline constexpr const char* kNMessage = "n_message";
// kNRead is the read flag of notifications, separate from kMessageRead on conversations.
inline constexpr const char* kNRead = "n_read";

// Flag reports.
inline constexpr const char* kFlaggedUserId = "flagged_user_id";
inline constexpr const char* kFlagReason = "flag_reason";
// Flag reports carry a target, a reason and an actor.
inline constexpr const char* kFlaggedByUserId = "flagged_by_user_id";

// Referral points.
inline constexpr const char* kPointAmount = "point_amount";

// Country rooms.
inline constexpr const char* kRoomId = "room_id";
// kRoomId is shared by rooms, room messages and room reports.
inline constexpr const char* kCountryCode = "country_code";
inline constexpr const char* kCountryName = "country_name";
inline constexpr const char* kRoomName = "room_name";
inline constexpr const char* kIsActive = "is_active";

// Country room messages (besides room_id, message_text, created_at).
inline constexpr const char* kSenderUserId = "sender_user_id";
inline constexpr const char* kSenderName = "sender_name";
inline constexpr const char* kSenderPhotoLink = "sender_photo_link";
// kStatus is the room message's field; reports use the separate kReportStatus.
inline constexpr const char* kStatus = "status";

// Country room mutes.
inline constexpr const char* kMutedUntil = "muted_until";

// Country room reports (besides room_id, created_at); "message_id" names the reported message.
inline constexpr const char* kReporterUserId = "reporter_user_id";
inline constexpr const char* kReportedUserId = "reported_user_id";
// kMessageId holds the id of the reported room message.
inline constexpr const char* kMessageId = "message_id";
inline constexpr const char* kReason = "reason";
inline constexpr const char* kNotes = "notes";
// kReportStatus keeps a report's state apart from a message's "status".
inline constexpr const char* kReportStatus = "report_status";

// "AppInfo"/"settings".
inline constexpr const char* kAndroidAppCurrentVersion = "android_app_current_version";
inline constexpr const char* kIosAppCurrentVersion = "ios_app_current_version";
inline constexpr const char* kAndroidPackageName = "android_package_name";
inline constexpr const char* kIosAppId = "ios_app_id";
inline constexpr const char* kAppEmail = "app_email";
inline constexpr const char* kPrivacyPolicyUrl = "privacy_policy_url";
inline constexpr const char* kTermsOfServiceUrl = "terms_of_service_url";
// These keys are read from the single "AppInfo"/"settings" document.
inline constexpr const char* kFirebaseServerKey = "firebase_server_key";
inline constexpr const char* kFreeAccountMaxDistance = "free_account_max_distance";
// Each kEna…Auth key stands for one sign-in method.
inline constexpr const char* kEnaAppleAuth = "ena_apple_auth";
inline constexpr const char* kEnaGoogleAuth = "ena_google_auth";
inline constexpr const char* kEnaFacebookAuth = "ena_facebook_auth";
inline constexpr const char* kAgoraAppId = "agora_app_id";

// Announcements.
inline constexpr const char* kAnnouncementType = "type";
// The announcement keys "type" and "text" are generic names, so each is defined once here for
// announcements only.
inline constexpr const char* kAnnouncementText = "text";
// kImageUrl, kAuthorName and kAuthorId are in camel case, unlike the snake-case fields elsewhere.
inline constexpr const char* kImageUrl = "imageUrl";
inline constexpr const char* kAuthorName = "authorName";
inline constexpr const char* kAuthorId = "authorId";

}  // namespace app::fields

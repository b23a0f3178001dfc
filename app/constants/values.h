/*
 * Holds the fixed string values the client compares against or writes into document fields,
 * grouped under the field they belong to. Each is an inline constexpr pointer to a literal, so
 * every file that includes this header shares one definition. The admin actions write
 * kStatusBlocked into the user status field and use the message type and removal text below to
 * blank out image messages.
 */
#pragma once

// Fixed field values the client writes or filters on.

namespace app::values {

// "user_status".
inline constexpr const char* kStatusActive = "active";
inline constexpr const char* kStatusHidden = "hidden";
inline constexpr const char* kStatusFlagged = "flagged";
inline constexpr const char* kStatusBlocked = "blocked";

// "user_level".
inline constexpr const char* kLevelUser = "user";

// "user_gender" (stored) and "user_show_me" (settings, lower case).
inline constexpr const char* kGenderMale = "Male";
inline constexpr const char* kGenderFemale = "Female";
inline constexpr const char* kGenderTransgender = "Transgender";
inline constexpr const char* kShowMeMale = "male";
inline constexpr const char* kShowMeFemale = "female";
inline constexpr const char* kShowMeTransgender = "transgender";
inline constexpr const char* kShowMeEveryone = "everyone";

// "message_type" of messages and conversation summaries, "type" of announcements.
inline constexpr const char* kMessageTypeText = "text";
// The image clearing matches messages whose type equals kMessageTypeImage and rewrites them to
// kMessageTypeText with kImageRemovedByAdmin. A message cleared once therefore no longer matches,
// and a second run skips it.
inline constexpr const char* kMessageTypeImage = "image";
inline constexpr const char* kImageRemovedByAdmin = "[Image removed by admin]";

// "n_type".
inline constexpr const char* kNotificationLike = "like";
inline constexpr const char* kNotificationVisit = "visit";
inline constexpr const char* kNotificationMessage = "message";
inline constexpr const char* kNotificationAlert = "alert";

// Country rooms.
inline constexpr const char* kGlobalRoomCode = "GL";
inline constexpr const char* kGlobalCountryName = "Global";
inline constexpr const char* kRoomNamePrefix = "Orvella ";
inline constexpr const char* kRoomMessageStatusActive = "active";
inline constexpr const char* kReportReason = "inappropriate";
inline constexpr const char* kReportNotes = "Reported from country chat";
inline constexpr const char* kReportStatusPending = "pending";

// Announcements.
inline constexpr const char* kAnnouncementAuthorName = "Admin Team";

}  // namespace app::values

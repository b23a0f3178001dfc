#pragma once

// Names of the backend's collections and sub-collections, each written once so that a typo
// cannot split one collection into two. Plain C strings: they build map keys inside
// coroutines (where GCC mishandles array temporaries) and compare with std::string directly;
// never compare two of them with == (that compares pointers).

namespace app::collections {

inline constexpr const char* kUsers = "Users";
inline constexpr const char* kLikes = "Likes";
inline constexpr const char* kDislikes = "Dislikes";
inline constexpr const char* kVisits = "Visits";
inline constexpr const char* kBlockedUsers = "BlockedUsers";
// "Connections"/{owner id}/"Matches" and /"Conversations"; the owner document is never written.
inline constexpr const char* kConnections = "Connections";
inline constexpr const char* kMatches = "Matches";
inline constexpr const char* kConversations = "Conversations";
// "Messages"/{owner id}/{other id}: the sub-collection is named by the other user's id.
inline constexpr const char* kMessages = "Messages";
inline constexpr const char* kNotifications = "Notifications";
inline constexpr const char* kFlaggedUsers = "FlaggedUsers";
// "Referrals"/{user id}/"points".
inline constexpr const char* kReferrals = "Referrals";
inline constexpr const char* kPoints = "points";
inline constexpr const char* kCountryChatRooms = "CountryChatRooms";
// "CountryChatMessages"/{room code}/"messages".
inline constexpr const char* kCountryChatMessages = "CountryChatMessages";
inline constexpr const char* kRoomMessages = "messages";
// Document ids are {user id}"_"{room code}.
inline constexpr const char* kCountryChatMutes = "CountryChatMutes";
inline constexpr const char* kCountryChatReports = "CountryChatReports";
// "AppInfo"/"settings" is the only document of its collection.
inline constexpr const char* kAppInfo = "AppInfo";
inline constexpr const char* kAppInfoSettingsDoc = "settings";
inline constexpr const char* kGlobalAnnouncements = "global_announcements";

}  // namespace app::collections

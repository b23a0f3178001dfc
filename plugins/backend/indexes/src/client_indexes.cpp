#include "backend_indexes/client_indexes.h"

namespace backend_indexes {

std::vector<store::IndexDeclaration> clientIndexes() {
  // Pages of a user's likes, visits, dislikes and blocks are newest first; deleting them all
  // and checking one pair use the equality filters alone.
  std::vector<store::IndexDeclaration> d = {
      // Discover: active users of level "user", by geohash, with and without a gender.
      {"Users", {"user_status", "user_level"}, "user_geo_point.geohash"},
      {"Users", {"user_status", "user_level", "user_gender"}, "user_geo_point.geohash"},
      // Finding a user by the fields a sign-in knows.
      {"Users", {"user_id"}},
      {"Users", {"user_phone_number"}},
      {"Users", {"user_email"}},
      {"Users", {"user_apple_id"}},
      {"Likes", {"liked_by_user_id", "liked_user_id"}},
      {"Likes", {"liked_by_user_id"}, "timestamp"},
      {"Likes", {"liked_user_id"}, "timestamp"},
      {"Likes", {"liked_by_user_id"}},
      {"Likes", {"liked_user_id"}},
      {"Dislikes", {"disliked_by_user_id", "disliked_user_id"}},
      {"Dislikes", {"disliked_by_user_id"}, "timestamp"},
      {"Dislikes", {"disliked_by_user_id"}},
      {"Dislikes", {"disliked_user_id"}},
      {"Visits", {"visited_by_user_id", "visited_user_id"}},
      {"Visits", {"visited_user_id"}, "timestamp"},
      {"Visits", {"visited_by_user_id"}},
      {"BlockedUsers", {"blocked_by_user_id", "blocked_user_id"}},
      {"BlockedUsers", {"blocked_by_user_id"}, "timestamp"},
      {"BlockedUsers", {"blocked_by_user_id"}},
      {"Notifications", {"n_receiver_id"}, "timestamp"},
      {"Notifications", {"n_receiver_id"}},
      {"Notifications", {"n_sender_id"}},
      // Matches and conversations of a user, a chat's messages, a country room's messages and
      // the announcements, each in time order.
      {"Connections/*/Matches", {}, "timestamp"},
      {"Messages/*/*", {}, "timestamp"},
      {"CountryChatMessages/*/messages", {}, "created_at"},
      {"global_announcements", {}, "timestamp"},
  };
  return d;
}

store::SqliteStoreOptions withClientIndexes(store::SqliteStoreOptions options) {
  for (auto& d : clientIndexes())
    options.indexes.push_back(std::move(d));
  return options;
}

}  // namespace backend_indexes

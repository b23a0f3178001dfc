// gallery_people --out <folder> [--languages en,th,kh]: writes <scene>_<language>_<light|dark>.png
// for the notification list, the four people lists (one of them empty), a profile opened from a
// list and the profile statistics card. Each rendering runs the real screens over a temporary
// store seeded with users whose photos are uploaded to the store's files, and with likes,
// visits, dislikes, blocks and notifications between them and the signed-in user.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app_root.h"
#include "constants/collections.h"
#include "constants/fields.h"
#include "models/user_model.h"
#include "packages/os/preferences.h"
#include "plugins/geo/geo_fire_point.h"
#include "png_avatar.h"
#include "screen_gallery.h"
#include "screens/blocked_profiles_screen.h"
#include "screens/disliked_profiles_screen.h"
#include "screens/notifications_screen.h"
#include "screens/profile_likes_screen.h"
#include "screens/profile_visits_screen.h"
#include "tests/support/screen_fixture.h"
#include "toolkit/controls/list_tile.h"
#include "toolkit/testing/finder.h"
#include "toolkit/widgets/widgets.h"
#include "widgets/profile_card.h"
#include "widgets/profile_statistics_card.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace toolkit;
using app::testing::ScreenHarness;

using gallery::people;
using gallery::Person;

// One record of `collection` between the signed-in user and `other`, `age` seconds old.
void record(ScreenHarness& harness, const char* collection, const std::string& id,
            backend::Map fields, int age) {
  // The timestamp is now minus `age` seconds, stored as milliseconds since the epoch. For example,
  // an age of 600 gives a record ten minutes old.
  const auto when = std::chrono::system_clock::now() - std::chrono::seconds(age);
  fields.set(
      app::fields::kTimestamp,
      backend::Timestamp::fromMillis(
          std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count()));
  // The document path is collection/id, so ids must not repeat within a collection: lm<id>, v<id>,
  // d<id> and n0 to n4 keep them apart.
  harness.backend().write(std::string(collection) + "/" + id, std::move(fields));
}

void seedRecords(ScreenHarness& h) {
  using namespace app::fields;
  const std::vector<Person>& all = people();
  for (std::size_t i = 0; i < all.size(); ++i) {
    // Person i is 600·i seconds old, so index 0 is the newest and index 2 is twenty minutes old.
    const int age = static_cast<int>(i) * 600;
    record(h, app::collections::kLikes, "lm" + all[i].id,
           {{kLikedUserId, "me"}, {kLikedByUserId, all[i].id}}, age);
    // Only even indexes visit: persons 0, 2, 4 and so on.
    if (i % 2 == 0)
      record(h, app::collections::kVisits, "v" + all[i].id,
             {{kVisitedUserId, "me"}, {kVisitedByUserId, all[i].id}}, age);
  }
  // The first three people are disliked, each 100 seconds ago, so people() must hold at least
  // three.
  for (std::size_t i = 0; i < 3; ++i)
    record(h, app::collections::kDislikes, "d" + all[i].id,
           {{kDislikedByUserId, "me"}, {kDislikedUserId, all[i].id}}, 100);
  struct Note {
    const char* type;
    std::size_t from;
    const char* message;
    int age;
    bool read;
  };
  // Ages step from 20 seconds up to 40 days. `from` indexes people() up to 6, so people() needs at
  // least seven entries.
  const Note notes[] = {
      {"like", 1, "liked your profile", 20, false},
      {"visit", 0, "visited your profile, click and see", 4 * 60, false},
      {"alert", 3, "The service will be down for maintenance tonight from 01:00 to 02:00.",
       3 * 3600, true},
      {"message", 2, "sent you a message", 2 * 86400, true},
      {"like", 6, "liked your profile", 40 * 86400, true},
  };
  // n numbers the notification ids n0 to n4 in table order.
  int n = 0;
  for (const Note& note : notes) {
    const Person& p = all[note.from];
    record(h, app::collections::kNotifications, "n" + std::to_string(n++),
           {{kNReceiverId, "me"},
            {kNType, note.type},
            {kNSenderId, p.id},
            {kNSenderFullname, std::string(note.type) == "alert" ? "Orvella Team" : p.name},
            {kNMessage, note.message},
            {kNRead, note.read}},
           note.age);
  }
}

void seedPeopleAndRecords(ScreenHarness& harness) {
  // Besides the people, two counters are handed to seedPeople: 7 total visits and 3 total
  // disliked.
  gallery::seedPeople(harness, {{app::fields::kUserTotalVisits, std::int64_t{7}},
                                {app::fields::kUserTotalDisliked, std::int64_t{3}}});
  seedRecords(harness);
}

using Scene = gallery::ScreenScene;

void waitForCards(ScreenHarness& h) {
  // Three is the size of the smallest seeded list: only three dislikes are written.
  h.pumpUntil([] { return find::byType<app::ProfileCard>().count() >= 3; });
}

// Nothing is written to a blocked collection, so blocked_empty renders its screen with no records.
std::vector<Scene> scenes() {
  return {
      {"notifications",
       {500, 900},
       [](ScreenHarness&) { return make<app::NotificationsScreen>({}); },
       [](ScreenHarness& h) { h.pumpUntilFound(find::byType<ListTile>()); }},
      {"likes_liked_me",
       {500, 900},
       [](ScreenHarness&) { return make<app::ProfileLikesScreen>({}); },
       waitForCards},
      {"visits",
       {500, 900},
       [](ScreenHarness&) { return make<app::ProfileVisitsScreen>({}); },
       waitForCards},
      {"disliked",
       {500, 900},
       [](ScreenHarness&) { return make<app::DislikedProfilesScreen>({}); },
       waitForCards},
      {"blocked_empty",
       {500, 900},
       [](ScreenHarness&) { return make<app::BlockedProfilesScreen>({}); },
       {}},
      {"profile_dialog",
       {500, 900},
       [](ScreenHarness&) { return make<app::DislikedProfilesScreen>({}); },
       [](ScreenHarness& h) {
         waitForCards(h);
         // Taps the first card only after three are shown.
         h.tester().tap(find::byType<app::ProfileCard>().first());
       }},
      {"statistics_card",
       {500, 400},
       [](ScreenHarness&) -> WidgetPtr {
         // The card is pinned to the top centre with 12 of padding in a 500x400 window.
         return make<Align>(
             {.alignment = Alignment::topCenter(),
              .child = make<Padding>({.padding = EdgeInsets::all(12),
                                      .child = make<app::ProfileStatisticsCard>({})})});
       },
       {}},
  };
}

}  // namespace

int main(int argc, char** argv) {
  // seedPeopleAndRecords is the seeding step handed to the gallery runner.
  return gallery::runScreenGallery(argc, argv, "gallery_people", seedPeopleAndRecords, scenes());
}

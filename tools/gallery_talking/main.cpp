// Renders the talking screens over a seeded temporary store to PNG files:
//
//   gallery_talking --out <folder>
//
// Each scene is drawn in light and dark and in English, Thai and Khmer as
// <scene>-<language>-<light|dark>.png. A scene that reports a framework or uncaught error
// fails the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>

#include "app_root.h"
#include "constants/collections.h"
#include "constants/fields.h"
#include "packages/os/preferences.h"
#include "screens/announcement_chat_screen.h"
#include "screens/chat_screen.h"
#include "screens/country_chat_screen.h"
#include "tabs/conversations_tab.h"
#include "tests/support/screen_fixture.h"
#include "toolkit/scrolling/scroll_view.h"
#include "toolkit/shell/scaffold.h"
#include "toolkit/testing/shell_readers.h"
#include "toolkit/widgets/widgets.h"
#include "widgets/country_chat_tile.h"

namespace {

namespace fs = std::filesystem;
using namespace toolkit;
using namespace app;

// Output folder for the PNG files; main replaces it with the value after --out before any test
// runs.
fs::path gOut = "gallery-talking-out";

// Turns "so many minutes before now" into a backend timestamp in milliseconds since the epoch; 30
// gives now minus 1,800,000 ms, so seeded items keep the same ages on every run.
backend::Timestamp minutesAgo(int minutes) {
  return backend::Timestamp::fromMillis(
      std::chrono::duration_cast<std::chrono::milliseconds>(
          (std::chrono::system_clock::now() - std::chrono::minutes(minutes)).time_since_epoch())
          .count());
}

// One rendering variant: the language code stored as the app preference, and whether dark
// brightness is used.
struct Look {
  std::string language;
  bool dark;
};

// Suffix for file names, e.g. {"th", true} gives "th-dark".
std::string nameOf(const Look& look) {
  return look.language + (look.dark ? "-dark" : "-light");
}

// Each TEST_P below runs once per Look, and gtest builds a new fixture, with its own harness, for
// each run.
class TalkingGallery : public ::testing::TestWithParam<Look> {
 protected:
  // A 420 by 760 surface with the look's brightness; failOnUntakenErrors is turned on for every
  // run.
  TalkingGallery()
      : screen(app::testing::ScreenHarnessOptions{
            .tester = {.surfaceSize = {420, 760},
                       .brightness = GetParam().dark ? Brightness::dark : Brightness::light,
                       .failOnUntakenErrors = true}}) {}

  app::testing::TestBackend& backend() { return screen.backend(); }

  // Stores the look's language in the shared preferences, waiting for both the instance and the
  // write to finish.
  void useLanguage() {
    auto prefs = screen.await(packages::os::SharedPreferences::getInstance());
    screen.await(prefs->setString("language", GetParam().language));
  }

  // The language is stored first, so it is already set when the screen is shown.
  void show(WidgetPtr widget) {
    useLanguage();
    screen.showScreen(std::move(widget));
  }

  // Advances 30 frames of 50 ms, 1.5 s in all, before capturing so animations and loads can
  // settle; the file lands in gOut, e.g. chat-th-dark.png, creating the folder if needed.
  void save(const std::string& scene) {
    for (int i = 0; i < 30; ++i)
      screen.tester().pump(std::chrono::milliseconds(50));
    fs::create_directories(gOut);
    const fs::path file = gOut / (scene + "-" + nameOf(GetParam()) + ".png");
    screen.tester().writePng(file.string());
    std::cout << "wrote " << file.string() << "\n";
  }

  // Writes one message document under Messages/owner/partner/id: owner is whose copy of the
  // conversation it is and sender who wrote it, so owner "me" with sender "me" is an outgoing
  // message in the signed-in user's view. Callers fill either the text or the image field
  // according to type and leave the other empty.
  void message(const std::string& owner, const std::string& partner, const std::string& id,
               const std::string& sender, const std::string& type, const std::string& text,
               const std::string& image, int minutes) {
    backend().write("Messages/" + owner + "/" + partner + "/" + id,
                    {{fields::kUserId, sender},
                     {fields::kMessageType, type},
                     {fields::kMessageText, text},
                     {fields::kMessageImgLink, image},
                     {fields::kTimestamp, minutesAgo(minutes)}});
  }

  // Built in the constructor; backend() and tester() both go through it.
  app::testing::ScreenHarness screen;
};

// Seeds two profile photos and a 320 by 240 picture, signs in, adds the partner, then writes five
// messages from 30 down to 1 minute old with alternating senders, one of them an image and several
// with escaped non-ASCII text.
TEST_P(TalkingGallery, Chat) {
  const std::string mePhoto =
      backend().storePhoto("uploads/users/profiles/me/p", Color{0xFF4CAF50});
  const std::string annPhoto =
      backend().storePhoto("uploads/users/profiles/ann/p", Color{0xFFE91E63});
  const std::string picture =
      backend().storePhoto("uploads/messages/ann/pic", Color{0xFF3F51B5}, 320, 240);
  backend().signIn("me", {{fields::kUserFullname, "Mia Chan"}, {fields::kUserPhotoLink, mePhoto}});
  backend().addUser("ann",
                    {{fields::kUserFullname, "Ann Srey"}, {fields::kUserPhotoLink, annPhoto}});
  message("me", "ann", "m1", "ann", "text", "Hello! \U0001F44B", "", 30);
  message("me", "ann", "m2", "me", "text", "Hi Ann \U0001F60A how are you?", "", 29);
  message("me", "ann", "m3", "ann", "image", "", picture, 20);
  message("me", "ann", "m4", "me", "text",
          "\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35\u0E04\u0E23\u0E31\u0E1A "
          "\u0E27\u0E31\u0E19\u0E19\u0E35\u0E49\u0E2D\u0E32\u0E01\u0E32\u0E28\u0E14\u0E35"
          "\u0E21\u0E32\u0E01 \u0E40\u0E23\u0E32\u0E44\u0E1B\u0E40\u0E14\u0E34\u0E19"
          "\u0E40\u0E25\u0E48\u0E19\u0E17\u0E35\u0E48\u0E2A\u0E27\u0E19\u0E2A\u0E32"
          "\u0E18\u0E32\u0E23\u0E13\u0E30\u0E01\u0E31\u0E19\u0E44\u0E2B\u0E21\u0E04"
          "\u0E23\u0E31\u0E1A \U0001F333\U0001F338",
          "", 5);
  message("me", "ann", "m5", "ann", "text",
          "\u179F\u17BD\u179F\u17D2\u178F\u17B8 \u1781\u17D2\u1789\u17BB\u17C6"
          "\u179F\u17BB\u1781\u179F\u1794\u17D2\u1794\u17B6\u1799 \u2764\uFE0F",
          "", 1);
  // Reads the partner back from the store so ChatScreen gets the User as stored; the document
  // exists because addUser wrote it above.
  const User ann = User::fromDocument(*backend().read("Users/ann"));
  show(make<ChatScreen>({.user = ann}));
  // Waits for the message list; if it never appears the assertion ends this look without writing a
  // file.
  ASSERT_TRUE(screen.pumpUntilFound(find::byType<ListView>()));
  save("chat");
}

TEST_P(TalkingGallery, Conversations) {
  const std::string annPhoto =
      backend().storePhoto("uploads/users/profiles/ann/p", Color{0xFFE91E63});
  backend().signIn("me", {{fields::kUserFullname, "Mia Chan"}});
  // Writes the signed-in user's summary of one conversation: partner id, name and photo, last
  // message with its type, read flag and age.
  auto summary = [&](const std::string& id, const std::string& name, const std::string& type,
                     const std::string& last, bool read, int minutes, const std::string& photo) {
    backend().write("Connections/me/Conversations/" + id,
                    {{fields::kUserId, id},
                     {fields::kUserFullname, name},
                     {fields::kUserPhotoLink, photo},
                     {fields::kMessageType, type},
                     {fields::kLastMessage, last},
                     {fields::kMessageRead, read},
                     {fields::kTimestamp, minutesAgo(minutes)}});
  };
  summary("ann", "Ann Srey", "text", "See you tomorrow \U0001F44D", false, 3, annPhoto);
  summary("bee", "\u0E1A\u0E35 \u0E2A\u0E38\u0E02\u0E43\u0E08", "image", "", false, 40, "");
  // 60 * 5 is 300 minutes, five hours old, and already read, unlike the other two.
  summary("kim", "Kim", "text", "\u179F\u17BD\u179F\u17D2\u178F\u17B8", true, 60 * 5, "");
  // One global announcement, so the tab has announcement data beside the three conversations.
  backend().write(std::string(collections::kGlobalAnnouncements) + "/a1",
                  {{fields::kAnnouncementType, "text"},
                   {fields::kAnnouncementText, "New features"},
                   {fields::kImageUrl, ""},
                   {fields::kAuthorName, "Admin Team"},
                   {fields::kAuthorId, "admin"},
                   {fields::kTimestamp, minutesAgo(10)}});
  show(make<Scaffold>({.body = make<SafeArea>({.child = make<ConversationsTab>({})})}));
  ASSERT_TRUE(screen.pumpUntilFound(find::text("Ann")));
  save("conversations");
}

// Seeds four messages in the TH room, one from a sender the signed-in user has blocked, then waits
// for the placeholder shown in its place.
TEST_P(TalkingGallery, CountryRoom) {
  backend().signIn("me", {{fields::kUserFullname, "Mia Chan"}});
  const std::string kimPhoto =
      backend().storePhoto("uploads/users/profiles/kim/p", Color{0xFFFF9800});
  auto roomMessage = [&](const std::string& id, const std::string& sender, const std::string& name,
                         const std::string& photo, const std::string& text, int minutes) {
    backend().write("CountryChatMessages/TH/messages/" + id,
                    {{fields::kRoomId, "TH"},
                     {fields::kSenderUserId, sender},
                     {fields::kSenderName, name},
                     {fields::kSenderPhotoLink, photo},
                     {fields::kMessageText, text},
                     {fields::kStatus, "active"},
                     {fields::kCreatedAt, minutesAgo(minutes)}});
  };
  roomMessage("r1", "kim", "Kim", kimPhoto, "Anyone in Bangkok tonight?", 50);
  roomMessage("r2", "spam", "Spammer", "", "buy now", 40);
  roomMessage("r3", "bee", "\u0E1A\u0E35", "",
              "\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35\u0E04\u0E48\u0E30 \U0001F60A", 30);
  roomMessage("r4", "me", "Mia Chan", "", "Hi all \U0001F1F9\U0001F1ED", 2);
  // The block document: "me" blocked "spam", stored under an id joining the two ids.
  backend().write("BlockedUsers/me_spam", {{fields::kBlockedUserId, "spam"},
                                           {fields::kBlockedByUserId, "me"},
                                           {fields::kTimestamp, minutesAgo(100)}});
  show(make<CountryChatScreen>(
      {.roomId = "TH", .roomName = "Orvella Thailand", .countryCode = "TH"}));
  ASSERT_TRUE(screen.pumpUntilFound(find::text("Message from blocked user hidden")));
  save("country-room");
}

// Needs only a signed-in user; five tiles in a 3-column grid, the last with the code "xyz".
// Nothing is awaited, so save's pumping is the only settling.
TEST_P(TalkingGallery, CountryTiles) {
  backend().signIn("me");
  show(make<Scaffold>(
      {.body = make<GridView>({
           .padding = EdgeInsets::all(8),
           .crossAxisCount = 3,
           .childAspectRatio = 0.6,
           .children =
               {
                   make<CountryChatTile>({.countryCode = "TH", .title = "Orvella Thailand"}),
                   make<CountryChatTile>({.countryCode = "KH", .title = "Orvella Cambodia"}),
                   make<CountryChatTile>({.countryCode = "GL", .title = "Orvella Global"}),
                   make<CountryChatTile>({.countryCode = "JP", .title = "Orvella Japan"}),
                   make<CountryChatTile>({.countryCode = "xyz", .title = "Orvella Somewhere Far"}),
               },
       })}));
  save("country-tiles");
}

// Signs in a user whose document has isAdmin true, then posts three announcements: a text three
// days old (60 * 24 * 3 = 4320 minutes), a 400 by 200 image five hours old, and a text 10 minutes
// old.
TEST_P(TalkingGallery, AnnouncementsForAnAdministrator) {
  backend().signIn("boss", {{fields::kUserFullname, "Admin"}, {"isAdmin", true}});
  const std::string banner =
      backend().storePhoto("uploads/announcements/boss/b", Color{0xFF009688}, 400, 200);
  auto post = [&](const std::string& id, const std::string& type, const std::string& text,
                  const std::string& image, int minutes) {
    backend().write(std::string(collections::kGlobalAnnouncements) + "/" + id,
                    {{fields::kAnnouncementType, type},
                     {fields::kAnnouncementText, text},
                     {fields::kImageUrl, image},
                     {fields::kAuthorName, "Admin Team"},
                     {fields::kAuthorId, "boss"},
                     {fields::kTimestamp, minutesAgo(minutes)}});
  };
  post("a1", "text", "Welcome to Orvella Chat! \U0001F389", "", 60 * 24 * 3);
  post("a2", "image", "", banner, 60 * 5);
  post("a3", "text",
       "\u0E1B\u0E34\u0E14\u0E1B\u0E23\u0E31\u0E1A\u0E1B\u0E23\u0E38\u0E07\u0E23\u0E30\u0E1A"
       "\u0E1A\u0E04\u0E37\u0E19\u0E19\u0E35\u0E49",
       "", 10);
  show(make<AnnouncementChatScreen>());
  // Waits for the oldest post's text before the shot.
  ASSERT_TRUE(screen.pumpUntilFound(find::text("Welcome to Orvella Chat! \U0001F389")));
  save("announcements-admin");
}

// Six looks, each language in light and dark. The name generator uses underscores because gtest
// parameter names may hold only letters, digits and underscores; file names use nameOf's dashes
// instead.
INSTANTIATE_TEST_SUITE_P(Looks, TalkingGallery,
                         ::testing::Values(Look{"en", false}, Look{"en", true}, Look{"th", false},
                                           Look{"th", true}, Look{"kh", false}, Look{"kh", true}),
                         [](const ::testing::TestParamInfo<Look>& info) {
                           return info.param.language + (info.param.dark ? "_dark" : "_light");
                         });

}  // namespace

// InitGoogleTest runs first and removes its own flags; the loop then takes the value after each
// --out, so the last one wins, and i + 1 < argc stops a trailing --out with no value from being
// read.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--out") gOut = argv[i + 1];
  return RUN_ALL_TESTS();
}

// Two people on one machine, end to end in the real program under Wine: two programs, each in
// its own Wine prefix, over one backend folder, driven through the program's test driver. Each
// step saves the window under the build's e2e-out folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app_session.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using toolkit::DriverClient;
using toolkit::DriverError;
namespace by = toolkit::by;

struct Person {
  std::string fullName;
  std::string phone;  // as typed into the phone field, without the dialling code
  std::string pin;
};

const Person kAda{.fullName = "Ada Lovell", .phone = "5550100201", .pin = "246810"};
// The outlined heart of the like buttons.
constexpr char32_t kFavoriteBorder = 0xE87E;

// The paper plane of the chat composer.
constexpr char32_t kSend = 0xE163;
const nlohmann::json kComposerField =
    by::below(by::type("TextField"), by::type("app::ChatComposer"));
// A picture in a chat message.
const nlohmann::json kChatImage =
    by::below(by::type("CachedNetworkImage"), by::type("app::ChatMessage"));

// A picture in a chat message that is still loading.
const nlohmann::json kChatImageLoading =
    by::below(by::type("CircularProgressIndicator"), by::type("app::ChatMessage"));

const Person kBen{.fullName = "Ben Okafor", .phone = "5550100302", .pin = "135790"};

// The chat screen's menu button.
constexpr char32_t kMoreVert = 0xE5D4;
// What the image sheet says of a picked file that is no picture.
const std::string kNotAnImage = "This file is not an image. Please choose a photo.";

// Measured figures, printed and kept beside the screenshots.
void record(const std::string& what, double ms) {
  std::printf("[measure] %s: %.0f ms\n", what.c_str(), ms);
  std::ofstream(fs::path(ORVELLA_E2E_OUT_DIR) / "measurements.txt", std::ios::app)
      << what << ": " << ms << " ms\n";
}

// What the screen shows, for a failure message.
std::string screenTexts(DriverClient& app) {
  std::string all;
  try {
    for (const auto& t : app.texts())
      all += "\n  " + t;
  } catch (const std::exception& e) {
    all = e.what();
  }
  return all;
}

class TwoPeopleTest : public ::testing::Test {
 protected:
  // The photo each person signs up with: the app's own placeholder picture.
  fs::path photo() {
    const fs::path file = session.dir() / "my photo.png";
    if (!fs::exists(file)) {
      fs::copy_file(fs::path(ORVELLA_APP_ASSETS_DIR) / "images/user_placeholder.png", file);
    }
    return file;
  }

  // A text file named as a photo, as a person may pick by mistake.
  fs::path notAnImage() {
    const fs::path file = session.dir() / "holiday notes.jpg";
    if (!fs::exists(file)) std::ofstream(file) << "Day 1: the beach. Day 2: the hills.\n";
    return file;
  }

  // In the open image sheet: picks `notAnImage()`, sees it refused in a dialog, closes that,
  // and the sheet stays for another choice.
  void pickNotAnImage(RunningApp& app, const std::string& step) {
    DriverClient& d = app.driver();
    app.chooseFile(notAnImage(), [&] { d.tap(by::text("Gallery")); });
    d.waitFor(by::text(kNotAnImage), kStepMs);
    app.shot(step);
    d.tap(by::text("OK"));
    d.waitFor(by::text(kNotAnImage), kStepMs, false);
    EXPECT_EQ(d.count(by::text("Gallery")), 1) << "the image sheet should stay open";
  }

  // Taps the six keys of the on-screen PIN pad.
  void enterPin(DriverClient& app, const std::string& pin) {
    for (char digit : pin)
      app.tap(by::key(std::string("otp_key_") + digit));
  }

  // Runs `body` on the app; a failing step leaves a screenshot and the screen's texts.
  void steps(RunningApp& app, const std::function<void(DriverClient&)>& body) {
    try {
      body(app.driver());
    } catch (const DriverError& e) {
      std::string more;
      try {
        app.shot("failed");
        more = "\nthe screen shows:" + screenTexts(app.driver());
      } catch (const DriverError& also) {
        more = std::string("\nand then: ") + also.what();
      }
      throw DriverError(std::string(e.what()) + more);
    }
  }

  // Taps `finder` once it is shown. Lists that load again (a grid reread when a like comes in)
  // may drop the match between the wait and the tap: then it waits for it again.
  void tapShown(DriverClient& d, const nlohmann::json& finder) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStepMs);
    while (true) {
      d.waitFor(finder, kStepMs);
      try {
        d.tap(finder);
        return;
      } catch (const DriverError& e) {
        const bool gone = std::string(e.what()).find("found 0") != std::string::npos;
        if (!gone || std::chrono::steady_clock::now() > until) throw;
      }
    }
  }

  // Types `text` into the open chat's composer and sends it; returns when the send was pressed.
  int64_t sendText(DriverClient& d, const std::string& text) {
    // A message at the bottom covers the composer until it goes, as a person sees.
    d.waitFor(by::type("SnackBar"), kStepMs, false);
    d.enterText(kComposerField, text);
    const int64_t at = DriverClient::steadyMicros();
    d.tap(by::below(by::icon(kSend), by::type("app::ChatComposer")));
    return at;
  }

  // Starts the person's program and waits for its first usable screen.
  RunningApp& startAndWait(int person, const nlohmann::json& firstScreen, const std::string& what) {
    RunningApp& app = session.start(person);
    const int64_t at = app.driver().waitFor(firstScreen, kStartMs);
    record("process start to " + what + " (person " + std::to_string(person + 1) + ")",
           double(at - app.startedAtUs()) / 1000.0);
    return app;
  }

  // A new person from the first start to the home screen.
  void signUp(int person, const Person& who, bool tryShortNumberFirst) {
    RunningApp& app = startAndWait(person, by::key("sign_in_phone"), "the sign-in screen");
    steps(app, [&](DriverClient&) { signUpSteps(app, who, tryShortNumberFirst); });
  }

  void signUpSteps(RunningApp& app, const Person& who, bool tryShortNumberFirst) {
    DriverClient& d = app.driver();
    app.shot("sign-in");
    d.tap(by::key("sign_in_phone"));
    d.waitFor(by::key("phone_field"), kStepMs);

    if (tryShortNumberFirst) {
      // A number of 3 digits is refused where it was typed, and the typing is kept.
      d.enterText(by::key("phone_field"), "555");
      d.tap(by::key("phone_continue"));
      d.waitFor(by::text("Please enter a valid phone number"), kStepMs);
      app.shot("phone-too-short");
      EXPECT_EQ(d.count(by::key("phone_field")), 1) << "the phone screen should stay";
    }
    d.enterText(by::key("phone_field"), who.phone);
    app.shot("phone-number");
    d.tap(by::key("phone_continue"));
    d.waitFor(by::key("sign_up_create"), kStepMs);
    app.shot("sign-up");

    const std::string bio = "Hello from " + who.fullName;
    d.enterText(by::key("sign_up_fullname"), who.fullName);
    d.enterText(by::key("sign_up_bio"), bio);

    // The photo, through the image-source sheet and the system's open-file dialog.
    d.tap(by::key("sign_up_photo"));
    d.waitFor(by::text("Gallery"), kStepMs);
    app.shot("photo-source");
    if (tryShortNumberFirst) {
      // A file that is no picture is refused, and what was typed stays.
      pickNotAnImage(app, "photo-not-an-image");
      EXPECT_EQ(d.readText(by::key("sign_up_fullname")), who.fullName);
      EXPECT_EQ(d.readText(by::key("sign_up_bio")), bio);
    }
    app.chooseFile(photo(), [&] { d.tap(by::text("Gallery")); });
    d.waitFor(by::text("Gallery"), kStepMs, false);
    d.tap(by::key("sign_up_gender"));
    d.waitFor(by::text("Male"), kStepMs);
    d.tap(by::at(by::text("Male"), -1));
    d.waitFor(by::at(by::text("Male"), 1), kStepMs, false);
    d.tap(by::key("sign_up_agree"));
    app.shot("sign-up-filled");
    d.tap(by::key("sign_up_create"));
    d.waitFor(by::key("otp_key_1"), kStepMs);
    app.shot("pin-set");

    enterPin(d, who.pin);
    // A new account chooses about its location first; under Wine there is no position to
    // give, so the person hides it.
    d.waitFor(by::text("HIDE LOCATION"), kStepMs);
    app.shot("location");
    d.tap(by::text("HIDE LOCATION"));
    d.waitFor(by::key("tab_discover"), kStepMs);
    app.shot("home");
  }

  // 1. Two new people sign up, each in their own program, and land on home.
  void bothSignUp() {
    try {
      signUp(0, kAda, false);
      signUp(1, kBen, true);
    } catch (const DriverError& e) {
      for (int person = 0; person < 2; ++person) {
        ADD_FAILURE() << "person " << person + 1 << "'s program output:\n"
                      << session.output(person);
      }
      FAIL() << e.what();
    }
  }

  // 5. One closes the program and starts it again: the saved login asks for the PIN, then
  // home. Ada's discover grid is read anew, now with Ben in it.
  void adaStartsAgain() {
    session.stop(0);
    RunningApp& again = startAndWait(0, by::key("otp_key_1"), "the PIN check");
    again.shot("pin-check");
    enterPin(again.driver(), kAda.pin);
    again.driver().waitFor(by::key("tab_discover"), kStepMs);
    again.shot("home-again");
  }

  // 2. Each finds the other on the discover grid; one likes, the other likes back and sees
  // the match dialog; both see the match in the matches tab. Ada's grid must have been read
  // after Ben signed up.
  void theyMatch() {
    RunningApp& ada = session.app(0);
    RunningApp& ben = session.app(1);
    steps(ada, [&](DriverClient& d) {
      d.waitFor(by::textContaining(kBen.fullName + ", "), kStepMs);
      ada.shot("discover");
      tapShown(d, by::textContaining(kBen.fullName + ", "));
      d.waitFor(by::icon(kFavoriteBorder), kStepMs);
      ada.shot("profile-of-ben");
      d.tap(by::at(by::icon(kFavoriteBorder), -1));
      d.waitFor(by::text("Like sent to " + kBen.fullName), kStepMs);
      ada.shot("like-sent");
      // The message goes by itself, as a person waits for it to.
      d.waitFor(by::text("Like sent to " + kBen.fullName), kStepMs, false);
    });
    steps(ben, [&](DriverClient& d) {
      // Ben's grid was read before Ada liked; what it shows of her is unchanged by the like.
      d.waitFor(by::textContaining(kAda.fullName + ", "), kStepMs);
      ben.shot("discover");
      tapShown(d, by::textContaining(kAda.fullName + ", "));
      d.waitFor(by::icon(kFavoriteBorder), kStepMs);
      const int64_t likedAt = DriverClient::steadyMicros();
      d.tap(by::at(by::icon(kFavoriteBorder), -1));
      const int64_t dialogAt = d.waitFor(by::text("Likes you too!"), kStepMs);
      record("returned like to its match dialog", double(dialogAt - likedAt) / 1000.0);
      ben.shot("match-dialog");
      d.tap(by::text("Close"));
      d.waitFor(by::text("Likes you too!"), kStepMs, false);
      d.tap(by::at(by::type("BackButton"), -1));
    });
    for (RunningApp* app : {&ada, &ben}) {
      const std::string other = app == &ada ? kBen.fullName : kAda.fullName;
      steps(*app, [&](DriverClient& d) {
        if (app == &ada) d.tap(by::at(by::type("BackButton"), -1));
        d.waitFor(by::key("tab_discover"), kStepMs);
        d.tap(by::text("Friends"));
        d.waitFor(by::below(by::textContaining(other), by::key("tab_friends")), kStepMs);
        app->shot("matches");
      });
    }
  }

  // 3. They chat both ways; each sees the other's message, and the unread mark in the
  // conversations tab. Both start on the matches tab; both end in the chat.
  void theyChat() {
    RunningApp& ada = session.app(0);
    RunningApp& ben = session.app(1);
    steps(ben, [&](DriverClient& d) {
      d.tap(by::text("Chats"));
      d.waitFor(by::text("Conversations"), kStepMs);
    });
    int64_t sentAt = 0;
    steps(ada, [&](DriverClient& d) {
      tapShown(d, by::textContaining(kBen.fullName + ", "));
      d.waitFor(kComposerField, kStepMs);
      sentAt = sendText(d, "Hello Ben, nice to match!");
      ada.shot("chat-sent");
    });
    steps(ben, [&](DriverClient& d) {
      const int64_t shownAt = d.waitFor(by::textContaining("Hello Ben, nice to match!"), kStepMs);
      record("chat message, send to the receiver's conversation list", (shownAt - sentAt) / 1000.0);
      d.waitFor(by::text("New"), kStepMs);
      ben.shot("conversations-unread");
      tapShown(d, by::textContaining("Hello Ben, nice to match!"));
      d.waitFor(kComposerField, kStepMs);
      d.waitFor(by::text("Hello Ben, nice to match!"), kStepMs);
      sentAt = sendText(d, "Hi Ada!");
    });
    steps(ada, [&](DriverClient& d) {
      const int64_t shownAt =
          d.waitFor(by::below(by::text("Hi Ada!"), by::type("app::ChatMessage")), kStepMs);
      record("chat message, send to the receiver's open chat", (shownAt - sentAt) / 1000.0);
      ada.shot("chat-reply");
    });
  }

  // 3. An image from the open-file dialog, sent in the chat, reaches the other; a file that
  // is no picture is refused first, and the half-typed message stays. Both stay in the chat.
  void benSendsAnImage() {
    RunningApp& ada = session.app(0);
    RunningApp& ben = session.app(1);
    const std::string draft = "and here is the beach";
    steps(ben, [&](DriverClient& d) {
      d.enterText(kComposerField, draft);
      d.tap(by::at(by::below(by::type("IconButton"), by::type("app::ChatComposer")), 0));
      d.waitFor(by::text("Gallery"), kStepMs);
      pickNotAnImage(ben, "chat-not-an-image");
      EXPECT_EQ(d.count(kChatImage), 0) << "nothing is sent for a file that is no picture";
      ben.chooseFile(photo(), [&] { d.tap(by::text("Gallery")); });
      d.waitFor(kChatImage, kStepMs);
      d.waitFor(kChatImageLoading, kStepMs, false);
      ben.shot("chat-image-sent");
      EXPECT_EQ(d.readText(kComposerField), draft);
    });
    steps(ada, [&](DriverClient& d) {
      d.waitFor(kChatImage, kStepMs);
      d.waitFor(kChatImageLoading, kStepMs, false);
      ada.shot("chat-image");
      EXPECT_EQ(d.count(kChatImage), 1) << "only the picture reaches the other";
    });
  }

  // 4. Ada blocks Ben from the chat screen: the chat goes for both; Ben's next message is kept
  // in his own chat only, without an error, and never reaches Ada, who sees the chat without
  // a composer and can unblock. Both start in their chat with each other.
  void adaBlocksBen() {
    RunningApp& ada = session.app(0);
    RunningApp& ben = session.app(1);
    steps(ada, [&](DriverClient& d) {
      d.tap(by::at(by::icon(kMoreVert), -1));
      d.waitFor(by::text("BLOCK"), kStepMs);
      ada.shot("chat-menu");
      d.tap(by::text("BLOCK"));
      d.waitFor(by::text("This profile will be blocked."), kStepMs);
      ada.shot("block-confirm");
      d.tap(by::at(by::text("BLOCK"), -1));
      d.waitFor(by::text("User has been blocked"), kStepMs);
      d.waitFor(kComposerField, kStepMs, false);
      ada.shot("blocked");
    });
    steps(ben, [&](DriverClient& d) {
      // Both copies of the chat went with the block.
      d.waitFor(by::type("app::ChatMessage"), kStepMs, false);
      ben.shot("chat-gone-with-the-block");
      const std::string line = "Are you still there?";
      sendText(d, line);
      d.waitFor(by::below(by::text(line), by::type("app::ChatMessage")), kStepMs);
      EXPECT_TRUE(session.waitForOutput(1, "being blocked"))
          << "the send should have stopped after Ben's own copy";
      ben.shot("sent-while-blocked");
      EXPECT_EQ(d.count(by::text("Failed to send message. Please try again.")), 0);
    });
    steps(ada, [&](DriverClient& d) {
      // The block's message covers the tabs until it goes, as a person sees.
      d.waitFor(by::type("SnackBar"), kStepMs, false);
      d.tap(by::text("Chats"));
      d.waitFor(by::text("Conversations"), kStepMs);
      // Ada's side of the chat went with the block, and Ben's new message made none.
      d.waitFor(by::text("No conversations yet"), kStepMs);
      ada.shot("conversations-after-block");
      EXPECT_EQ(d.count(by::textContaining("Are you still there?")), 0);
      EXPECT_EQ(d.count(by::text("New")), 0);
      // The match stays: the chat opens from it, empty, without a composer, to unblock.
      d.tap(by::text("Friends"));
      tapShown(d, by::textContaining(kBen.fullName + ", "));
      d.waitFor(by::type("app::ChatScreen"), kStepMs);
      d.waitFor(by::type("app::ChatComposer"), kStepMs, false);
      d.tap(by::at(by::icon(kMoreVert), -1));
      d.waitFor(by::text("UNBLOCK"), kStepMs);
      ada.shot("chat-of-blocked");
      EXPECT_EQ(d.count(by::type("app::ChatMessage")), 0) << screenTexts(d);
    });
  }

  // 3. Both write in the room of their country: an unknown place has the global room. Both
  // start in a chat.
  void bothWriteInTheCountryRoom() {
    RunningApp& ada = session.app(0);
    RunningApp& ben = session.app(1);
    for (RunningApp* app : {&ada, &ben}) {
      steps(*app, [&](DriverClient& d) {
        d.tap(by::at(by::type("BackButton"), -1));
        d.waitFor(by::text("Discover"), kStepMs);
      });
    }
    steps(ada, [&](DriverClient& d) {
      d.tap(by::text("Discover"));
      d.waitFor(by::text("Live Chat"), kStepMs);
      d.tap(by::text("Live Chat"));
      d.waitFor(kComposerField, kStepMs);
      sendText(d, "Hello room, Ada here");
      d.waitFor(by::text("Hello room, Ada here"), kStepMs);
      ada.shot("country-room-sent");
    });
    steps(ben, [&](DriverClient& d) {
      d.tap(by::text("Discover"));
      d.waitFor(by::text("Live Chat"), kStepMs);
      d.tap(by::text("Live Chat"));
      d.waitFor(by::textContaining("Hello room, Ada here"), kStepMs);
      sendText(d, "Hello room, Ben too");
      d.waitFor(by::textContaining("Hello room, Ben too"), kStepMs);
      ben.shot("country-room");
      // 6. A room message one unit over the limit (the emoji counts two) is refused with its
      // message and not sent. (Sent after Ben's greeting: the room asks for a pause between
      // messages, which a refused one does not count against.)
      const std::string tooLong = std::string(499, 'a') + "\xF0\x9F\x98\x80";
      sendText(d, tooLong);
      d.waitFor(by::text("Message too long (max 500 characters)"), kStepMs);
      ben.shot("room-message-too-long");
      EXPECT_EQ(d.count(by::text(tooLong)), 0) << "a refused message is not in the room";
      EXPECT_EQ(d.readText(kComposerField), tooLong) << "a refused message stays to be edited";
    });
    steps(ada, [&](DriverClient& d) {
      d.waitFor(by::textContaining("Hello room, Ben too"), kStepMs);
      ada.shot("country-room");
    });
  }

  TwoPeopleSession session{::testing::UnitTest::GetInstance()->current_test_info()->name()};
};

TEST_F(TwoPeopleTest, SignUpMatchChatAndStartAgain) {
  ASSERT_NO_FATAL_FAILURE(bothSignUp());
  adaStartsAgain();
  theyMatch();
  theyChat();
  bothWriteInTheCountryRoom();
}

TEST_F(TwoPeopleTest, ChatImageThenBlock) {
  ASSERT_NO_FATAL_FAILURE(bothSignUp());
  adaStartsAgain();
  theyMatch();
  theyChat();
  benSendsAnImage();
  adaBlocksBen();
}

}  // namespace
}  // namespace e2e

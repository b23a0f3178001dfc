// The sign-in clients: what they send, how they read the answers a provider could give, and
// that without a native side (this client) every request fails as unsupported.
#include <gtest/gtest.h>

#include <functional>

#include "engine/messaging/method_channel.h"
#include "packages/signin/apple_sign_in.h"
#include "packages/signin/google_sign_in.h"
#include "toolkit/async/error.h"
#include "toolkit/async/event_loop.h"
#include "toolkit/testing/headless/messenger_pair.h"

namespace packages::signin {
namespace {

using engine::EncodableMap;
using engine::EncodableValue;
using toolkit::ErrorKind;

// Each test gets an event loop on a fake clock and a headless messenger pair on it: clients use
// the app side, and provide() installs provider handlers on the plugin side. loop is declared
// first, so it is built before, and destroyed after, the members that take it.
class SignInTest : public ::testing::Test {
 protected:
  // Answers `channel` as a provider would: `answer` gets the call and replies.
  void provide(const char* channel,
               std::function<void(const engine::MethodCall&, engine::MethodResult)> answer) {
    engine::MethodChannel(pair.pluginSide(), channel)
        .setMethodCallHandler(
            [answer](const engine::MethodCall& call, engine::MethodResult result) {
              answer(call, std::move(result));
            });
  }
  // The callbacks capture the locals by reference, and runUntilIdle drains the loop here so every
  // reply lands while they still exist; a future that never completes leaves both empty.
  template <class T>
  std::pair<std::optional<T>, std::exception_ptr> settle(toolkit::Future<T> future) {
    std::optional<T> value;
    std::exception_ptr error;
    future.then([&](const T& v) { value = v; }).catchError([&](std::exception_ptr e) {
      error = e;
    });
    loop.runUntilIdle();
    return {value, error};
  }

  toolkit::EventLoop loop{std::make_unique<toolkit::FakeClock>()};
  toolkit::LoopScope scope{loop};
  engine::HeadlessMessengerPair pair{loop};
};

// No handler is installed on either channel, so both requests must fail as unsupported with
// exactly these messages.
TEST_F(SignInTest, WithoutANativeSideBothProvidersFailAsUnsupported) {
  auto [account, googleError] = settle(GoogleSignIn(pair.appSide()).signIn());
  EXPECT_FALSE(account.has_value());
  EXPECT_EQ(toolkit::errorKindOf(googleError), ErrorKind::unsupported);
  EXPECT_EQ(toolkit::describeException(googleError),
            "unsupported: signIn on orvella/google_sign_in is not available on this platform");

  auto [credential, appleError] =
      settle(AppleSignIn(pair.appSide())
                 .getAppleIDCredential({AppleIdScope::email, AppleIdScope::fullName}));
  EXPECT_FALSE(credential.has_value());
  EXPECT_EQ(toolkit::describeException(appleError),
            "unsupported: getAppleIDCredential on orvella/apple_sign_in is not available on this "
            "platform");
}

TEST_F(SignInTest, GoogleSendsItsScopesAndReadsAccountCancelAndRefusal) {
  struct Case {
    const char* name;
    std::function<void(engine::MethodResult)> reply;
    std::optional<GoogleSignInAccount> account;  // when it succeeds
    std::optional<ErrorKind> error;
  };
  // Each case pairs a provider reply with the expected account or error kind. An account reply
  // without a display name leaves it empty. success() with no value sends null, which signIn reads
  // as a cancel: no error and an empty account.
  const Case cases[] = {
      {"account",
       [](engine::MethodResult r) {
         r.success(EncodableMap{{"email", "ann@example.org"}, {"id", "42"}});
       },
       GoogleSignInAccount{.email = "ann@example.org", .id = "42"}, std::nullopt},
      {"cancelled", [](engine::MethodResult r) { r.success(); }, std::nullopt, std::nullopt},
      {"refused", [](engine::MethodResult r) { r.error("sign_in_failed", "no network"); },
       std::nullopt, ErrorKind::platform},
      {"no e-mail",
       [](engine::MethodResult r) {
         // A map without an e-mail fails as typeError.
         r.success(EncodableMap{{"id", "42"}});
       },
       std::nullopt, ErrorKind::typeError},
      {"not a map", [](engine::MethodResult r) { r.success(EncodableValue(std::int64_t{3})); },
       std::nullopt, ErrorKind::typeError},
  };
  for (const auto& c : cases) {
    std::vector<std::string> sent;
    // A fresh handler per case records the scope names sent, then replies; sent and c outlive it
    // because settle below drains the loop before they go away.
    provide("orvella/google_sign_in", [&](const engine::MethodCall& call, engine::MethodResult r) {
      for (const auto& s : engine::findInMap(call.arguments.get<EncodableMap>(), "scopes")
                               ->get<engine::EncodableList>())
        sent.push_back(s.get<std::string>());
      c.reply(std::move(r));
    });
    auto [result, error] = settle(GoogleSignIn(pair.appSide()).signIn());
    // Compared with standardScopes because the client is built with the default scopes.
    EXPECT_EQ(sent, GoogleSignIn::standardScopes()) << c.name;
    if (c.error) {
      EXPECT_EQ(toolkit::errorKindOf(error), *c.error) << c.name;
    } else {
      ASSERT_FALSE(error) << c.name << ": " << toolkit::describeException(error);
      ASSERT_TRUE(result.has_value()) << c.name;
      EXPECT_EQ(*result, c.account) << c.name;
    }
  }
  EXPECT_EQ(GoogleSignIn::standardScopes().size(), 4u);
}

TEST_F(SignInTest, AppleReadsACredentialWhoseIdentifierMayBeAbsent) {
  std::vector<std::string> sent;
  // The handler captures answer by reference, so reassigning it below changes what the later
  // requests get back.
  EncodableMap answer{{"userIdentifier", "001.abc"}, {"email", EncodableValue()}};
  provide("orvella/apple_sign_in", [&](const engine::MethodCall& call, engine::MethodResult r) {
    for (const auto& s : engine::findInMap(call.arguments.get<EncodableMap>(), "scopes")
                             ->get<engine::EncodableList>())
      sent.push_back(s.get<std::string>());
    r.success(answer);
  });
  const AppleSignIn apple(pair.appSide());
  auto [credential, error] =
      settle(apple.getAppleIDCredential({AppleIdScope::email, AppleIdScope::fullName}));
  ASSERT_TRUE(credential) << toolkit::describeException(error);
  EXPECT_EQ(credential->userIdentifier, "001.abc");
  // A null field reads as absent.
  EXPECT_EQ(credential->email, std::nullopt);
  // Scope names go out in the order given.
  EXPECT_EQ(sent, (std::vector<std::string>{"email", "fullName"}));

  answer = EncodableMap{{"givenName", "Ann"}};
  auto [noId, noIdError] = settle(apple.getAppleIDCredential({AppleIdScope::email}));
  ASSERT_TRUE(noId) << toolkit::describeException(noIdError);
  EXPECT_EQ(noId->userIdentifier, std::nullopt);
  EXPECT_EQ(noId->givenName, "Ann");

  answer = EncodableMap{{"userIdentifier", std::int64_t{7}}};
  // An empty scope list is still sent; the integer identifier makes the credential fail as
  // typeError.
  auto [bad, badError] = settle(apple.getAppleIDCredential({}));
  EXPECT_EQ(toolkit::errorKindOf(badError), ErrorKind::typeError);
}

}  // namespace
}  // namespace packages::signin

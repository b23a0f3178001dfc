// Malformed messages on the bridge plugins' channels are answered with an error, never a
// crash, and the plugin keeps serving afterwards.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

#include "contract/backend_core.h"
#include "contract/documents.h"
#include "contract/storage.h"
#include "document/channel.h"
#include "engine/messaging/method_channel.h"
#include "engine/messaging/standard_codec.h"
#include "plugins/backend/core_plugin.h"
#include "plugins/backend/documents_plugin.h"
#include "plugins/backend/storage_plugin.h"
#include "toolkit/async/event_loop.h"
#include "toolkit/testing/headless/messenger_pair.h"
#include "toolkit/testing/temp_dir.h"

namespace plugins {
namespace {

using document::channel::Tag;
using document::channel::tagged;
using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;

// Brings up the documents, storage and core plugins against one BackendStores in a temporary
// directory. They talk over a headless messenger pair whose app side plays the app.
class BadInputTest : public ::testing::Test {
 protected:
  BadInputTest() {
    stores_ = std::make_shared<BackendStores>(dir_.path());
    documents_.emplace(host_, stores_);
    storage_.emplace(host_, stores_);
    core_.emplace(host_, stores_);
  }
  // Plugins go first, then the stores they share; the loop, messenger and directory members are
  // destroyed after that, in reverse declaration order.
  ~BadInputTest() override {
    documents_.reset();
    storage_.reset();
    core_.reset();
    stores_.reset();
  }

  // A call fills in one of the three, depending on which callback fired.
  struct Answer {
    bool notImplemented = false;
    std::optional<EncodableValue> value;
    std::optional<engine::MethodError> error;
  };

  // Sends one method call from the app side and pumps the loop until any of the three callbacks
  // has fired, so replies posted from worker threads are seen too.
  Answer call(const char* channel, const std::string& method, const EncodableValue& args) {
    Answer answer;
    bool done = false;
    engine::MethodChannel(pair_.appSide(), channel)
        .invokeMethod(method, args,
                      {.onSuccess =
                           [&](const EncodableValue& v) {
                             answer.value = v;
                             done = true;
                           },
                       .onError =
                           [&](const engine::MethodError& e) {
                             answer.error = e;
                             done = true;
                           },
                       .onNotImplemented =
                           [&] {
                             answer.notImplemented = true;
                             done = true;
                           }});
    pump([&] { return done; });
    return answer;
  }

  std::string errorCode(const char* channel, const std::string& method,
                        const EncodableValue& args) {
    // Reduces an answer to one string: the error code, "not implemented" or "success", so each
    // case is checked with a single EXPECT_EQ.
    Answer answer = call(channel, method, args);
    if (answer.error) return answer.error->code;
    return answer.notImplemented ? "not implemented" : "success";
  }

  // Raw bytes on a channel; the decoded reply envelope's error code.
  std::string rawErrorCode(const char* channel, engine::ByteBuffer bytes) {
    std::optional<engine::ByteBuffer> reply;
    // Bytes bypass the method codec, so malformed envelopes can be sent; the callback fills reply
    // and pump waits for it.
    pair_.appSide().send(channel, std::move(bytes),
                         [&](const engine::ByteBuffer& r) { reply = r; });
    pump([&] { return reply.has_value(); });
    // An empty reply buffer is reported as its own outcome rather than decoded.
    if (reply->empty()) return "empty reply";
    auto envelope = engine::standard_codec::decodeEnvelope(*reply);
    return envelope.error ? envelope.error->code : "success";
  }

  // Runs the loop until done() holds, sleeping 1 ms between rounds and failing the test after 10 s
  // without an answer.
  void pump(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      loop_.runUntilIdle();
      // Checked again before sleeping, so an answer delivered by this round costs no extra delay.
      if (done()) break;
      ASSERT_LT(std::chrono::steady_clock::now(), until) << "no answer";
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  toolkit::EventLoop loop_;
  // Declared in dependency order: the scope, the messenger pair and the host all use loop_, so it
  // is built first and destroyed last.
  toolkit::LoopScope scope_{loop_};
  engine::HeadlessMessengerPair pair_{loop_};
  // Worker threads reach the main thread through postToMainThread, which posts onto loop_ from any
  // thread; pump later runs those tasks.
  PluginHost host_{.messenger = pair_.pluginSide(),
                   .postToMainThread = [this](std::function<void()> task) {
                     loop_.postFromAnyThread(std::move(task));
                   }};
  toolkit::testing::TempDir dir_{"orvella-plugins"};
  std::shared_ptr<BackendStores> stores_;
  std::optional<DocumentsPlugin> documents_;
  std::optional<StoragePlugin> storage_;
  std::optional<CorePlugin> core_;
};

constexpr const char* kDocs = contract::documents::kChannel;
constexpr const char* kFiles = contract::storage::kChannel;
constexpr const char* kCore = contract::core::kChannel;

TEST_F(BadInputTest, MalformedCallsAreAnsweredWithErrors) {
  const EncodableMap goodQuery{{"collection", "Users"}};
  // Builds {query: {collection: "Users", ...extra}}, so each query case breaks only the member it
  // adds.
  auto query = [&](EncodableMap extra) {
    EncodableMap q = goodQuery;
    for (auto& entry : extra)
      q.push_back(std::move(entry));
    return EncodableMap{{"query", q}};
  };
  struct Case {
    const char* channel;
    const char* method;
    EncodableValue args;
    const char* code;
  };
  // Each case names the code it expects. "bad-request" means the arguments lack the shape the
  // contract reads. "invalid-argument" means the shape is right but the value is refused, such as
  // a collection path where a document is needed or a path leading out of the store.
  const Case cases[] = {
      {kDocs, "get", "Users/a", "bad-request"},                             // not a map
      {kDocs, "get", EncodableMap{}, "bad-request"},                        // no path
      {kDocs, "get", EncodableMap{{"path", 5}}, "bad-request"},             // wrong type
      {kDocs, "get", EncodableMap{{"path", "Users"}}, "invalid-argument"},  // a collection
      {kDocs, "get", EncodableMap{{"path", "Users//a"}}, "invalid-argument"},
      {kDocs, "set", EncodableMap{{"path", "Users/a"}, {"data", "x"}}, "bad-request"},
      {kDocs, "set", EncodableMap{{"path", "Users/a"}, {"data", EncodableMap{{1, 2}}}},
       "bad-request"},  // a map key that is no string and no known tag
      {kDocs, "set",
       EncodableMap{{"path", "Users/a"},
                    {"data", EncodableMap{{"t", tagged(static_cast<Tag>(99), {})}}}},
       "bad-request"},
      {kDocs, "set",
       EncodableMap{
           {"path", "Users/a"},
           {"data", EncodableMap{{"t", tagged(Tag::kTimestamp,
                                              EncodableList{std::int64_t{1}, 2'000'000'000})}}}},
       "bad-request"},
      {kDocs, "set",
       EncodableMap{
           {"path", "Users/a"},
           {"data", EncodableMap{{"g", tagged(Tag::kGeoPoint, EncodableList{200.0, 0.0})}}}},
       "bad-request"},
      {kDocs, "set", EncodableMap{{"path", "Users/a"}, {"data", EncodableMap{{"k", 1}, {"k", 2}}}},
       "bad-request"},
      {kDocs, "update", EncodableMap{{"path", "Users/a"}, {"data", EncodableMap{}}}, "bad-request"},
      {kDocs, "update", EncodableMap{{"path", "Users/a"}, {"data", EncodableMap{{"a..b", 1}}}},
       "invalid-argument"},
      {kDocs, "query", query({{"limit", -1}}), "bad-request"},
      {kDocs, "query", query({{"filters", "user_gender"}}), "bad-request"},
      {kDocs, "query", query({{"filters", EncodableList{EncodableList{"a"}}}}), "bad-request"},
      {kDocs, "query", query({{"startAfter", EncodableMap{{"path", 3}}}}), "bad-request"},
      {kDocs, "query", EncodableMap{{"query", EncodableMap{{"collection", "Users/a"}}}},
       "invalid-argument"},
      {kDocs, "listenDocument", EncodableMap{{"path", "Users/a"}}, "bad-request"},  // no id
      {kDocs, "cancel", EncodableMap{{"listener", "x"}}, "bad-request"},
      {kFiles, "delete", EncodableMap{}, "bad-request"},  // neither path nor url
      {kFiles, "delete", EncodableMap{{"path", "a"}, {"url", "b"}}, "bad-request"},
      {kFiles, "downloadUrl", EncodableMap{{"path", "../outside"}}, "invalid-argument"},
      {kFiles, "putFile",
       EncodableMap{{"upload", 1}, {"path", "uploads/../../x"}, {"localFile", "/etc/hostname"}},
       "invalid-argument"},
      {kFiles, "putFile", EncodableMap{{"upload", 1}, {"path", "a"}}, "bad-request"},
      {kCore, "initializeApp", EncodableMap{{"name", "[DEFAULT]"}, {"options", 3}}, "bad-request"},
      {kCore, "initializeApp",
       EncodableMap{{"name", "[DEFAULT]"}, {"options", EncodableMap{{"apiKey", 3}}}},
       "bad-request"},
      {kDocs, "dropEverything", EncodableMap{}, "not implemented"},
      // An unknown method is not implemented whatever it carries; its arguments are not read.
      {kDocs, "dropEverything", "x", "not implemented"},
      {kFiles, "rename", "x", "not implemented"},
      {kCore, "deleteApp", "x", "not implemented"},
  };
  for (const auto& c : cases) {
    // The channel and method are printed on failure, since several cases share a method.
    EXPECT_EQ(errorCode(c.channel, c.method, c.args), c.code) << c.channel << " " << c.method;
  }
  // Still serving.
  EXPECT_EQ(
      errorCode(kDocs, "set", EncodableMap{{"path", "Users/a"}, {"data", EncodableMap{{"n", 1}}}}),
      "success");
}

// A scalar inside `levels` maps.
EncodableValue nestedMaps(int levels) {
  // Starts from the scalar 1 and wraps it once per level, so nestedMaps(2) is {a: {a: 1}}, two
  // maps deep.
  EncodableValue v(1);
  for (int i = 0; i < levels; ++i)
    v = EncodableMap{{"a", std::move(v)}};
  return v;
}

TEST_F(BadInputTest, DocumentsTheStoreCannotReadBackAreRefusedAsInvalid) {
  auto set = [&](EncodableValue data) {
    return errorCode(kDocs, "set", EncodableMap{{"path", "Users/a"}, {"data", std::move(data)}});
  };
  // The data map adds one level above what nestedMaps builds. With 201 refused here and 200
  // accepted below, the test pins the boundary between them.
  EXPECT_EQ(set(EncodableMap{{"a", nestedMaps(201)}}), "invalid-argument");
  // The same depth reached through update is refused as well.
  EXPECT_EQ(
      errorCode(kDocs, "update",
                EncodableMap{{"path", "Users/a"}, {"data", EncodableMap{{"x", nestedMaps(201)}}}}),
      "invalid-argument");
  // After the deepest accepted document is stored, get and query must still read it back.
  EXPECT_EQ(set(EncodableMap{{"a", nestedMaps(200)}}), "success");
  EXPECT_EQ(errorCode(kDocs, "get", EncodableMap{{"path", "Users/a"}}), "success");
  EXPECT_EQ(
      errorCode(kDocs, "query", EncodableMap{{"query", EncodableMap{{"collection", "Users"}}}}),
      "success");
  // Beyond what the channel carries at all, the message itself is refused.
  EXPECT_EQ(set(EncodableMap{{"a", nestedMaps(300)}}), "decode-error");

  // A wide document goes through in one piece, its key order kept.
  EncodableMap wide;
  // Keys go in from k49999 down to k0, not in sorted order, with values 0 to 49999, so the round
  // trip has an order to keep.
  for (int i = 0; i < 50'000; ++i)
    wide.emplace_back("k" + std::to_string(49'999 - i), std::int64_t{i});
  EXPECT_EQ(set(wide), "success");
  Answer got = call(kDocs, "get", EncodableMap{{"path", "Users/a"}});
  ASSERT_TRUE(got.value);
  // The snapshot's data member is compared with what was set, entry for entry.
  const auto& data = engine::findInMap(got.value->get<EncodableMap>(), "data")->get<EncodableMap>();
  EXPECT_TRUE(data == wide);
}

TEST_F(BadInputTest, UndecodableBytesAreAnsweredWithAnError) {
  // A valid call encoded and then cut in half, so its bytes end partway through the message.
  engine::ByteBuffer truncated =
      engine::standard_codec::encodeMethodCall({"get", EncodableMap{{"path", "Users/a"}}});
  truncated.resize(truncated.size() / 2);
  // An empty buffer, three 0xff bytes, and the truncated call.
  const engine::ByteBuffer cases[] = {{}, {0xff, 0xff, 0xff}, truncated};
  for (const char* channel : {kDocs, kFiles, kCore}) {
    for (const auto& bytes : cases) {
      // Only "success" fails this check; an empty reply or any error code passes.
      EXPECT_NE(rawErrorCode(channel, bytes), "success") << channel;
    }
  }
  // The documents plugin still serves after every channel has received the bad bytes.
  EXPECT_EQ(errorCode(kDocs, "get", EncodableMap{{"path", "Users/a"}}), "success");
}

TEST_F(BadInputTest, AListenerIdCannotBeUsedTwiceWhileListening) {
  // Listener id 7 is reused across every step. A second listen while it is active is refused,
  // cancelling twice succeeds both times, and after cancel the id can listen again.
  const EncodableMap listen{{"listener", 7}, {"path", "Users/a"}};
  EXPECT_EQ(errorCode(kDocs, "listenDocument", listen), "success");
  EXPECT_EQ(errorCode(kDocs, "listenDocument", listen), "bad-request");
  EXPECT_EQ(errorCode(kDocs, "cancel", EncodableMap{{"listener", 7}}), "success");
  EXPECT_EQ(errorCode(kDocs, "cancel", EncodableMap{{"listener", 7}}), "success");
  EXPECT_EQ(errorCode(kDocs, "listenDocument", listen), "success");
}

TEST_F(BadInputTest, PluginsGoAwayCleanlyWithListenersAndCallsInFlight) {
  EXPECT_EQ(errorCode(kDocs, "listenDocument", EncodableMap{{"listener", 1}, {"path", "Users/a"}}),
            "success");
  int answered = 0;
  // These two calls are sent without waiting, so their answers are still owed when the plugins are
  // destroyed.
  const engine::MethodChannel docs(pair_.appSide(), kDocs);
  docs.invokeMethod("listenDocument", EncodableMap{{"listener", 2}, {"path", "Users/b"}},
                    {.onSuccess = [&](const EncodableValue&) { ++answered; },
                     .onError = [&](const engine::MethodError&) { ++answered; }});
  docs.invokeMethod("set", EncodableMap{{"path", "Users/a"}, {"data", EncodableMap{{"n", 1}}}},
                    {.onSuccess = [&](const EncodableValue&) { ++answered; },
                     .onError = [&](const engine::MethodError&) { ++answered; }});
  loop_.runUntilIdle();  // the calls reach the plugin; their store work is under way
  // Same order as the fixture's destructor: plugins before the stores they share.
  documents_.reset();
  storage_.reset();
  core_.reset();
  stores_.reset();
  // Nobody waits forever: a call the plugin dropped gets an error. The answers come from worker
  // threads, so wait for them rather than for a span a loaded machine can outlast.
  pump([&] { return answered == 2; });
  // Whatever the workers and the store's listener thread still post finds nothing to touch.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
  // Keeps running the loop for 200 ms, so late tasks posted from worker or listener threads run
  // now, while a crash or a third answer would still be caught.
  while (std::chrono::steady_clock::now() < until) {
    loop_.runUntilIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Each call was answered exactly once; nothing posted late answered again.
  EXPECT_EQ(answered, 2);
  // Once the plugin is gone, a get is answered as not implemented, as on a channel with no
  // handler.
  EXPECT_EQ(errorCode(kDocs, "get", EncodableMap{{"path", "Users/a"}}), "not implemented");
}

}  // namespace
}  // namespace plugins

// A small app library for engine and host tests. It draws a fixed picture, echoes method calls
// on "orvella/test/echo" and writes what the engine told it to the file named by
// ORVELLA_TEST_APP_LOG, one line per event. Further knobs, all environment variables:
//   ORVELLA_TEST_APP_MODE=refuse            the entry refuses to run
//   ORVELLA_TEST_APP_FIRST_FRAME_DELAY_MS=n paint nothing for the first n ms after start
//   ORVELLA_TEST_APP_FIRST_FRAME_GATE=file  paint nothing until file exists (checked every
//                                           50 ms), however long start-up takes
//   ORVELLA_TEST_APP_CALL=a,b               after the first painted frame, call "ping" on each
//   ORVELLA_TEST_APP_CLIPBOARD=text         after the first painted frame, put text on the
//                                           clipboard, read it back and log it and the app-data
//                                           folder
//   ORVELLA_TEST_APP_BACKEND_SMOKE=path     after the first painted frame, set the document at
//                                           path through the documents plugin, get it back and
//                                           ask the URL launcher whether it can launch a web
//                                           and a file URL; each reply is logged
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "contract/documents.h"
#include "contract/os.h"
#include "engine/app_abi.h"
#include "engine/app_messenger.h"
#include "engine/messaging/method_channel.h"

namespace {

using Clock = std::chrono::steady_clock;

// An unset variable and one set to empty both read as "", and every knob treats "" as off.
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// A reply as one line of text that keeps the types apart: 3 is an integer, 50.0 a double,
// strings are quoted, maps keep their order.
std::string describe(const engine::EncodableValue& value) {
  // Example: a map of "count" 3 and "ratio" 50.0 becomes {"count": 3, "ratio": 50.0}.
  std::ostringstream out;
  if (value.isNull()) {
    out << "null";
  } else if (const bool* b = value.getIf<bool>()) {
    out << (*b ? "true" : "false");
  } else if (value.isInteger()) {
    out << value.asInt64();
  } else if (const double* d = value.getIf<double>()) {
    std::ostringstream number;
    number << *d;
    std::string text = number.str();
    // The stream prints 50.0 as "50", which gets ".0" appended; text with a '.', an exponent 'e',
    // or an 'n' (as in inf and nan) is left alone.
    if (text.find_first_of(".en") == std::string::npos) text += ".0";
    out << text;
  } else if (const std::string* text = value.getIf<std::string>()) {
    out << '"' << *text << '"';
  } else if (const auto* bytes = value.getIf<engine::EncodableBytes>()) {
    out << "bytes(" << bytes->size() << ")";
  } else if (const auto* list = value.getIf<engine::EncodableList>()) {
    out << '[';
    for (size_t i = 0; i < list->size(); ++i)
      out << (i ? ", " : "") << describe((*list)[i]);
    out << ']';
  } else if (const auto* map = value.getIf<engine::EncodableMap>()) {
    out << '{';
    for (size_t i = 0; i < map->size(); ++i) {
      // The map is read by index as pairs, so entries come out in insertion order.
      out << (i ? ", " : "") << describe((*map)[i].first) << ": " << describe((*map)[i].second);
    }
    out << '}';
  }
  return out.str();
}

class TestApp {
 public:
  // services_ is declared before messenger_, so it is bound before the messenger is built from it;
  // it is a reference, so the services must outlive the app.
  explicit TestApp(const OrvellaEngineServices& services)
      : services_(services), messenger_(services_), logPath_(env("ORVELLA_TEST_APP_LOG")) {
    std::string delay = env("ORVELLA_TEST_APP_FIRST_FRAME_DELAY_MS");
    // atoi gives 0 for text that is not a number, which disables the delay.
    delay_ = std::chrono::milliseconds(delay.empty() ? 0 : std::atoi(delay.c_str()));
  }

  // Opens and closes the file for each line, so readers polling the log see every line as soon as
  // it is written.
  void log(const std::string& line) const {
    if (logPath_.empty()) return;
    if (std::FILE* f = std::fopen(logPath_.c_str(), "a")) {
      std::fprintf(f, "%s\n", line.c_str());
      std::fclose(f);
    }
  }

  void start(const char* const* args, size_t count) {
    started_ = Clock::now();
    std::ostringstream line;
    line << "start " << count;
    log(line.str());
    for (size_t i = 0; i < count; ++i)
      log(std::string("arg=") + args[i]);
    char folder[1024];
    // A negative result skips the assets line.
    if (services_.assets_folder(services_.engine, folder, sizeof folder) >= 0) {
      log(std::string("assets=") + folder);
    }
    // The channel object is a temporary, but the handler it registers stays on the messenger.
    engine::MethodChannel(messenger_, "orvella/test/echo")
        .setMethodCallHandler([this](const engine::MethodCall& call, engine::MethodResult result) {
          log("call " + call.method);
          if (call.method == "echo") {
            result.success(call.arguments);
          } else if (call.method == "fail") {
            result.error("failed", "asked to fail", call.arguments);
          } else {
            result.notImplemented();
          }
        });
    // frame() refuses to paint during the delay, so this delayed request asks for a new frame once
    // the delay has passed.
    if (delay_.count() > 0) {
      services_.post_delayed_task(
          services_.engine, delay_.count(),
          [](void* self) {
            auto* app = static_cast<TestApp*>(self);
            app->services_.request_frame(app->services_.engine);
          },
          this);
    }
    services_.request_frame(services_.engine);
  }

  // Returns 1 when it painted and 0 when it did not, which is what drawFrame reports to the engine
  // tests.
  int frame(uint8_t* bgra, int32_t width, int32_t height, int32_t stride, double dpr) {
    if (Clock::now() - started_ < delay_) return 0;
    if (!gateOpen()) return 0;
    paint(bgra, width, height, stride, dpr);
    // lastWidth_ starts at -1, so the first painted frame is always logged; after that, only
    // changes in size or dpr are logged.
    if (width != lastWidth_ || height != lastHeight_ || dpr != lastDpr_) {
      lastWidth_ = width;
      lastHeight_ = height;
      lastDpr_ = dpr;
      std::ostringstream line;
      line << "frame " << width << " " << height << " " << dpr;
      log(line.str());
    }
    // The follow-up actions run once, on the first painted frame, and never again.
    if (!calledOut_) {
      calledOut_ = true;
      callOut();
      useClipboard();
      backendSmoke();
    }
    return 1;
  }

  // Until the gate file exists, asks for another frame every 50 ms.
  bool gateOpen() {
    if (gateOpened_) return true;
    std::string gate = env("ORVELLA_TEST_APP_FIRST_FRAME_GATE");
    if (gate.empty()) return gateOpened_ = true;
    if (std::FILE* f = std::fopen(gate.c_str(), "r")) {
      std::fclose(f);
      return gateOpened_ = true;
    }
    if (!gateRetryPending_) {
      gateRetryPending_ = true;
      services_.post_delayed_task(
          services_.engine, 50,
          [](void* self) {
            auto* app = static_cast<TestApp*>(self);
            app->gateRetryPending_ = false;
            app->services_.request_frame(app->services_.engine);
          },
          this);
    }
    return false;
  }

  void callOut() {
    std::string list = env("ORVELLA_TEST_APP_CALL");
    std::istringstream in(list);
    std::string channel;
    while (std::getline(in, channel, ',')) {
      // Skips empty entries, so "a,,b" pings a and b only.
      if (channel.empty()) continue;
      engine::MethodChannel(messenger_, channel)
          .invokeMethod(
              "ping", {},
              {.onSuccess = [this, channel](const auto&) { log("reply " + channel + " success"); },
               .onError =
                   [this, channel](const engine::MethodError& e) {
                     log("reply " + channel + " error " + e.code);
                   },
               .onNotImplemented = [this,
                                    channel] { log("reply " + channel + " notImplemented"); }});
    }
  }

  void useClipboard() {
    std::string text = env("ORVELLA_TEST_APP_CLIPBOARD");
    if (text.empty()) return;
    services_.clipboard_set_text(services_.engine, text.data(), text.size());
    // A call with a null buffer and zero size returns the length, which sizes a string of that
    // many NUL bytes.
    std::string back(services_.clipboard_get_text(services_.engine, nullptr, 0), '\0');
    // One extra byte leaves room for the terminator that the second call writes.
    std::vector<char> buffer(back.size() + 1);
    services_.clipboard_get_text(services_.engine, buffer.data(), buffer.size());
    log("clipboard " + std::string(buffer.data()));
    int64_t n = services_.app_data_folder(services_.engine, nullptr, 0);
    // n + 1 leaves room for the terminator; a zero or negative n still gives a one-byte buffer.
    std::vector<char> folder(n > 0 ? n + 1 : 1);
    services_.app_data_folder(services_.engine, folder.data(), folder.size());
    log("appdata " + std::string(folder.data()));
  }

  // Reaches a store-backed plugin and an OS plugin the way the app's clients do.
  void backendSmoke() {
    std::string path = env("ORVELLA_TEST_APP_BACKEND_SMOKE");
    if (path.empty()) return;
    engine::EncodableMap data{
        {"name", "\xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\xAA\xE0\xB8\x94\xE0\xB8\xB5"},
        {"count", std::int64_t{3}},
        {"ratio", 50.0},
        {"tags", engine::EncodableList{"b", "a"}},
    };
    engine::MethodChannel documents(messenger_, contract::documents::kChannel);
    // The get is sent from the set's success callback, so it runs only after the set has replied,
    // and never if the set fails.
    documents.invokeMethod("set", engine::EncodableMap{{"path", path}, {"data", data}},
                           replyLogger("documents set", [this, path] {
                             engine::MethodChannel(messenger_, contract::documents::kChannel)
                                 .invokeMethod("get", engine::EncodableMap{{"path", path}},
                                               replyLogger("documents get"));
                           }));
    // One web URL and one file URL, so both answers of the launcher can be seen.
    for (const char* url : {"https://example.org", "file:///etc"}) {
      engine::MethodChannel(messenger_, contract::os::kUrlLauncher)
          .invokeMethod(contract::os::kCanLaunch, engine::EncodableMap{{"url", url}},
                        replyLogger(std::string("canLaunch ") + url));
    }
  }

  // Logs "<what> success <reply>", "<what> error <code> <message>" or "<what> notImplemented";
  // `then` runs after a success.
  engine::MethodResponse replyLogger(std::string what, std::function<void()> then = {}) {
    // Captures `what` by value, because the reply can arrive after the caller has returned.
    return {.onSuccess =
                [this, what, then](const engine::EncodableValue& reply) {
                  log(what + " success " + describe(reply));
                  if (then) then();
                },
            .onError =
                [this, what](const engine::MethodError& e) {
                  log(what + " error " + e.code + " " + e.message);
                },
            .onNotImplemented = [this, what] { log(what + " notImplemented"); }};
  }

  // Background (32, 96, 48), a white square in the middle with a side of a third of the shorter
  // edge, and a 16-logical-pixel blue square in the top-left corner.
  static void paint(uint8_t* bgra, int32_t width, int32_t height, int32_t stride, double dpr) {
    int32_t side = (width < height ? width : height) / 3;
    int32_t x0 = (width - side) / 2, y0 = (height - side) / 2;
    // Truncates toward zero: dpr 1.5 gives a 24-pixel corner.
    int32_t corner = static_cast<int32_t>(16 * dpr);
    for (int32_t y = 0; y < height; ++y) {
      // Widens y before multiplying, so y times stride (in bytes) is not computed in 32 bits.
      uint8_t* row = bgra + static_cast<ptrdiff_t>(y) * stride;
      for (int32_t x = 0; x < width; ++x) {
        uint8_t* p = row + 4 * x;
        uint8_t r = 32, g = 96, b = 48;
        if (x >= x0 && x < x0 + side && y >= y0 && y < y0 + side) r = g = b = 255;
        // Drawn after the white square, so the blue corner wins where the two overlap.
        if (x < corner && y < corner) r = 0, g = 0, b = 255;
        // Bytes are stored in B, G, R, A order with full alpha.
        p[0] = b, p[1] = g, p[2] = r, p[3] = 255;
      }
    }
  }

  engine::AppMessenger& messenger() { return messenger_; }

 private:
  const OrvellaEngineServices& services_;
  engine::AppMessenger messenger_;
  std::string logPath_;
  std::chrono::milliseconds delay_{0};
  bool gateOpened_ = false, gateRetryPending_ = false;
  // Reset by start(), so the delay is counted from start rather than from construction.
  Clock::time_point started_ = Clock::now();
  int32_t lastWidth_ = -1, lastHeight_ = -1;
  double lastDpr_ = 0;
  bool calledOut_ = false;
};

TestApp* self(void* app) {
  return static_cast<TestApp*>(app);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int orvella_app_create(
    const OrvellaEngineServices* services, const char* entrypoint, OrvellaAppCallbacks* out) {
  // Any nonzero return means creation failed; a null services pointer or a different ABI version
  // is rejected before anything is allocated.
  if (!services || services->abi_version != ORVELLA_APP_ABI_VERSION) return 1;
  // The refusal arrives here, when run() calls in, which the engine records as refused in its
  // trace.
  if (env("ORVELLA_TEST_APP_MODE") == "refuse") return 1;
  // Owned by unique_ptr until it is handed to the engine through out->app; destroy takes ownership
  // back.
  auto app = std::make_unique<TestApp>(*services);
  app->log(std::string("create entrypoint=") + (entrypoint ? entrypoint : ""));
  *out = OrvellaAppCallbacks{};
  out->app = app.release();
  out->start = [](void* a, const char* const* args, size_t n) { self(a)->start(args, n); };
  out->frame = [](void* a, uint8_t* p, int32_t w, int32_t h, int32_t s, double d) {
    return self(a)->frame(p, w, h, s, d);
  };
  out->pointer = [](void* a, const OrvellaPointerEvent* e) {
    // Move and leave events are not logged, so pointer lines record only other phases; wheel
    // events add the scroll deltas.
    if (e->phase == ORVELLA_POINTER_MOVE || e->phase == ORVELLA_POINTER_LEAVE) return;
    std::ostringstream line;
    line << "pointer " << e->phase << " " << e->x << " " << e->y << " " << e->buttons;
    if (e->phase == ORVELLA_POINTER_WHEEL) line << " " << e->scroll_dx << " " << e->scroll_dy;
    self(a)->log(line.str());
  };
  out->key = [](void* a, const OrvellaKeyEvent* e) {
    std::ostringstream line;
    line << "key " << e->action << " " << e->key_code;
    self(a)->log(line.str());
  };
  out->text_input = [](void* a, const char* t, size_t n) {
    self(a)->log("text " + std::string(t, n));
  };
  out->focus = [](void* a, int f) { self(a)->log(f ? "focus 1" : "focus 0"); };
  out->metrics = [](void* a, int32_t w, int32_t h, double d) {
    std::ostringstream line;
    line << "metrics " << w << " " << h << " " << d;
    self(a)->log(line.str());
  };
  out->brightness = [](void* a, int dark) {
    self(a)->log(dark ? "brightness dark" : "brightness light");
  };
  out->fonts_changed = [](void* a) { self(a)->log("fonts_changed"); };
  out->platform_message = [](void* a, const char* c, const uint8_t* d, size_t n, uint64_t h) {
    // Hands the raw bytes and reply handle to the app messenger, which dispatches them to the
    // channel handlers registered on it.
    self(a)->messenger().handlePlatformMessage(c, d, n, h);
  };
  out->destroy = [](void* a) {
    // Reclaims ownership, so the app is deleted when the lambda returns, after "destroy" is
    // logged.
    std::unique_ptr<TestApp> owned(self(a));
    owned->log("destroy");
  };
  return 0;
}

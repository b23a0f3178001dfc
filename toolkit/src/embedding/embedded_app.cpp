#include "toolkit/embedding/embedded_app.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <mutex>
#include <string>

#include "toolkit/async/error.h"
#include "toolkit/embedding/abi_events.h"
#include "toolkit/foundation/debug_log.h"
#include "toolkit/input/focus.h"
#include "toolkit/painting/bitmap.h"

namespace toolkit {

// The engine runs posted tasks after the app may be gone (a wake-up posted just before destroy),
// so posted tasks hold this shared state and check `app` before touching anything.
struct EmbeddedApp::WakeState {
  std::mutex mutex;
  EmbeddedApp* app = nullptr;  // null once the app is destroyed
  // The earliest wake-up already posted to the engine; later requests at or after it are
  // covered by it, which keeps a busy loop from flooding the engine's queue.
  std::optional<TimePoint> pending;
};

namespace {

// Reads a text the engine copies into a caller's buffer (it answers the full length, or -1).
std::string readEngineText(const OrvellaEngineServices& services,
                           int64_t (*query)(void*, char*, size_t)) {
  if (!query) return {};
  std::string buffer(1024, '\0');
  int64_t n = query(services.engine, buffer.data(), buffer.size());
  if (n < 0) return {};
  if (static_cast<size_t>(n) >= buffer.size()) {
    buffer.assign(static_cast<size_t>(n) + 1, '\0');
    n = query(services.engine, buffer.data(), buffer.size());
    if (n < 0) return {};
  }
  buffer.resize(static_cast<size_t>(n));
  return buffer;
}

// The engine's callbacks are C; each catches what the app throws, since nothing may cross.
template <typename F>
void guarded(const char* what, F&& f) {
  try {
    f();
  } catch (...) {
    debugLog(std::string("Error in engine callback ") + what + ": " +
             describeException(std::current_exception()));
  }
}

EmbeddedApp* self(void* app) {
  return static_cast<EmbeddedApp*>(app);
}

}  // namespace

EmbeddedApp::EmbeddedApp(const OrvellaEngineServices& services, EmbeddedAppCallbacks callbacks)
    : services_(services),
      callbacks_(std::move(callbacks)),
      messenger_(services),
      loop_(std::make_unique<EventLoop>()),
      wake_(std::make_shared<WakeState>()) {
  wake_->app = this;
  loopScope_ = std::make_unique<LoopScope>(*loop_);
  appDataFolder_ = readEngineText(services_, services_.app_data_folder);
  assetsFolder_ = readEngineText(services_, services_.assets_folder);

  Embedder embedder{
      .requestFrame = [this] { services_.request_frame(services_.engine); },
      .setCursor =
          [this](MouseCursor cursor) {
            if (services_.set_cursor)
              services_.set_cursor(services_.engine, toEngineCursor(cursor));
          },
      .getClipboardText = [this]() -> std::string {
        if (!services_.clipboard_get_text) return {};
        return readEngineText(services_, services_.clipboard_get_text);
      },
      .setClipboardText =
          [this](const std::string& text) {
            if (services_.clipboard_set_text) {
              services_.clipboard_set_text(services_.engine, text.data(), text.size());
            }
          },
  };
  binding_ = std::make_unique<WidgetsBinding>(*loop_, std::move(embedder));
  // Installed last: it may be called at once, and from worker threads from now on.
  loop_->setWakeUpHandler([this](TimePoint deadline) { scheduleWake(deadline); });
}

EmbeddedApp::~EmbeddedApp() {
  {
    std::lock_guard lock(wake_->mutex);
    wake_->app = nullptr;
  }
  loop_->setWakeUpHandler(nullptr);
  binding_.reset();
  loopScope_.reset();
  loop_.reset();
}

void EmbeddedApp::scheduleWake(TimePoint deadline) {
  const TimePoint now = std::chrono::steady_clock::now();
  {
    std::lock_guard lock(wake_->mutex);
    if (!wake_->app) return;
    if (wake_->pending && *wake_->pending <= deadline) return;
    wake_->pending = deadline;
  }
  auto delay = deadline > now ? std::chrono::ceil<std::chrono::milliseconds>(deadline - now)
                              : std::chrono::milliseconds(0);
  // Ownership of the weak reference passes to the engine's task, which frees it.
  void* handle = std::make_unique<std::weak_ptr<WakeState>>(wake_).release();
  auto run = [](void* data) {
    std::unique_ptr<std::weak_ptr<WakeState>> owned(static_cast<std::weak_ptr<WakeState>*>(data));
    std::shared_ptr<WakeState> state = owned->lock();
    if (!state) return;
    EmbeddedApp* app = nullptr;
    {
      std::lock_guard lock(state->mutex);
      app = state->app;
      state->pending.reset();
    }
    if (!app) return;
    guarded("task", [app] {
      app->loop_->runDue();
      if (auto next = app->loop_->nextDeadline()) app->scheduleWake(*next);
    });
  };
  if (delay.count() == 0) {
    services_.post_task(services_.engine, run, handle);
  } else {
    services_.post_delayed_task(services_.engine, static_cast<uint64_t>(delay.count()), run,
                                handle);
  }
}

void EmbeddedApp::start(const char* const* args, size_t count) {
  if (started_) return;
  started_ = true;
  std::vector<std::string> list;
  list.reserve(count);
  for (size_t i = 0; i < count; ++i)
    list.emplace_back(args[i] ? args[i] : "");
  if (callbacks_.onStart) callbacks_.onStart(*this, list);
  binding_->scheduleFrame();
}

int EmbeddedApp::frame(uint8_t* bgra, int32_t width, int32_t height, int32_t stride, double dpr) {
  if (!binding_->rootElement() && !started_) return 0;
  if (width <= 0 || height <= 0) return 0;
  const WindowMetrics& current = binding_->windowMetrics();
  const Size logical{width / dpr, height / dpr};
  if (current.size != logical || current.devicePixelRatio != dpr) {
    WindowMetrics next = current;
    next.size = logical;
    next.devicePixelRatio = dpr;
    binding_->setWindowMetrics(next);
  }
  // The engine hands back the last painted frame when the size is unchanged (the binding
  // checks the size itself), so only what changed is repainted. ORVELLA_WHOLE_FRAMES=1 paints
  // every frame whole (to tell whether a wrong pixel comes from a missed mark).
  const bool partial = !WidgetsBinding::wholeFramesAsked();
  Bitmap target = Bitmap::wrap(bgra, width, height, stride);
  binding_->drawFrame(target, partial ? WidgetsBinding::TargetPixels::previousFrame
                                      : WidgetsBinding::TargetPixels::unknown);
  return 1;
}

void EmbeddedApp::pointer(const OrvellaPointerEvent& event) {
  auto converted = toPointerEvent(event, binding_->windowMetrics().devicePixelRatio, buttons_);
  if (event.phase != ORVELLA_POINTER_WHEEL) buttons_ = event.buttons;
  if (converted) binding_->handlePointerEvent(*converted);
}

void EmbeddedApp::metrics(int32_t width, int32_t height, double dpr) {
  if (width <= 0 || height <= 0 || dpr <= 0) return;
  WindowMetrics next = binding_->windowMetrics();
  next.size = Size{width / dpr, height / dpr};
  next.devicePixelRatio = dpr;
  binding_->setWindowMetrics(next);
}

void EmbeddedApp::locales(const char* const* tags, size_t count) {
  std::vector<Locale> list;
  for (size_t i = 0; i < count; ++i) {
    std::string tag = tags[i] ? tags[i] : "";
    // "th-TH" or "th_TH": language, then an optional region; scripts are not used here.
    Locale locale;
    size_t sep = tag.find_first_of("-_");
    locale.languageCode = tag.substr(0, sep);
    if (sep != std::string::npos) {
      std::string rest = tag.substr(sep + 1);
      size_t next = rest.find_first_of("-_");
      std::string region = rest.substr(0, next);
      if (region.size() == 2 || region.size() == 3) locale.countryCode = region;
    }
    if (!locale.languageCode.empty()) list.push_back(std::move(locale));
  }
  binding_->setLocales(std::move(list));
}

void EmbeddedApp::fillCallbacks(OrvellaAppCallbacks& table) {
  table = OrvellaAppCallbacks{};
  table.app = this;
  table.start = [](void* app, const char* const* args, size_t count) {
    guarded("start", [&] { self(app)->start(args, count); });
  };
  table.frame = [](void* app, uint8_t* bgra, int32_t w, int32_t h, int32_t stride, double dpr) {
    int painted = 0;
    guarded("frame", [&] { painted = self(app)->frame(bgra, w, h, stride, dpr); });
    return painted;
  };
  table.pointer = [](void* app, const OrvellaPointerEvent* event) {
    if (event) guarded("pointer", [&] { self(app)->pointer(*event); });
  };
  table.key = [](void* app, const OrvellaKeyEvent* event) {
    if (event) guarded("key", [&] { self(app)->binding_->handleKeyEvent(toKeyEvent(*event)); });
  };
  table.text_input = [](void* app, const char* utf8, size_t size) {
    guarded("text", [&] { self(app)->binding_->handleTextInput(std::string(utf8, size)); });
  };
  table.text_composing = [](void* app, const char* utf8, size_t size) {
    guarded("composing", [&] {
      FocusManager::of(*self(app)->binding_).handleTextComposing(std::string(utf8, size));
    });
  };
  table.focus = [](void* app, int focused) {
    guarded("focus", [&] { self(app)->binding_->handleWindowFocus(focused != 0); });
  };
  table.metrics = [](void* app, int32_t w, int32_t h, double dpr) {
    guarded("metrics", [&] { self(app)->metrics(w, h, dpr); });
  };
  table.brightness = [](void* app, int dark) {
    guarded("brightness", [&] {
      self(app)->binding_->setPlatformBrightness(dark ? Brightness::dark : Brightness::light);
    });
  };
  table.locales = [](void* app, const char* const* tags, size_t count) {
    guarded("locales", [&] { self(app)->locales(tags, count); });
  };
  table.fonts_changed = [](void* app) {
    // Text is laid out again with whatever fonts are now installed.
    guarded("fonts", [&] { self(app)->binding_->scheduleFrame(); });
  };
  table.platform_message = [](void* app, const char* channel, const uint8_t* data, size_t size,
                              uint64_t handle) {
    guarded("message",
            [&] { self(app)->messenger_.handlePlatformMessage(channel, data, size, handle); });
  };
  table.destroy = [](void* app) {
    guarded("destroy", [&] {
      std::unique_ptr<EmbeddedApp> owned(self(app));
      if (owned->callbacks_.onShutdown) owned->callbacks_.onShutdown(*owned);
    });
  };
}

int EmbeddedApp::createOwned(const OrvellaEngineServices* services, OrvellaAppCallbacks* table,
                             EmbeddedAppCallbacks callbacks) {
  if (!services || !table || services->abi_version != ORVELLA_APP_ABI_VERSION ||
      !services->post_task || !services->post_delayed_task || !services->request_frame ||
      !services->send_platform_message || !services->respond_platform_message ||
      !services->set_channel_handler) {
    std::fprintf(stderr, "The engine's services are missing or of another version.\n");
    return 1;
  }
  try {
    auto app = std::make_unique<EmbeddedApp>(*services, std::move(callbacks));
    app->fillCallbacks(*table);
    app.release();  // owned by the engine until its destroy callback
    return 0;
  } catch (...) {
    std::fprintf(stderr, "The app could not start: %s\n",
                 describeException(std::current_exception()).c_str());
    return 1;
  }
}

}  // namespace toolkit

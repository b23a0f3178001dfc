/*
 * Loads an app shared library, hands it a table of C callbacks that lead back to this Engine, and
 * relays host input, frames and channel messages to the callbacks the app returns. create()
 * resolves paths, opens the library and fills the services table; run() calls the entry once and
 * then start. Each send*, drawFrame and font call is dropped unless the app is running and
 * supplied that callback. NativeMessenger links plugin handlers with app channels, and both of its
 * directions go through tasks_, so nothing is delivered until the host runs due tasks. Registrars
 * are only available after run() succeeds.
 */
#include "engine/engine.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/trace.h"
#include "engine/utf16.h"

namespace engine {
namespace {

// The folder of the object this code is linked into: the program itself for a host build.
std::string programFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&programFolder), &info) && info.dli_fname &&
      std::strchr(info.dli_fname, '/')) {
    // Wine loads programs through its drive links (dosdevices/z: and the like); resolving
    // them gives the plain path.
    std::error_code ec;
    auto path = std::filesystem::weakly_canonical(std::filesystem::absolute(info.dli_fname), ec);
    if (!ec) return path.parent_path().string();
    return std::filesystem::absolute(info.dli_fname).parent_path().string();
  }
  return std::filesystem::current_path().string();
}

// Converts to UTF-8 and turns backslashes into slashes. Empty or slash-led paths are kept as they
// are; anything else is joined to base, so data\app.so under /opt/x becomes /opt/x/data/app.so.
std::string resolve(const std::u16string& path, const std::string& base) {
  std::string p = utf16ToUtf8(path);
  for (char& c : p) {
    if (c == '\\') c = '/';
  }
  if (p.empty() || p.front() == '/') return p;
  return base + "/" + p;
}

// Always returns the full length and writes at most capacity - 1 bytes plus a NUL. "hello" into
// capacity 3 stores "he" and returns 5, which lets the caller see the truncation; a null buffer or
// zero capacity only reports the length.
int64_t copyOut(const std::string& text, char* buffer, size_t capacity) {
  if (buffer && capacity > 0) {
    size_t n = text.size() < capacity ? text.size() : capacity - 1;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
  }
  return static_cast<int64_t>(text.size());
}

}  // namespace

// The native side of the channels: handlers of plugins, sends to the app.
class Engine::NativeMessenger : public BinaryMessenger {
 public:
  explicit NativeMessenger(Engine& engine) : engine_(engine) {}

  void send(std::string_view channel, ByteBuffer message, BinaryReply reply) override {
    // Delivered from the task queue so that a send from inside a handler never re-enters it.
    engine_.tasks_.post([this, channel = std::string(channel), message = std::move(message),
                         reply = std::move(reply)]() mutable {
      // Checked when the task runs, not when it is posted. If the app is not running, has no
      // message callback or has not enabled the channel, the reply gets an empty buffer, which is
      // the not-implemented answer.
      if (!engine_.running_ || !engine_.app_.platform_message || !appChannels_.count(channel)) {
        if (reply) reply({});
        return;
      }
      // Handles start at 1 and only grow. A send without a reply still gets a handle but no
      // pending entry, so respond ignores any response to it.
      std::uint64_t handle = nextHandle_++;
      if (reply) pending_.emplace(handle, std::move(reply));
      engine_.app_.platform_message(engine_.app_.app, channel.c_str(), message.data(),
                                    message.size(), handle);
    });
  }

  void setMessageHandler(std::string_view channel, BinaryMessageHandler handler) override {
    handlers_.set(channel, std::move(handler));
  }

  void respond(std::uint64_t handle, const std::uint8_t* data, std::size_t size) {
    auto it = pending_.find(handle);
    if (it == pending_.end()) return;
    // The entry is erased before the reply runs, so a second response to the same handle finds
    // nothing, and the reply may itself send again.
    BinaryReply reply = std::move(it->second);
    pending_.erase(it);
    reply(ByteBuffer(data, data + size));
  }

  void fromApp(const char* channel, const std::uint8_t* data, std::size_t size, OrvellaReplyFn fn,
               void* replyData) {
    // The channel name and bytes are copied into the task because it runs after this call has
    // returned.
    engine_.tasks_.post([this, channel = std::string(channel ? channel : ""),
                         message = ByteBuffer(data, data + size), fn, replyData] {
      std::weak_ptr<int> alive = alive_;
      // alive is held by weak pointer so that a reply arriving after this messenger is destroyed
      // sees it expired. That check comes before engine_.running_, so engine_ is never read
      // through a destroyed object.
      handlers_.dispatch(channel, message, [this, alive, fn, replyData](const ByteBuffer& reply) {
        // A plugin may answer after the engine has shut down; the app is gone by then.
        if (!fn || alive.expired() || !engine_.running_) return;
        fn(reply.empty() ? nullptr : reply.data(), reply.size(), replyData);
      });
    });
  }

  // appChannels_ acts as the set of channels the app has a handler for; a null name is ignored.
  void setAppChannel(const char* channel, bool enabled) {
    if (!channel) return;
    if (enabled) {
      appChannels_.insert_or_assign(channel, true);
    } else {
      appChannels_.erase(channel);
    }
  }

 private:
  Engine& engine_;
  ChannelHandlers handlers_;
  std::map<std::string, bool, std::less<>> appChannels_;
  std::map<std::uint64_t, BinaryReply> pending_;
  std::uint64_t nextHandle_ = 1;
  // Only its lifetime matters: reply callbacks hold a weak_ptr to it to tell whether this
  // messenger still exists.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The C trampolines of the services table; `engine` is the Engine.
struct Engine::Services {
  static Engine& of(void* e) { return *static_cast<Engine*>(e); }

  static void postTask(void* e, OrvellaTaskFn fn, void* data) {
    of(e).tasks_.post([fn, data] { fn(data); });
  }
  static void postDelayedTask(void* e, uint64_t ms, OrvellaTaskFn fn, void* data) {
    of(e).tasks_.postDelayed(std::chrono::milliseconds(ms), [fn, data] { fn(data); });
  }
  static void requestFrame(void* e) {
    if (of(e).platform_.requestFrame) of(e).platform_.requestFrame();
  }
  static void sendPlatformMessage(void* e, const char* channel, const uint8_t* data, size_t size,
                                  OrvellaReplyFn fn, void* replyData) {
    of(e).messenger_->fromApp(channel, data, size, fn, replyData);
  }
  static void respondPlatformMessage(void* e, uint64_t handle, const uint8_t* data, size_t size) {
    of(e).messenger_->respond(handle, data, size);
  }
  static void setChannelHandler(void* e, const char* channel, int enabled) {
    of(e).messenger_->setAppChannel(channel, enabled != 0);
  }
  static void setCursor(void* e, int32_t cursor) {
    if (of(e).platform_.setCursor) of(e).platform_.setCursor(cursor);
  }
  // -1 means the platform gave no text or has no clipboard callback; otherwise copyOut's length
  // convention applies.
  static int64_t clipboardGetText(void* e, char* buffer, size_t capacity) {
    auto& p = of(e).platform_;
    std::optional<std::string> text = p.clipboardText ? p.clipboardText() : std::nullopt;
    if (!text) return -1;
    return copyOut(*text, buffer, capacity);
  }
  static void clipboardSetText(void* e, const char* utf8, size_t size) {
    auto& p = of(e).platform_;
    // A null pointer is treated as empty text whatever size says.
    if (p.setClipboardText) p.setClipboardText(std::string(utf8 ? utf8 : "", utf8 ? size : 0));
  }
  // An empty folder is reported as -1, unlike assetsFolder, which copies out even an empty path.
  static int64_t appDataFolder(void* e, char* buffer, size_t capacity) {
    auto& p = of(e).platform_;
    std::string folder = p.appDataFolder ? p.appDataFolder() : std::string();
    if (folder.empty()) return -1;
    return copyOut(folder, buffer, capacity);
  }
  static int64_t assetsFolder(void* e, char* buffer, size_t capacity) {
    return copyOut(of(e).assetsFolder_, buffer, capacity);
  }
};

std::unique_ptr<Engine> Engine::create(const EngineProject& project, EngineOptions options) {
  std::string base = options.baseFolder.empty() ? programFolder() : options.baseFolder;
  std::string libraryPath = resolve(project.appLibraryPath, base);
  if (!std::filesystem::is_regular_file(libraryPath)) {
    traceEvent("app library not found: " + libraryPath);
    return nullptr;
  }
  // Never unloaded: the app may leave threads and static objects behind that outlive it.
  void* library = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!library) {
    traceEvent("cannot load app library " + libraryPath + ": " + dlerror());
    return nullptr;
  }
  void* symbol = dlsym(library, ORVELLA_APP_ENTRY_SYMBOL);
  if (!symbol) {
    traceEvent(libraryPath + " has no entry " + ORVELLA_APP_ENTRY_SYMBOL);
    dlclose(library);
    return nullptr;
  }
  auto engine = std::make_unique<Engine>(Key{});
  engine->library_ = library;
  engine->create_ = reinterpret_cast<OrvellaAppCreateFn>(symbol);
  engine->project_ = project;
  engine->assetsFolder_ = resolve(project.assetsPath, base);
  engine->messenger_ = std::make_unique<NativeMessenger>(*engine);
  // The table lives in its own allocation owned by services_, so the pointer handed to the app in
  // run() stays valid for the Engine's lifetime.
  auto services = std::make_unique<OrvellaEngineServices>();
  *services = OrvellaEngineServices{
      .abi_version = ORVELLA_APP_ABI_VERSION,
      .engine = engine.get(),
      .post_task = &Services::postTask,
      .post_delayed_task = &Services::postDelayedTask,
      .request_frame = &Services::requestFrame,
      .send_platform_message = &Services::sendPlatformMessage,
      .respond_platform_message = &Services::respondPlatformMessage,
      .set_channel_handler = &Services::setChannelHandler,
      .set_cursor = &Services::setCursor,
      .clipboard_get_text = &Services::clipboardGetText,
      .clipboard_set_text = &Services::clipboardSetText,
      .app_data_folder = &Services::appDataFolder,
      .assets_folder = &Services::assetsFolder,
  };
  engine->services_ = std::move(services);
  return engine;
}

Engine::Engine(Key) {}

Engine::~Engine() {
  // The app is destroyed first. Clearing running_ then makes late plugin replies and queued sends
  // see a stopped engine, and clear() drops tasks that would touch the messenger.
  if (running_ && app_.destroy) app_.destroy(app_.app);
  running_ = false;
  tasks_.clear();
  // Registrars go before the messenger they point to.
  registrars_.clear();
}

bool Engine::run() {
  // The entry runs at most once; a later call only reports whether the first call succeeded and
  // the app is still running.
  if (ran_) return running_;
  ran_ = true;
  OrvellaAppCallbacks callbacks{};
  // On failure running_ stays false, so every forwarding method stays inert.
  if (create_(services_.get(), project_.entrypoint.c_str(), &callbacks) != 0) {
    traceEvent("the app refused to start");
    return false;
  }
  app_ = callbacks;
  running_ = true;
  if (app_.start) {
    // The pointer array borrows project_'s strings and is valid only during start.
    std::vector<const char*> args;
    for (const auto& a : project_.entrypointArguments)
      args.push_back(a.c_str());
    app_.start(app_.app, args.data(), args.size());
  }
  return true;
}

PluginRegistrar* Engine::registrarForPlugin(std::string_view name) {
  if (!running_) {
    std::fputs("Cannot get plugin registrar on an engine that isn't running; call Run first.\n",
               stderr);
    return nullptr;
  }
  // There is one registrar per name, created on the first request and returned again afterwards;
  // each shares the messenger and the task queue.
  auto it = registrars_.find(name);
  if (it == registrars_.end()) {
    it = registrars_
             .emplace(std::string(name),
                      std::make_unique<PluginRegistrar>(std::string(name), *messenger_, tasks_))
             .first;
  }
  traceEvent(std::string("registrar ") + std::string(name));
  return it->second.get();
}

void Engine::setNextFrameCallback(std::function<void()> callback) {
  nextFrame_ = std::move(callback);
}

void Engine::reloadSystemFonts() {
  traceEvent("fonts reloaded");
  if (running_ && app_.fonts_changed) app_.fonts_changed(app_.app);
}

BinaryMessenger& Engine::messenger() {
  return *messenger_;
}

bool Engine::drawFrame(std::uint8_t* bgra, std::int32_t width, std::int32_t height,
                       std::int32_t stride, double devicePixelRatio) {
  if (!running_ || !app_.frame) return false;
  // When the app reports a frame as not drawn, this returns false and the next-frame callback
  // keeps waiting.
  if (!app_.frame(app_.app, bgra, width, height, stride, devicePixelRatio)) return false;
  if (nextFrame_) {
    // Moved out first: the callback may install the next one.
    auto callback = std::move(nextFrame_);
    // Reset explicitly because a moved-from std::function is left in an unspecified state.
    nextFrame_ = nullptr;
    traceEvent("first frame callback");
    callback();
  }
  return true;
}

void Engine::sendPointer(const OrvellaPointerEvent& event) {
  if (running_ && app_.pointer) app_.pointer(app_.app, &event);
}
void Engine::sendKey(const OrvellaKeyEvent& event) {
  if (running_ && app_.key) app_.key(app_.app, &event);
}
void Engine::sendTextInput(std::string_view utf8) {
  if (running_ && app_.text_input) app_.text_input(app_.app, utf8.data(), utf8.size());
}
void Engine::sendComposingText(std::string_view utf8) {
  if (running_ && app_.text_composing) app_.text_composing(app_.app, utf8.data(), utf8.size());
}
void Engine::sendFocus(bool focused) {
  if (running_ && app_.focus) app_.focus(app_.app, focused ? 1 : 0);
}
void Engine::sendMetrics(std::int32_t width, std::int32_t height, double devicePixelRatio) {
  if (running_ && app_.metrics) app_.metrics(app_.app, width, height, devicePixelRatio);
}
void Engine::sendBrightness(bool dark) {
  if (running_ && app_.brightness) app_.brightness(app_.app, dark ? 1 : 0);
}
void Engine::sendLocales(const std::vector<std::string>& tags) {
  if (!running_ || !app_.locales) return;
  // The pointers into tags are valid only for the duration of the call.
  std::vector<const char*> raw;
  for (const auto& t : tags)
    raw.push_back(t.c_str());
  app_.locales(app_.app, raw.data(), raw.size());
}

}  // namespace engine

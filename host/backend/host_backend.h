#pragma once

#include <functional>
#include <memory>
#include <string>

namespace engine {
class PluginRegistrar;
}

// The four backend bridge plugins over the embedded store (one shared backend), as the host
// registers them.
//
// This header is the seam between the Win32 code (built by wineg++) and the g++-built plugins:
// it carries no std::filesystem, no wchar_t. Under winelib the compiler defines _WIN32, so the
// C++ library's filesystem::path there is the Windows one while the plugins were built with the
// Linux one; a path crossing this line would be two different classes under one name.
//
// Keep one while the engine runs and destroy it before the engine (the plugins unregister from
// its messenger). Main thread only.
class HostBackend {
 public:
  // `localAppData`: the user's local app data folder as an openable UTF-8 path (under Wine the
  // prefix's folder as a Unix path), or "" when unknown. The backend folder is
  // $ORVELLA_BACKEND_DIR when set, else "<localAppData>/orvellachat-backend"; it is created here.
  // When it cannot be, the reason goes to standard error and the plugins answer every call with
  // "unavailable" (trying the same folder again each time) rather than keeping the data
  // somewhere other clients never look.
  //
  // `postToMainThread` runs a task on the main thread; the plugins' worker threads call it, so it
  // must be safe from any thread, including threads the Win32 layer did not create.
  using PostToMainThread = std::function<void(std::function<void()>)>;
  HostBackend(const std::string& localAppData, PostToMainThread postToMainThread);
  ~HostBackend();
  HostBackend(const HostBackend&) = delete;
  HostBackend& operator=(const HostBackend&) = delete;

  // Each takes the registrar of its plugin's registration name; nullptr registers nothing.
  void registerDocuments(engine::PluginRegistrar* registrar);
  void registerAuth(engine::PluginRegistrar* registrar);
  void registerCore(engine::PluginRegistrar* registrar);
  void registerStorage(engine::PluginRegistrar* registrar);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

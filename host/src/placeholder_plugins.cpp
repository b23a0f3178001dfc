/*
 * Gives each of eight plugin registration entries a method channel whose handler replies
 * notImplemented to every call. The entries differ only in the channel name they pass to one
 * shared helper, which does the work against the registrar's messenger.
 */
#include "placeholder_plugins.h"

#include "engine/messaging/method_channel.h"
#include "engine/plugin_registrar.h"

namespace {

// The MethodChannel is a temporary that ends with this statement; only the handler installed
// through it is meant to last.
void AnswerNotImplemented(engine::PluginRegistrar* registrar, const char* channel) {
  if (registrar == nullptr) return;
  // The handler ignores the call's method name and arguments, so every method on the channel gets
  // the same notImplemented reply.
  engine::MethodChannel(registrar->messenger(), channel)
      .setMethodCallHandler(
          [](const engine::MethodCall&, engine::MethodResult result) { result.notImplemented(); });
}

}  // namespace

void DocumentsBridgePluginRegisterWithRegistrar(engine::PluginRegistrar* registrar) {
  AnswerNotImplemented(registrar, "orvella/documents");
}
void FileSelectorPluginRegisterWithRegistrar(engine::PluginRegistrar* registrar) {
  AnswerNotImplemented(registrar, "orvella/file_selector");
}
void AuthBridgePluginRegisterWithRegistrar(engine::PluginRegistrar* registrar) {
  AnswerNotImplemented(registrar, "orvella/auth");
}
void BackendCoreBridgePluginRegisterWithRegistrar(engine::PluginRegistrar* registrar) {
  AnswerNotImplemented(registrar, "orvella/backend_core");
}
void StorageBridgePluginRegisterWithRegistrar(engine::PluginRegistrar* registrar) {
  AnswerNotImplemented(registrar, "orvella/storage");
}
void GeolocationPluginRegisterWithRegistrar(engine::PluginRegistrar* registrar) {
  AnswerNotImplemented(registrar, "orvella/geolocation");
}
void SharePluginRegisterWithRegistrar(engine::PluginRegistrar* registrar) {
  AnswerNotImplemented(registrar, "orvella/share");
}
void UrlLauncherPluginRegisterWithRegistrar(engine::PluginRegistrar* registrar) {
  AnswerNotImplemented(registrar, "orvella/url_launcher");
}

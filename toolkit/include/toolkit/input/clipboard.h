// The system clipboard's plain text, through the embedder of the current binding. Main thread.
#pragma once

#include <optional>
#include <string>

#include "toolkit/async/future.h"

namespace toolkit {

struct Clipboard {
  // Replaces the clipboard's text. Completes at once; fails with a state error when there is no
  // binding to reach the platform through.
  static Future<void> setText(std::string text);
  // The clipboard's text; empty when it holds none. Fails as setText does.
  static Future<std::string> getText();
  // Synchronous forms for the editing code; nullopt / false without a binding or clipboard hook.
  static std::optional<std::string> readNow();
  static bool writeNow(const std::string& text);
};

}  // namespace toolkit

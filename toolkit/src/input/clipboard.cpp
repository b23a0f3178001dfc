/*
 * Clipboard access through the text callbacks of the embedder held by WidgetsBinding. readNow and
 * writeNow are synchronous: they return nothing or false when there is no binding or no callback.
 * setText and getText wrap them in futures that are already complete, failing with a state error
 * in the same cases.
 */
#include "toolkit/input/clipboard.h"

#include "toolkit/async/error.h"
#include "toolkit/widgets/binding.h"

namespace toolkit {

std::optional<std::string> Clipboard::readNow() {
  WidgetsBinding* b = WidgetsBinding::instance();
  // Either a missing binding or a missing read callback means no clipboard.
  if (!b || !b->embedder().getClipboardText) return std::nullopt;
  return b->embedder().getClipboardText();
}

bool Clipboard::writeNow(const std::string& text) {
  WidgetsBinding* b = WidgetsBinding::instance();
  if (!b || !b->embedder().setClipboardText) return false;
  b->embedder().setClipboardText(text);
  return true;
}

Future<void> Clipboard::setText(std::string text) {
  if (!writeNow(text)) {
    return Future<void>::error(
        makeError(ErrorKind::state, "no clipboard: the window is not set up"));
  }
  // The write is already done, so the future completes at once.
  return Future<void>::value();
}

Future<std::string> Clipboard::getText() {
  std::optional<std::string> text = readNow();
  if (!text) {
    return Future<std::string>::error(
        makeError(ErrorKind::state, "no clipboard: the window is not set up"));
  }
  return Future<std::string>::value(std::move(*text));
}

}  // namespace toolkit

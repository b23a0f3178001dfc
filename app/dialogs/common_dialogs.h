#pragma once

// The app's four alert dialogs (confirm, error, success, info), all built by one builder. None
// waits for the user: each opens its dialog and returns the handle of its route, with which the
// caller's actions close exactly that dialog (handle.remove()) and nothing beneath it. A tap
// outside closes any of them. Texts given by callers are shown as given; the defaults come from
// the string table of the context. Main thread only; throws std::logic_error when the context
// has no navigator.

#include <functional>
#include <optional>
#include <string>

#include "toolkit/painting/color.h"
#include "toolkit/shell/navigator.h"
#include "toolkit/widgets/framework/element.h"

namespace app {

enum class DialogType { success, error, confirm, info };

// The circle colours of the default icons.
inline constexpr toolkit::Color kSuccessIconColor{0xFF4CAF50};
inline constexpr toolkit::Color kErrorIconColor{0xFFF44336};
inline constexpr toolkit::Color kConfirmIconColor{0xFFFFC107};
inline constexpr toolkit::Color kInfoIconColor{0xFF2196F3};

// What the builder is told; everything may be left out.
struct DialogParts {
  toolkit::WidgetPtr icon{};  // unset: the type's white glyph in a filled circle
  std::optional<std::string> message{};
  std::function<void()> negativeAction{};     // unset: no negative button, whatever its text
  std::optional<std::string> negativeText{};  // unset: the "CANCEL" text
  std::function<void()> positiveAction{};     // unset: the positive button closes the dialog
  std::optional<std::string> positiveText{};  // unset: the "OK" text
  std::optional<std::string> title{};         // unset: the type's default title text
};

// The shared builder of the four dialogs below.
toolkit::RouteHandle _buildDialog(toolkit::BuildContext& context, DialogType type,
                                  DialogParts parts = {});

// The type's default icon: its glyph in white on a circle of its colour.
toolkit::WidgetPtr defaultDialogIcon(DialogType type);

struct ConfirmDialogOptions {
  std::function<void()> negativeAction{};
  std::optional<std::string> title{};
};
// Asks the user to confirm; the negative button (with the default text) only with an action.
toolkit::RouteHandle confirmDialog(toolkit::BuildContext& context, std::string message,
                                   std::function<void()> positiveAction,
                                   std::optional<std::string> positiveText,
                                   ConfirmDialogOptions options = {});

struct ErrorDialogOptions {
  std::function<void()> negativeAction{};
  std::function<void()> positiveAction{};
  std::optional<std::string> positiveText{};
  std::optional<std::string> title{};
};
toolkit::RouteHandle errorDialog(toolkit::BuildContext& context, std::string message,
                                 ErrorDialogOptions options = {});

// Default title and button text.
toolkit::RouteHandle successDialog(toolkit::BuildContext& context, std::string message,
                                   std::function<void()> positiveAction = {});

struct InfoDialogOptions {
  toolkit::WidgetPtr icon{};  // any circular avatar in place of the default icon
  std::function<void()> negativeAction{};
  std::optional<std::string> negativeText{};
  std::function<void()> positiveAction{};
  std::optional<std::string> positiveText{};
  std::optional<std::string> title{};
};
toolkit::RouteHandle infoDialog(toolkit::BuildContext& context, std::string message,
                                InfoDialogOptions options = {});

}  // namespace app

// Reads what the app shell holds in the running WidgetTester's tree: the navigator's routes and
// the snack-bar messenger's messages, so that a test can say "a dialog is open over the page" or
// "the error message waits behind the one on screen".
//
//   EXPECT_THAT(routesOf(tester).kinds(), ElementsAre(RouteKind::page, RouteKind::dialog));
//   EXPECT_EQ(snackBarsOf(tester).currentText(), "Saved");
//
// Both look for the outermost navigator / messenger (the application's) and throw
// std::logic_error when the tree has none. The answers are snapshots: read again after pumping.
// Main thread only.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "toolkit/shell/navigator.h"
#include "toolkit/shell/snack_bar.h"
#include "toolkit/testing/widget_tester.h"

namespace toolkit {

enum class RouteKind { page, dialog, bottomSheet, popup, other };
std::ostream& operator<<(std::ostream& out, RouteKind kind);

struct RouteEntry {
  RouteKind kind = RouteKind::other;
  std::string name;
  RoutePtr route;  // keeps the route object alive, not on the stack
};

// The stack, bottom first.
struct RouteStack {
  std::vector<RouteEntry> entries;

  size_t count() const { return entries.size(); }
  std::vector<RouteKind> kinds() const;
  std::vector<std::string> names() const;
  // The top route; throws std::logic_error on an empty stack.
  const RouteEntry& top() const;
};

// The routes of the app's navigator.
RouteStack routesOf(WidgetTester& tester);

struct SnackBarMessage {
  const SnackBar* bar = nullptr;  // owned by the messenger while it is queued or shown
  // The content's text when it is a Text or RichText; for the message on screen with other
  // content, the texts shown inside it joined by a space; otherwise empty.
  std::string text;
};

struct SnackBarQueue {
  std::optional<SnackBarMessage> current;  // the message on screen
  std::vector<SnackBarMessage> waiting;    // queued behind it, next first

  // The text on screen, empty when no message shows.
  std::string currentText() const { return current ? current->text : std::string(); }
  std::vector<std::string> waitingTexts() const;
};

// The messages of the app's snack-bar messenger.
SnackBarQueue snackBarsOf(WidgetTester& tester);

}  // namespace toolkit

/*
 * Reads the application's navigator route stack and snack bar queue out of a tester's element
 * tree, for assertions. Both readers search from the engine's root for the outermost matching
 * state, then copy what they need into plain structs. A snack bar's text comes from its Text or
 * RichText content or, for the bar being shown, from the texts beneath it on screen. Each reader
 * throws std::logic_error when its state is absent.
 */
#include "toolkit/testing/shell_readers.h"

#include <stdexcept>

#include "toolkit/driving/text_of.h"
#include "toolkit/controls/icons.h"
#include "toolkit/shell/icon_glyph.h"
#include "toolkit/widgets/widgets/text.h"

namespace toolkit {

namespace {

// The outermost state of type S in pre-order: the application's own, not one nested in a route.
template <class S>
S* outermost(Element* root) {
  // Stops at the first match down each branch, so a matching state nested inside another is never
  // returned.
  if (!root) return nullptr;
  if (auto* s = dynamic_cast<S*>(root->state())) return s;
  S* found = nullptr;
  root->visitChildren([&](Element& child) {
    if (!found) found = outermost<S>(&child);
  });
  return found;
}

Element* rootOf(WidgetTester& tester) {
  return tester.engine().rootElement();
}

// The casts are tried in this order and the first that succeeds decides, so a route type matching
// more than one is given the earlier kind.
RouteKind kindOf(const Route& route) {
  if (dynamic_cast<const PageRoute*>(&route)) return RouteKind::page;
  if (dynamic_cast<const DialogRoute*>(&route)) return RouteKind::dialog;
  if (dynamic_cast<const ModalBottomSheetRoute*>(&route)) return RouteKind::bottomSheet;
  if (dynamic_cast<const PopupRoute*>(&route)) return RouteKind::popup;
  return RouteKind::other;
}

// Returns before visiting children, so nothing inside an icon is collected either. Texts are
// joined in tree order with single spaces, and empty ones are skipped.
void collectTexts(Element& e, std::string& out) {
  // An icon is drawn as a glyph of the icon font, which is no text a reader sees.
  if (dynamic_cast<const Icon*>(&e.widget()) || dynamic_cast<const IconGlyph*>(&e.widget())) return;
  if (auto t = textOf(e); t && !t->empty()) {
    if (!out.empty()) out += ' ';
    out += *t;
  }
  e.visitChildren([&](Element& child) { collectTexts(child, out); });
}

// Matches by widget address, not by type or value, so only the element built from that very widget
// object is found.
Element* elementOf(Element& root, const Widget* widget) {
  if (&root.widget() == widget) return &root;
  Element* found = nullptr;
  root.visitChildren([&](Element& child) {
    if (!found) found = elementOf(child, widget);
  });
  return found;
}

// RichText runs are joined with no separator; any other kind of content yields an empty string.
std::string contentText(const SnackBar& bar) {
  const Widget* content = bar.props.content.get();
  if (auto* text = dynamic_cast<const Text*>(content)) return text->plainText();
  if (auto* rich = dynamic_cast<const RichText*>(content)) {
    std::string all;
    for (const auto& run : rich->props.runs)
      all += run.text;
    return all;
  }
  return {};
}

}  // namespace

std::ostream& operator<<(std::ostream& out, RouteKind kind) {
  switch (kind) {
    case RouteKind::page:
      return out << "page";
    case RouteKind::dialog:
      return out << "dialog";
    case RouteKind::bottomSheet:
      return out << "bottom sheet";
    case RouteKind::popup:
      return out << "popup";
    case RouteKind::other:
      break;
  }
  return out << "other route";
}

std::vector<RouteKind> RouteStack::kinds() const {
  std::vector<RouteKind> out;
  for (const RouteEntry& e : entries)
    out.push_back(e.kind);
  return out;
}

std::vector<std::string> RouteStack::names() const {
  std::vector<std::string> out;
  for (const RouteEntry& e : entries)
    out.push_back(e.name);
  return out;
}

const RouteEntry& RouteStack::top() const {
  if (entries.empty()) throw std::logic_error("the navigator has no routes");
  return entries.back();
}

// Entries keep the navigator's own order, and top() takes the last one.
RouteStack routesOf(WidgetTester& tester) {
  NavigatorState* nav = outermost<NavigatorState>(rootOf(tester));
  if (!nav) throw std::logic_error("routesOf: no Navigator in the tree");
  RouteStack stack;
  for (const RoutePtr& r : nav->routes())
    stack.entries.push_back({kindOf(*r), r->name(), r});
  return stack;
}

std::vector<std::string> SnackBarQueue::waitingTexts() const {
  std::vector<std::string> out;
  for (const SnackBarMessage& m : waiting)
    out.push_back(m.text);
  return out;
}

SnackBarQueue snackBarsOf(WidgetTester& tester) {
  Element* root = rootOf(tester);
  SnackBarMessengerState* messenger = outermost<SnackBarMessengerState>(root);
  if (!messenger) throw std::logic_error("snackBarsOf: no SnackBarMessenger in the tree");
  SnackBarQueue queue;
  if (const SnackBar* bar = messenger->current()) {
    SnackBarMessage m{bar, contentText(*bar)};
    // Content of another kind is read from the screen, where the message is built.
    if (m.text.empty()) {
      if (Element* shown = elementOf(*root, bar)) collectTexts(*shown, m.text);
    }
    queue.current = std::move(m);
  }
  // Waiting bars get only contentText, so a waiting bar with other content keeps an empty text.
  for (const SnackBarPtr& bar : messenger->waiting())
    queue.waiting.push_back({bar.get(), contentText(*bar)});
  return queue;
}

}  // namespace toolkit

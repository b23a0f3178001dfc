// Finders: lazy descriptions of elements to look up in a running element tree.
//
//   EXPECT_THAT(find::text("OK"), findsOneWidget());
//   tester.tap(find::byKey(valueKey("send")));
//
// A finder is evaluated anew each time it is asked (count, single, rect, ...), against the
// element tree of the innermost FinderRootScope of this thread (a WidgetTester, or the test
// driver of a running program); asking with no scope alive throws std::logic_error. Main
// thread only.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "toolkit/controls/icons.h"
#include "toolkit/painting/geometry.h"
#include "toolkit/widgets/framework/element.h"
#include "toolkit/widgets/framework/key.h"
#include "toolkit/widgets/framework/state.h"

namespace toolkit {

class RenderBox;

class Finder {
 public:
  // Collects the matches, in tree pre-order, below (and including) the root.
  using Evaluate = std::function<std::vector<Element*>(Element& root)>;

  Finder(std::string description, Evaluate evaluate);
  // Matches every element whose widget satisfies the predicate.
  static Finder where(std::string description, std::function<bool(const Element&)> predicate);

  const std::string& description() const { return description_; }

  // The matches in the given tree (null root: nothing).
  std::vector<Element*> evaluate(Element* root) const;
  // The matches in the current tester's tree.
  std::vector<Element*> evaluate() const;
  int count() const { return int(evaluate().size()); }
  bool exists() const { return count() > 0; }

  // The one match; throws std::logic_error naming the finder and the count when there are zero
  // or several.
  Element& single() const;
  // The i-th match (also negative from the end: -1 is the last); throws std::out_of_range.
  Finder at(int index) const;
  Finder first() const { return at(0); }
  Finder last() const { return at(-1); }

  // The single match's widget as W; throws std::logic_error when it is of another type.
  template <class W>
  const W& widget() const {
    const Widget& w = single().widget();
    if (auto* typed = dynamic_cast<const W*>(&w)) return *typed;
    throw std::logic_error(description_ + " is a " + w.typeName() + ", not the type asked for");
  }
  // The state of the single match (a stateful element) as S; throws std::logic_error otherwise.
  template <class S>
  S& state() const {
    if (auto* typed = dynamic_cast<S*>(single().state())) return *typed;
    throw std::logic_error(description_ + " has no state of the type asked for");
  }

  // The nearest render box of the single match, laid out; throws std::logic_error when it has
  // none (e.g. not laid out yet).
  RenderBox& renderBox() const;
  // Its rectangle in window (logical) coordinates.
  Rect rect() const;
  Offset center() const { return rect().center(); }

 private:
  std::string description_;
  Evaluate evaluate_;
};

// Lets failure messages name the finder instead of dumping its bytes.
void PrintTo(const Finder& finder, std::ostream* out);

// Supplies the root the finders of this thread evaluate against (WidgetTester is one).
class FinderRootScope {
 public:
  explicit FinderRootScope(std::function<Element*()> root);
  ~FinderRootScope();
  FinderRootScope(const FinderRootScope&) = delete;
  FinderRootScope& operator=(const FinderRootScope&) = delete;
  // The innermost scope's root; throws std::logic_error when there is no scope.
  static Element* currentRoot();

 private:
  std::function<Element*()> root_;
  FinderRootScope* previous_;
};

namespace finder_detail {
// A readable type name ("toolkit::Text") for descriptions.
std::string demangle(const std::type_info& type);
}  // namespace finder_detail

namespace find {

// Widgets whose key equals `key` (value keys by value, others by identity).
Finder byKey(const KeyPtr& key);
// Widgets whose type is named `typeName` ("Text", "app::ChatScreen"; Widget::typeName()).
Finder byTypeName(std::string typeName);
// Widgets of exactly type W.
template <class W>
Finder byType() {
  return Finder::where("type " + finder_detail::demangle(typeid(W)),
                       [](const Element& e) { return typeid(e.widget()) == typeid(W); });
}
// The element holding exactly this widget object.
Finder byWidget(const WidgetPtr& widget);
// Widgets satisfying a predicate.
Finder byWidgetPredicate(std::string description, std::function<bool(const Widget&)> predicate);
// Elements satisfying a predicate.
Finder byElementPredicate(std::string description, std::function<bool(const Element&)> predicate);

// Text and rich-text widgets showing exactly `text`.
Finder text(std::string text);
// Text and rich-text widgets whose text contains `part`.
Finder textContaining(std::string part);

// Icons showing `icon`: the controls' Icon widgets and the glyphs the shell draws itself (the
// app bar's back arrow).
Finder byIcon(IconData icon);

struct Relation {
  Finder of;        // the reference elements
  Finder matching;  // what is looked for
};
// Matches of `matching` that lie below some match of `of` (not the match itself).
Finder descendant(Relation r);
// Matches of `matching` that lie above some match of `of` (not the match itself).
Finder ancestor(Relation r);

}  // namespace find

}  // namespace toolkit

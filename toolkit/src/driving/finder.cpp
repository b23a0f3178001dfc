/*
 * Finders pair a description with a function that maps a root element to its matching elements.
 * `where` makes one from a predicate, tested in pre-order over the whole subtree with the root
 * included, and `at`, `descendant` and `ancestor` wrap other finders. Evaluating with no explicit
 * root asks the innermost FinderRootScope on the current thread. The scopes form a thread-local
 * stack linked through `previous_`, so they must be destroyed in the reverse of their creation
 * order.
 */
#include "toolkit/testing/finder.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <sstream>

#include "toolkit/driving/text_of.h"
#include "toolkit/shell/icon_glyph.h"
#include "toolkit/widgets/rendering/box.h"

namespace toolkit {

namespace {

thread_local FinderRootScope* currentScope = nullptr;

// Pre-order, with the parent before its children, so matches follow tree order.
void collect(Element& e, const std::function<bool(const Element&)>& predicate,
             std::vector<Element*>& out) {
  if (predicate(e)) out.push_back(&e);
  e.visitChildren([&](Element& child) { collect(child, predicate, out); });
}

// Strict: it walks the parent chain only, so an element is never its own ancestor.
bool isAncestorOf(const Element& maybeAncestor, const Element& e) {
  for (Element* p = e.parent(); p; p = p->parent()) {
    if (p == &maybeAncestor) return true;
  }
  return false;
}

}  // namespace

namespace finder_detail {
// __cxa_demangle returns memory from malloc, hence the deleter std::free. When demangling fails,
// the raw mangled name is returned.
std::string demangle(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}
}  // namespace finder_detail

Finder::Finder(std::string description, Evaluate evaluate)
    : description_(std::move(description)), evaluate_(std::move(evaluate)) {}

Finder Finder::where(std::string description, std::function<bool(const Element&)> predicate) {
  return Finder(std::move(description), [predicate = std::move(predicate)](Element& root) {
    std::vector<Element*> out;
    collect(root, predicate, out);
    return out;
  });
}

std::vector<Element*> Finder::evaluate(Element* root) const {
  if (!root) return {};
  return evaluate_(*root);
}

std::vector<Element*> Finder::evaluate() const {
  return evaluate(FinderRootScope::currentRoot());
}

// Throws for zero matches as well as for several.
Element& Finder::single() const {
  auto found = evaluate();
  if (found.size() != 1) {
    throw std::logic_error("expected exactly one match for " + description_ + ", found " +
                           std::to_string(found.size()));
  }
  return *found.front();
}

// For example, with three matches an index of -1 gives i = 2 (the last), while 3 or -4 gives an
// empty result rather than an error.
Finder Finder::at(int index) const {
  std::string description = description_ + " [" + std::to_string(index) + "]";
  return Finder(std::move(description), [inner = *this, index](Element& root) {
    auto found = inner.evaluate(&root);
    const int n = int(found.size());
    const int i = index < 0 ? n + index : index;
    if (i < 0 || i >= n) return std::vector<Element*>{};
    return std::vector<Element*>{found[size_t(i)]};
  });
}

// A box that exists but has no size yet (not laid out) also throws.
RenderBox& Finder::renderBox() const {
  Element& e = single();
  RenderBox* box = e.findRenderObject();
  if (!box || !box->hasSize()) {
    throw std::logic_error(description_ + " has no laid-out box (pump a frame first?)");
  }
  return *box;
}

Rect Finder::rect() const {
  return renderBox().globalRect();
}

void PrintTo(const Finder& finder, std::ostream* out) {
  *out << finder.description();
}

FinderRootScope::FinderRootScope(std::function<Element*()> root)
    : root_(std::move(root)), previous_(currentScope) {
  currentScope = this;
}

FinderRootScope::~FinderRootScope() {
  currentScope = previous_;
}

// Throws rather than return null when no scope exists on this thread.
Element* FinderRootScope::currentRoot() {
  if (!currentScope) {
    throw std::logic_error(
        "a finder was evaluated with no WidgetTester or driver alive on this thread");
  }
  return currentScope->root_();
}

namespace find {

// A null key matches nothing, not even elements without a key.
Finder byKey(const KeyPtr& key) {
  std::string description = "key " + (key ? key->describe() : std::string("(none)"));
  return Finder::where(std::move(description),
                       [key](const Element& e) { return key && keysEqual(e.widget().key(), key); });
}

Finder byTypeName(std::string typeName) {
  std::string description = "type " + typeName;
  return Finder::where(std::move(description), [typeName = std::move(typeName)](const Element& e) {
    return e.widget().typeName() == typeName;
  });
}

// Compares widget identity, not contents, so an equal but separate widget does not match.
Finder byWidget(const WidgetPtr& widget) {
  return Finder::where("widget " + (widget ? widget->typeName() : std::string("(null)")),
                       [widget](const Element& e) { return &e.widget() == widget.get(); });
}

Finder byWidgetPredicate(std::string description, std::function<bool(const Widget&)> predicate) {
  return Finder::where(
      std::move(description),
      [predicate = std::move(predicate)](const Element& e) { return predicate(e.widget()); });
}

Finder byElementPredicate(std::string description, std::function<bool(const Element&)> predicate) {
  return Finder::where(std::move(description), std::move(predicate));
}

// An Icon matches on the whole IconData, while an IconGlyph matches on its codepoint alone.
Finder byIcon(IconData icon) {
  std::ostringstream description;
  description << "icon U+" << std::hex << std::uppercase << uint32_t(icon.codepoint);
  return Finder::where(description.str(), [icon](const Element& e) {
    if (auto* i = dynamic_cast<const Icon*>(&e.widget())) return i->props.icon == icon;
    if (auto* g = dynamic_cast<const IconGlyph*>(&e.widget()))
      return g->props.codepoint == icon.codepoint;
    return false;
  });
}

Finder text(std::string text) {
  std::string description = "text \"" + text + "\"";
  return Finder::where(std::move(description), [text = std::move(text)](const Element& e) {
    std::optional<std::string> shown = textOf(e);
    return shown && *shown == text;
  });
}

// An empty `part` matches every element that shows any text.
Finder textContaining(std::string part) {
  std::string description = "text containing \"" + part + "\"";
  return Finder::where(std::move(description), [part = std::move(part)](const Element& e) {
    std::optional<std::string> shown = textOf(e);
    return shown && shown->find(part) != std::string::npos;
  });
}

Finder descendant(Relation r) {
  std::string description = r.matching.description() + " below " + r.of.description();
  return Finder(std::move(description), [r = std::move(r)](Element& root) {
    auto anchors = r.of.evaluate(&root);
    std::vector<Element*> out;
    // Pre-order collection of each anchor's subtree; an element below two anchors counts once.
    std::set<Element*> seen;
    for (Element* anchor : anchors) {
      for (Element* m : r.matching.evaluate(anchor)) {
        if (m != anchor && seen.insert(m).second) out.push_back(m);
      }
    }
    return out;
  });
}

// Candidates are searched from the root, and each is kept once if it lies above any anchor, in the
// candidates' own order.
Finder ancestor(Relation r) {
  std::string description = r.matching.description() + " above " + r.of.description();
  return Finder(std::move(description), [r = std::move(r)](Element& root) {
    auto anchors = r.of.evaluate(&root);
    std::vector<Element*> out;
    for (Element* m : r.matching.evaluate(&root)) {
      for (Element* anchor : anchors) {
        if (isAncestorOf(*m, *anchor)) {
          out.push_back(m);
          break;
        }
      }
    }
    return out;
  });
}

}  // namespace find

}  // namespace toolkit

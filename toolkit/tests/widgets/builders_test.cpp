// Builders and scope widgets: layout-time building, inherited text style, visibility keeping
// state.
#include <gtest/gtest.h>

#include "harness.h"

namespace toolkit {
namespace {

using testing_support::box;
using testing_support::Harness;

// Each time the LayoutBuilder's builder runs, it appends the constraint's maxWidth here. The last
// check expects exactly two entries, so the builder may run only once per distinct constraint.
TEST(toolkit_widgets_builders, LayoutBuilderBuildsFromConstraintsAndRebuildsOnChange) {
  Harness h;
  std::vector<double> widths;
  // The Align loosens the window's constraints, and the SizedBox then fixes the width. That way
  // the LayoutBuilder sees maxWidth equal to the width argument, 100 or 300.
  auto tree = [&](double width) {
    return make<Align>(
        {.alignment = Alignment::topLeft(),
         .child = make<SizedBox>(
             {.width = width,
              .height = 50,
              .child = make<LayoutBuilder>({.builder = [&](BuildContext&, const BoxConstraints& c) {
                // Recording happens before the branch, so every call leaves an entry, whichever
                // box it returns.
                widths.push_back(c.maxWidth);
                // Narrow: one column; wide: a row.
                if (c.maxWidth < 200) return box(10, 10, valueKey("narrow"));
                return box(10, 10, valueKey("wide"));
              }})})});
  };
  h.pump(tree(100));
  EXPECT_NE(h.findByKey(valueKey("narrow")), nullptr);
  h.pump(tree(300));
  EXPECT_NE(h.findByKey(valueKey("wide")), nullptr);
  // The narrow box must be gone once the wider constraint picks the other branch, not kept next to
  // the new one.
  EXPECT_EQ(h.findByKey(valueKey("narrow")), nullptr);
  h.pump();  // nothing changed: no rebuild
  // There is one entry per pump that changed the constraint. The third pump added none.
  EXPECT_EQ(widths, (std::vector<double>{100, 300}));
}

TEST(toolkit_widgets_builders, TextInheritsDefaultStyleAndOverridesFields) {
  Harness h;
  // This is the inherited style: font size 20 and red. The Text below overrides only the weight.
  const TextStyle base{.families = {},
                       .fontSize = 20,
                       .weight = FontWeight::normal,
                       .italic = false,
                       .color = colors::red,
                       .underline = false,
                       .lineThrough = false,
                       .decorationColor = {},
                       .letterSpacing = 0,
                       .height = 0};
  // The Column sits between the scope and the Text, to show that the style and maxLines pass
  // through widgets that are not text.
  h.pump(make<DefaultTextStyle>(
      {.style = base,
       .maxLines = 1,
       .child = make<Column>(
           {.children = {make<Text>(
                {.key = valueKey("a"), .data = "a", .style = {.weight = FontWeight::bold}})}})}));
  // The Text is expected to build a RichText. This finds the first element whose widget is exactly
  // a RichText and reads its first run's merged style.
  auto* rich = dynamic_cast<const RichText*>(
      &h.findAll([](Element& e) { return typeid(e.widget()) == typeid(RichText); })
           .front()
           ->widget());
  ASSERT_NE(rich, nullptr);
  const TextStyle& s = rich->props.runs.front().style;
  // Font size and colour come from the scope, weight from the Text's own style, and maxLines from
  // the scope.
  EXPECT_EQ(s.fontSize, 20);
  EXPECT_EQ(s.color, colors::red);
  EXPECT_EQ(s.weight, FontWeight::bold);
  EXPECT_EQ(rich->props.maxLines, 1);
}

// A minimal stateful widget. Its state holds a plain integer, so the test can tell a kept state
// (7) from a freshly created one (0).
class Counter final : public StatefulWidget {
 public:
  explicit Counter(KeyPtr key) : StatefulWidget(std::move(key)) {}
  std::unique_ptr<StateBase> createState() const override;
};
class CounterState final : public State<Counter> {
 public:
  // Starts at 0 in every new state, so a state created after showing the child again reads 0.
  int value = 0;
  WidgetPtr build(BuildContext&) override { return box(20, 20); }
};
std::unique_ptr<StateBase> Counter::createState() const {
  return std::make_unique<CounterState>();
}

TEST(toolkit_widgets_builders, VisibilityKeepsStateOnlyWhenAsked) {
  struct Case {
    bool maintainState;
    bool keeps;
  };
  // When maintainState is false, the state is dropped while the child is hidden and reads 0
  // afterwards. When it is true, the state keeps the 7.
  for (const Case c : {Case{false, false}, Case{true, true}}) {
    Harness h;
    GlobalKey<CounterState> key;
    auto tree = [&](bool visible) {
      return make<Center>({.child = make<Visibility>({.visible = visible,
                                                      .maintainState = c.maintainState,
                                                      .child = make<Counter>(key)})});
    };
    h.pump(tree(true));
    // Sets a marker on the state that is live while the child is visible.
    key.currentState()->value = 7;
    h.pump(tree(false));
    if (c.maintainState) {
      // Kept, but takes no space and is not hit.
      ASSERT_NE(key.currentState(), nullptr);
      // In the default 400x300 window, (200, 150) is the centre, where the Center would place the
      // 20x20 box if it were shown.
      EXPECT_TRUE(h.binding().hitTest({200, 150}).path().size() <= 3);
    }
    h.pump(tree(true));
    // Labels any failure below with the case being run.
    SCOPED_TRACE(c.maintainState);
    EXPECT_EQ(key.currentState()->value, c.keeps ? 7 : 0);
  }
}

}  // namespace
}  // namespace toolkit

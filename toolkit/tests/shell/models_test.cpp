// Observable models: listener bookkeeping and which widgets rebuild on a notification.
#include <gtest/gtest.h>

#include "shell_fixture.h"
#include "toolkit/shell/change_notifier.h"

namespace toolkit {
namespace {

using namespace shell_test;

struct Model final : ChangeNotifier {
  void notify() { notifyListeners(); }
};

// While notifying, the first listener removes the second before its turn, so "second" never runs.
// It also adds "late", which only joins from the next round. After the first is removed as well,
// the second round calls only "late".
TEST(ChangeNotifierTest, ListenersChangingTheListDuringANotification) {
  Model m;
  std::vector<std::string> calls;
  ChangeNotifier::ListenerId second = 0;
  const auto first = m.addListener([&] {
    calls.push_back("first");
    m.removeListener(second);                         // removed before its turn: not called
    m.addListener([&] { calls.push_back("late"); });  // waits for the next round
  });
  second = m.addListener([&] { calls.push_back("second"); });
  m.notify();
  EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
  m.removeListener(first);
  calls.clear();
  m.notify();
  EXPECT_EQ(calls, (std::vector<std::string>{"late"}));
}

TEST(ChangeNotifierTest, AThrowingListenerDoesNotStopTheOthers) {
  Model m;
  int after = 0;
  m.addListener([] { throw std::runtime_error("listener failed"); });
  m.addListener([&] { ++after; });
  // The later listener still runs (after is 1), and the exception still reaches the caller of
  // notify.
  EXPECT_THROW(m.notify(), std::runtime_error);
  EXPECT_EQ(after, 1);
}

int outerBuilds = 0;
class Outer final : public StatelessWidget {
 public:
  WidgetPtr build(BuildContext&) const override {
    ++outerBuilds;
    return make<ModelBuilder<Model>>(
        {.builder = [n = std::make_shared<int>(0)](BuildContext&, Model&) {
          return label("built " + std::to_string(++*n));
        }});
  }
};

TEST(ModelScopeTest, OnlyDependentsRebuildAndTheScopeStopsListeningWhenGone) {
  outerBuilds = 0;
  auto model = std::make_shared<Model>();
  WidgetTester tester;
  tester.pumpWidget(make<ModelScope<Model>>({.model = model, .child = make<Outer>()}));
  EXPECT_THAT(find::text("built 1"), findsOneWidget());
  model->notify();
  tester.pump();
  EXPECT_THAT(find::text("built 2"), findsOneWidget());
  // Only the ModelBuilder rebuilt on the notification; Outer's build count stays at 1.
  EXPECT_EQ(outerBuilds, 1);

  // Replacing the tree disposes the scope, which must drop its listener from the model.
  tester.pumpWidget(label("gone"));
  EXPECT_FALSE(model->hasListeners());
  model->notify();  // must not touch the disposed scope
  tester.pump();
}

TEST(ModelScopeTest, LookupWithoutAScopeThrows) {
  WidgetTester tester;
  // A ModelBuilder with no ModelScope above it fails while building. The error is collected by the
  // tester and names ModelScope.
  tester.pumpWidget(
      make<ModelBuilder<Model>>({.builder = [](BuildContext&, Model&) { return label("never"); }}));
  auto errors = tester.takeErrors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].description.find("ModelScope"), std::string::npos);
}

}  // namespace
}  // namespace toolkit

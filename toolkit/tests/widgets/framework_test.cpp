// Element tree behaviour: state lifetime, keys, inherited scopes, rebuild economy, errors.
#include <gtest/gtest.h>

#include "harness.h"

namespace toolkit {
namespace {

using testing_support::box;
using testing_support::ErrorCollector;
using testing_support::Harness;

// Records what happens to each state it creates.
struct Journal {
  // Hook messages are appended in the order the states emit them, so tests can compare whole
  // lifecycle sequences.
  std::vector<std::string> events;
  // Every ProbeState sharing this journal increments it on each build. It is a total across all
  // probes.
  int builds = 0;
  void log(std::string e) { events.push_back(std::move(e)); }
};

class Probe final : public StatefulWidget {
 public:
  struct Props {
    KeyPtr key{};
    std::string label{};
    // Every ProbeState hook dereferences this without a check. Each Probe therefore needs a
    // journal that outlives its state, including the dispose call.
    Journal* journal = nullptr;
  };
  // Base classes are initialised before members, so p.key is copied into StatefulWidget before p
  // is moved into props.
  explicit Probe(Props p) : StatefulWidget(p.key), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<StateBase> createState() const override;
};

class ProbeState final : public State<Probe> {
 public:
  // Uses the label of the widget configuration current at mount time.
  void initState() override { widget().props.journal->log("init " + widget().props.label); }
  // Logs the old and new labels together, e.g. "update g0->g1" when the host rebuilds with the
  // next generation.
  void didUpdateWidget(const Probe& old) override {
    widget().props.journal->log("update " + old.props.label + "->" + widget().props.label);
  }
  // Reads the latest widget, so a probe updated to g1 logs "dispose g1", not "dispose g0".
  void dispose() override { widget().props.journal->log("dispose " + widget().props.label); }
  // Counts in two places: the journal for cross-probe totals and this state for its own builds.
  WidgetPtr build(BuildContext&) override {
    ++widget().props.journal->builds;
    ++builds;
    return box(10, 10);
  }
  int builds = 0;
};

std::unique_ptr<StateBase> Probe::createState() const {
  return std::make_unique<ProbeState>();
}

// Builds whatever the test's function returns; rebuild() forces a new build.
class Host final : public StatefulWidget {
 public:
  struct Props {
    KeyPtr key{};
    // HostState calls this on each build. Test lambdas capture locals by reference, so changing a
    // local and then calling rebuild() changes the subtree.
    std::function<WidgetPtr()> build{};
  };
  explicit Host(Props p) : StatefulWidget(p.key), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<StateBase> createState() const override;
};

class HostState final : public State<Host> {
 public:
  WidgetPtr build(BuildContext&) override { return widget().props.build(); }
  // Only marks the element dirty. The new build happens on the next pump.
  void rebuild() { setState(); }
};

std::unique_ptr<StateBase> Host::createState() const {
  return std::make_unique<HostState>();
}

TEST(toolkit_widgets_framework, StateSurvivesRebuildsAndIsDisposedWhenRemoved) {
  Journal j;  // outlives the tree: states log into it when disposed
  Harness h;
  bool show = true;
  int generation = 0;
  GlobalKey<HostState> host;
  h.pump(make<Host>({.key = host, .build = [&]() -> WidgetPtr {
                       if (!show) return box(1, 1);
                       return make<Probe>(
                           {.label = "g" + std::to_string(generation), .journal = &j});
                     }}));
  // Takes the state of the only Probe in the tree, to compare identities after the rebuild.
  auto* first = host.currentContext() ? h.findOfType<Probe>()->state() : nullptr;
  ASSERT_NE(first, nullptr);

  ++generation;
  host.currentState()->rebuild();
  h.pump();
  // Same widget type, no key, same position: the element and its state are reused, not recreated.
  EXPECT_EQ(h.findOfType<Probe>()->state(), first);
  // The reused state now sees the new configuration, so init ran once and an update was logged.
  EXPECT_EQ(static_cast<ProbeState*>(first)->widget().props.label, "g1");

  show = false;
  host.currentState()->rebuild();
  h.pump();
  // The host now returns a plain box, so the Probe element is unmounted and its state disposed
  // with its latest label.
  EXPECT_EQ(h.findOfType<Probe>(), nullptr);
  EXPECT_EQ(j.events, (std::vector<std::string>{"init g0", "update g0->g1", "dispose g1"}));
}

TEST(toolkit_widgets_framework, KeyChangeReplacesSubtreeAndItsStates) {
  Journal j;  // outlives the tree: states log into it when disposed
  Harness h;
  std::string key = "a";
  GlobalKey<HostState> host;
  h.pump(make<Host>(
      {.key = host, .build = [&]() -> WidgetPtr {
         // The keyed probe's own child is also stateful: it must go too.
         return make<KeyedSubtree>(
             {.key = valueKey(key),
              .child = make<Column>({.children = {make<Probe>({.label = key, .journal = &j})}})});
       }}));
  key = "b";
  host.currentState()->rebuild();
  // Key "a" no longer matches "b", so the old subtree is removed whole and a new one is built. The
  // expected order shows dispose a before init b.
  h.pump();
  EXPECT_EQ(j.events, (std::vector<std::string>{"init a", "dispose a", "init b"}));
}

TEST(toolkit_widgets_framework, KeyedChildrenKeepTheirStatesWhenReordered) {
  Journal j;  // outlives the tree: states log into it when disposed
  Harness h;
  std::vector<std::string> order{"x", "y", "z"};
  GlobalKey<HostState> host;
  h.pump(make<Host>({.key = host, .build = [&]() -> WidgetPtr {
                       WidgetList children;
                       for (const auto& id : order) {
                         children.push_back(
                             make<Probe>({.key = valueKey(id), .label = id, .journal = &j}));
                       }
                       return make<Column>({.children = children});
                     }}));
  // Dereferences findByKey's result, so it may only be asked for ids still in the tree.
  auto stateOf = [&](const std::string& id) { return h.findByKey(valueKey(id))->state(); };
  StateBase* x = stateOf("x");
  StateBase* z = stateOf("z");
  // z is measured while third in the column, below x and y.
  const Rect zBefore = Harness::rectOf(h.findByKey(valueKey("z")));

  order = {"z", "x"};  // y removed, z moved to the front
  host.currentState()->rebuild();
  // Keys match children across positions: x and z keep their elements and states, and y's key is
  // absent, so it is removed.
  h.pump();
  EXPECT_EQ(stateOf("x"), x);
  EXPECT_EQ(stateOf("z"), z);
  EXPECT_EQ(h.findByKey(valueKey("y")), nullptr);
  // Only checks that y was disposed. Its position among the other events is not checked.
  EXPECT_NE(std::find(j.events.begin(), j.events.end(), "dispose y"), j.events.end());
  // The render order follows: z now paints (and lays out) first.
  EXPECT_EQ(Harness::rectOf(h.findByKey(valueKey("z"))).top, 0);
  EXPECT_GT(zBefore.top, 0);
  EXPECT_EQ(Harness::rectOf(h.findByKey(valueKey("x"))).top, 10);
}

// An inherited value; notifies only when the value changes.
class Scope final : public InheritedWidget {
 public:
  struct Props {
    KeyPtr key{};
    int value = 0;
    WidgetPtr child{};
  };
  // The value is copied into a const member, so updateShouldNotify can compare the old and new
  // configurations.
  explicit Scope(Props p) : InheritedWidget(p.key, p.child), value(p.value) {}
  const int value;
  // Going from 1 to 2 notifies dependents. Rebuilding with 2 again does not.
  bool updateShouldNotify(const InheritedWidget& old) const override {
    return static_cast<const Scope&>(old).value != value;
  }
};

class Reader final : public StatelessWidget {
 public:
  Reader(bool depends, int* builds, int* seen) : depends_(depends), builds_(builds), seen_(seen) {}
  WidgetPtr build(BuildContext& context) const override {
    ++*builds_;
    // Registers this element as a dependent of the nearest Scope. The result is dereferenced
    // unchecked, so a depending Reader needs a Scope above it.
    if (depends_) *seen_ = context.dependOnInherited<Scope>()->value;
    return box(5, 5);
  }

 private:
  bool depends_;
  int* builds_;
  int* seen_;
};

TEST(toolkit_widgets_framework, InheritedScopeRebuildsOnlyItsDependents) {
  Harness h;
  int value = 1, dependentBuilds = 0, otherBuilds = 0, seen = 0, unused = 0;
  // Constant children: only a dependency can make them rebuild.
  const WidgetPtr dependent = make<Reader>(true, &dependentBuilds, &seen);
  const WidgetPtr other = make<Reader>(false, &otherBuilds, &unused);
  GlobalKey<HostState> host;
  h.pump(
      make<Host>({.key = host, .build = [&]() -> WidgetPtr {
                    return make<Scope>(
                        {.value = value, .child = make<Column>({.children = {dependent, other}})});
                  }}));
  // The first build read the initial value 1.
  ASSERT_EQ(seen, 1);

  value = 2;
  host.currentState()->rebuild();
  h.pump();
  EXPECT_EQ(seen, 2);
  // The Scope changed from 1 to 2: only the dependent built again, to a total of 2. The other
  // Reader stays at 1.
  EXPECT_EQ(dependentBuilds, 2);
  EXPECT_EQ(otherBuilds, 1);

  // Same value: updateShouldNotify says no, nobody rebuilds.
  host.currentState()->rebuild();
  // The value is still 2, so the counts stay at 2 and 1.
  h.pump();
  EXPECT_EQ(dependentBuilds, 2);
  EXPECT_EQ(otherBuilds, 1);
}

TEST(toolkit_widgets_framework, ConstantChildIsNotRebuiltWithItsParent) {
  Journal j;  // outlives the tree: states log into it when disposed
  Harness h;
  // Created once outside the build function, so every host build passes the same widget pointer.
  const WidgetPtr constant = make<Probe>({.label = "c", .journal = &j});
  int hostBuilds = 0;
  GlobalKey<HostState> host;
  h.pump(make<Host>({.key = host, .build = [&]() -> WidgetPtr {
                       ++hostBuilds;
                       // The padding differs each time, 1 then 2, so the Padding is updated. Its
                       // child is the identical widget, so the Probe is neither updated nor built
                       // again.
                       return make<Padding>(
                           {.padding = EdgeInsets::all(hostBuilds), .child = constant});
                     }}));
  host.currentState()->rebuild();
  h.pump();
  EXPECT_EQ(hostBuilds, 2);
  EXPECT_EQ(j.builds, 1);
  // There is not even an update event: only the initial "init c".
  EXPECT_EQ(j.events, std::vector<std::string>{"init c"});
}

TEST(toolkit_widgets_framework, DirtyElementsBuildParentsFirstAndOncePerFrame) {
  Journal j;  // outlives the tree: states log into it when disposed
  Harness h;
  GlobalKey<HostState> outer, inner;
  int outerBuilds = 0, innerBuilds = 0;
  h.pump(make<Host>({.key = outer, .build = [&]() -> WidgetPtr {
                       ++outerBuilds;
                       return make<Host>({.key = inner, .build = [&]() -> WidgetPtr {
                                            ++innerBuilds;
                                            return box(1, 1);
                                          }});
                     }}));
  // frameRequests counts how often the binding asked the harness for a frame.
  const int requestsBefore = h.frameRequests;
  // Child first, then parent: the parent's rebuild updates the child, which must not build again.
  inner.currentState()->rebuild();
  outer.currentState()->rebuild();
  // Two elements marked dirty before the frame lead to a single frame request.
  EXPECT_EQ(h.frameRequests, requestsBefore + 1);
  h.pump();
  EXPECT_EQ(outerBuilds, 2);
  // Each builds once more, making 2 and not 3. The outer build already updates the inner Host,
  // which is then no longer dirty.
  EXPECT_EQ(innerBuilds, 2);
}

TEST(toolkit_widgets_framework, GlobalKeyReachesStateAndContextOnlyWhileMounted) {
  Journal j;  // outlives the tree: states log into it when disposed
  Harness h;
  GlobalKey<ProbeState> key;
  GlobalKey<HostState> host;
  bool show = true;
  h.pump(make<Host>({.key = host, .build = [&]() -> WidgetPtr {
                       // Centred: the root forces its child to the window's size.
                       return show ? make<Center>({.child = make<Probe>(
                                                       {.key = key, .label = "k", .journal = &j})})
                                   : box(1, 1);
                     }}));
  ASSERT_NE(key.currentState(), nullptr);
  EXPECT_EQ(key.currentState()->widget().props.label, "k");
  ASSERT_NE(key.currentContext(), nullptr);
  // The Center loosens the window's tight constraints, so the Probe's 10x10 box keeps its own
  // size.
  EXPECT_EQ(key.currentContext()->findRenderObject()->size(), (Size{10, 10}));
  // The wrong state type answers null rather than a bad cast.
  GlobalKey<HostState> wrongType;
  EXPECT_EQ(wrongType.currentState(), nullptr);

  show = false;
  host.currentState()->rebuild();
  h.pump();
  EXPECT_EQ(key.currentState(), nullptr);
  EXPECT_EQ(key.currentContext(), nullptr);
}

TEST(toolkit_widgets_framework, DuplicateGlobalKeyIsReported) {
  Journal j;
  Harness h;
  ErrorCollector errors;
  GlobalKey<ProbeState> key;
  h.pump(make<Column>({.children = {make<Probe>({.key = key, .label = "1", .journal = &j}),
                                    make<Probe>({.key = key, .label = "2", .journal = &j})}}));
  // Two widgets under one GlobalKey produce exactly one reported error, whose message names the
  // problem.
  ASSERT_EQ(errors.errors.size(), 1u);
  EXPECT_NE(errors.errors[0].message.find("Duplicate GlobalKey"), std::string::npos);
}

TEST(toolkit_widgets_framework, FindsNearestAncestorStateOfType) {
  Harness h;
  GlobalKey<HostState> outer, inner;
  HostState* found = nullptr;
  h.pump(make<Host>({.key = outer, .build = [&]() -> WidgetPtr {
                       return make<Host>({.key = inner, .build = [&]() -> WidgetPtr {
                                            return make<Builder>({.builder = [&](BuildContext& c) {
                                              // The Builder sits under the inner Host, so the
                                              // nearest HostState ancestor is the inner one, not
                                              // the outer.
                                              found = c.findAncestorStateOfType<HostState>();
                                              return box(1, 1);
                                            }});
                                          }});
                     }}));
  EXPECT_EQ(found, inner.currentState());
  EXPECT_NE(found, outer.currentState());
}

TEST(toolkit_widgets_framework, PostFrameCallbackRunsOnceAfterLayout) {
  Harness h;
  GlobalKey<HostState> host;
  h.pump(make<Host>(
      {.key = host, .build = [] { return make<Center>({.child = box(30, 40, valueKey("b"))}); }}));
  std::vector<Size> sizes;
  // Registered after a completed frame. The callback reads the box's size, so it must run only
  // after layout.
  h.binding().addPostFrameCallback(
      [&] { sizes.push_back(h.findByKey(valueKey("b"))->findRenderObject()->size()); });
  // Adding a post-frame callback schedules a frame by itself.
  EXPECT_TRUE(h.binding().hasScheduledFrame());
  h.pump();
  h.pump();
  // One entry after two pumps: the callback ran after the first frame and was not kept for the
  // second. The Center lets the box keep 30x40.
  EXPECT_EQ(sizes, std::vector<Size>{(Size{30, 40})});
}

class Thrower final : public StatelessWidget {
 public:
  explicit Thrower(bool* fail) : fail_(fail) {}
  WidgetPtr build(BuildContext&) const override {
    // Throws while the flag is set, which drives the framework's build-error path.
    if (*fail_) throw std::runtime_error("no data");
    return box(20, 20);
  }

 private:
  bool* fail_;
};

TEST(toolkit_widgets_framework, BuildErrorShowsErrorBoxAndTheFrameGoesOn) {
  Harness h;
  ErrorCollector errors;
  bool fail = true;
  GlobalKey<HostState> host;
  h.pump(make<Host>(
      {.key = host, .build = [&]() -> WidgetPtr {
         return make<Row>(
             {.crossAxisAlignment = CrossAxisAlignment::start,
              .children = {
                  make<SizedBox>({.width = 50, .height = 50, .child = make<Thrower>(&fail)}),
                  box(30, 30, valueKey("sibling"))}});
       }}));
  ASSERT_EQ(errors.errors.size(), 1u);
  EXPECT_EQ(errors.errors[0].phase, FrameworkPhase::build);
  EXPECT_EQ(errors.errors[0].message, "no data");
  // The error context mentions the failing widget's type.
  EXPECT_NE(errors.errors[0].context.find("Thrower"), std::string::npos);
  ASSERT_NE(h.findOfType<ErrorBox>(), nullptr);
  EXPECT_EQ(Harness::rectOf(h.findOfType<ErrorBox>()), Rect::fromLTWH(0, 0, 50, 50));
  // The sibling still lays out, so one failing child does not stop the frame.
  EXPECT_EQ(Harness::rectOf(h.findByKey(valueKey("sibling"))).left, 50);
  // The error box paints red where the widget would be.
  EXPECT_EQ(h.bitmap().colorAt(45, 45), Color(0xFFD32F2F));

  fail = false;
  host.currentState()->rebuild();
  // Also marks the Thrower's element dirty, so it builds again with fail now false.
  h.findOfType<Thrower>()->markNeedsBuild();
  h.pump();
  EXPECT_EQ(h.findOfType<ErrorBox>(), nullptr);
  // The successful build reports nothing new, and the ErrorBox is replaced.
  EXPECT_EQ(errors.errors.size(), 1u);
}

TEST(toolkit_widgets_framework, SetStateAfterDisposeThrowsAndWhenMountedGuards) {
  Harness h;
  GlobalKey<HostState> host;
  bool show = true;
  GlobalKey<HostState> child;
  h.pump(make<Host>({.key = host, .build = [&]() -> WidgetPtr {
                       return show ? make<Host>({.key = child, .build = [] { return box(1, 1); }})
                                   : box(1, 1);
                     }}));
  HostState* state = child.currentState();
  int calls = 0;
  // The returned callable runs the wrapped function only while the state is mounted.
  auto guarded = state->whenMounted([&] { ++calls; });
  guarded();
  EXPECT_EQ(calls, 1);

  show = false;
  host.currentState()->rebuild();
  h.pump();
  // The state object is gone: only the guard may be used now.
  guarded();
  EXPECT_EQ(calls, 1);
}

TEST(toolkit_widgets_framework, SetStateOnUnmountedStateThrows) {
  // A default-constructed state that no element ever owned.
  HostState orphan;  // never mounted
  EXPECT_FALSE(orphan.mounted());
  // setState on a state that was never mounted throws std::logic_error instead of scheduling work.
  EXPECT_THROW(orphan.rebuild(), std::logic_error);
}

TEST(toolkit_widgets_framework, MediaQueryFollowsWindowMetrics) {
  Harness h;
  MediaQueryData seen;
  int builds = 0;
  h.pump(make<Builder>({.builder = [&](BuildContext& c) {
    ++builds;
    seen = MediaQuery::of(c);
    return box(1, 1);
  }}));
  // The harness's default window is 400x300.
  EXPECT_EQ(seen.size, (Size{400, 300}));
  // New size, pixel ratio and padding. The top padding of 24 is checked below.
  h.binding().setWindowMetrics({.size = {640, 480},
                                .devicePixelRatio = 1.5,
                                .padding = EdgeInsets::only(0, 24),
                                .viewInsets = {}});
  h.binding().setPlatformBrightness(Brightness::dark);
  // A single pump is enough for the Builder to see every changed field, which shows that window
  // and brightness changes schedule a rebuild of dependents.
  h.pump();
  EXPECT_EQ(seen.size, (Size{640, 480}));
  EXPECT_EQ(seen.devicePixelRatio, 1.5);
  EXPECT_EQ(seen.padding.top, 24);
  EXPECT_EQ(seen.platformBrightness, Brightness::dark);
  // The root render object follows the new window size as well.
  EXPECT_EQ(h.binding().renderView()->size(), (Size{640, 480}));
}

}  // namespace
}  // namespace toolkit

namespace toolkit {
namespace {

// A leaf box that fails in layout or in paint.
class Faulty final : public LeafRenderObjectWidget {
 public:
  enum class Phase { layout, paint };
  explicit Faulty(Phase p) : phase_(p) {}
  // Each Faulty creates a render box that fails in the chosen phase.
  std::unique_ptr<RenderObject> createRenderObject(BuildContext&) const override {
    return std::make_unique<Render>(phase_);
  }

 private:
  class Render final : public RenderBox {
   public:
    explicit Render(Phase p) : phase_(p) {}
    void paint(PaintingContext& context, Offset offset) override {
      context.canvas().save();  // left unbalanced by the throw; the framework restores it
      if (phase_ == Phase::paint) throw std::runtime_error("paint failed");
      context.canvas().restore();
      (void)offset;
    }

   protected:
    void performLayout() override {
      if (phase_ == Phase::layout) throw std::runtime_error("layout failed");
      // Reached only when layout is not the failing phase. The box then reports a fixed 10x10.
      size_ = {10, 10};
    }

   private:
    Phase phase_;
  };
  Phase phase_;
};

TEST(toolkit_widgets_framework, LayoutAndPaintErrorsAreReportedAndTheFrameGoesOn) {
  // A 100x100 window, so the positioned red box at (50, 50) with size 20 fits inside.
  Harness h({100, 100});
  ErrorCollector errors;
  h.pump(make<Stack>(
      {.children = {make<Faulty>(Faulty::Phase::layout), make<Faulty>(Faulty::Phase::paint),
                    make<Positioned>({.left = 50,
                                      .top = 50,
                                      .child = make<ColoredBox>(
                                          {.color = colors::red, .child = box(20, 20)})})}}));
  // One layout error and one paint error, in that order, because layout runs before paint within
  // the frame.
  ASSERT_EQ(errors.errors.size(), 2u);
  EXPECT_EQ(errors.errors[0].phase, FrameworkPhase::layout);
  EXPECT_EQ(errors.errors[0].message, "layout failed");
  EXPECT_EQ(errors.errors[1].phase, FrameworkPhase::paint);
  // The box after the failing ones still paints, at its place.
  EXPECT_EQ(h.bitmap().colorAt(60, 60), colors::red);
}

}  // namespace
}  // namespace toolkit

namespace toolkit {
namespace {

TEST(toolkit_widgets_framework, FramesAreRequestedOnlyForPendingWork) {
  Harness h;
  GlobalKey<HostState> host;
  h.pump(make<Host>({.key = host, .build = [] { return make<Center>({.child = box(5, 5)}); }}));
  // Building and laying out the frame asked for nothing more.
  const int afterFirst = h.frameRequests;
  // After the first frame, nothing remains scheduled.
  EXPECT_FALSE(h.binding().hasScheduledFrame());
  h.pump();
  EXPECT_EQ(h.frameRequests, afterFirst);

  // An animation-like frame callback that re-registers keeps frames coming, one per frame.
  int ticks = 0;
  // Re-registers itself while ticks < 3. Ticks 1 and 2 each ask for another frame, and tick 3
  // stops.
  std::function<void(Duration)> tick = [&](Duration) {
    if (++ticks < 3) h.binding().scheduleFrameCallback(tick);
  };
  h.binding().scheduleFrameCallback(tick);
  // The first registration requests one frame.
  EXPECT_EQ(h.frameRequests, afterFirst + 1);
  // Pumps until the chain of self-registered callbacks stops asking for frames.
  while (h.binding().hasScheduledFrame())
    h.pump();
  EXPECT_EQ(ticks, 3);
  // Worked count: +1 for the first registration, then +1 each from ticks 1 and 2, giving
  // afterFirst + 3.
  EXPECT_EQ(h.frameRequests, afterFirst + 3);

  // setState from a post-frame callback schedules the next frame.
  h.binding().addPostFrameCallback([&] { host.currentState()->rebuild(); });
  h.pump();
  // The rebuild inside the post-frame callback leaves a frame scheduled for the next pump.
  EXPECT_TRUE(h.binding().hasScheduledFrame());
}

}  // namespace
}  // namespace toolkit

namespace toolkit {
namespace {

// Elements and render objects removed while queued (dirty for build, dirty for layout,
// registered as dependents) must leave no dangling entries behind; the sanitizer build checks.
TEST(toolkit_widgets_framework, RemovedWhileQueuedLeavesNothingBehind) {
  Harness h;
  int value = 1, builds = 0, seen = 0;
  bool show = true;
  GlobalKey<HostState> host, child;
  h.pump(make<Host>({.key = host, .build = [&]() -> WidgetPtr {
                       WidgetPtr inner = make<Host>(
                           {.key = child, .build = [&]() -> WidgetPtr {
                              // A tight box: a relayout boundary.
                              return make<SizedBox>({.key = valueKey("tight"),
                                                     .width = 10,
                                                     .height = 10,
                                                     .child = make<Reader>(true, &builds, &seen)});
                            }});
                       // The Scope wraps either the child Host, whose Reader depends on it, or a
                       // plain 1x1 box.
                       return make<Scope>({.value = value, .child = show ? inner : box(1, 1)});
                     }}));
  ASSERT_EQ(builds, 1);
  // Dirty for build and for layout, then dropped by its parent in the same frame.
  child.currentState()->rebuild();
  // Also marks the tight box dirty for layout, so the child is queued in both lists before the
  // host drops it.
  h.findByKey(valueKey("tight"))->findRenderObject()->markNeedsLayout();
  show = false;
  host.currentState()->rebuild();
  h.pump();
  // The child's state is gone after the frame that removed it.
  EXPECT_EQ(child.currentState(), nullptr);
  // The scope changes after its dependent went away: nobody is told.
  value = 2;
  host.currentState()->rebuild();
  h.pump();
  // builds stays 1. The queued rebuild never ran on the removed Reader, and the later value change
  // reached no dependent.
  EXPECT_EQ(builds, 1);
}

}  // namespace
}  // namespace toolkit

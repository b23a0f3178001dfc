#include "driver_commands.h"

#include <chrono>
#include <cmath>
#include <list>
#include <stdexcept>
#include <utility>

#include "toolkit/async/error.h"
#include "toolkit/async/timer.h"
#include "toolkit/driving/hit_target.h"
#include "toolkit/driving/input_script.h"
#include "toolkit/driving/text_of.h"
#include "toolkit/input/editable_text.h"
#include "toolkit/painting/bitmap.h"
#include "toolkit/widgets/rendering/box.h"

namespace toolkit::driver_detail {

namespace {

// How often a wait looks at the tree again: well under a frame, so that a measured wait ends
// within a few milliseconds of the frame that shows what it waited for.
constexpr Duration kPollInterval = std::chrono::milliseconds(5);
// A wait without a deadline of its own gives up after this long.
constexpr int kDefaultWaitMs = 30000;
// How long a command waits for the frame that brings the tree up to date before it runs anyway.
constexpr Duration kFrameWait = std::chrono::seconds(1);

int64_t steadyMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

Json ok(Json fields = Json::object()) {
  fields["ok"] = true;
  return fields;
}

Json failure(const std::string& message) {
  return Json{{"ok", false}, {"error", message}};
}

const Json& member(const Json& request, const char* name) {
  if (!request.contains(name)) throw std::invalid_argument(std::string("missing \"") + name + "\"");
  return request.at(name);
}

Json rectJson(const Rect& r) {
  return Json::array({r.left, r.top, r.width(), r.height()});
}

}  // namespace

Finder finderFromJson(const Json& d) {
  if (!d.is_object()) throw std::invalid_argument("a finder is a JSON object");
  std::optional<Finder> finder;
  if (d.contains("key")) {
    const Json& key = d.at("key");
    finder = find::byKey(key.is_number_integer() ? valueKey(key.get<int64_t>())
                                                 : valueKey(key.get<std::string>()));
  } else if (d.contains("text")) {
    finder = find::text(d.at("text").get<std::string>());
  } else if (d.contains("textContaining")) {
    finder = find::textContaining(d.at("textContaining").get<std::string>());
  } else if (d.contains("type")) {
    finder = find::byTypeName(d.at("type").get<std::string>());
  } else if (d.contains("icon")) {
    finder = find::byIcon(IconData{.codepoint = char32_t(d.at("icon").get<uint32_t>())});
  } else {
    throw std::invalid_argument(
        "a finder needs \"key\", \"text\", \"textContaining\", \"type\" or "
        "\"icon\"");
  }
  if (d.contains("below")) {
    finder = find::descendant({.of = finderFromJson(d.at("below")), .matching = *finder});
  }
  if (d.contains("index")) finder = finder->at(d.at("index").get<int>());
  return *finder;
}

struct CommandRunner::State {
  explicit State(WidgetsBinding& b) : binding(b) {}
  WidgetsBinding& binding;
  int nextDevice = 1000;  // apart from the devices of real input
  // Timers of gestures and waits in flight; they die with the runner. Fired ones are dropped
  // when a request starts, never from a timer's own callback.
  std::list<Timer> timers;

  void keep(Timer timer) { timers.push_back(std::move(timer)); }
  void dropFiredTimers() {
    timers.remove_if([](const Timer& t) { return !t.isActive(); });
  }
};

namespace {

using StatePtr = std::shared_ptr<CommandRunner::State>;

// Plays `script` from step `index` in real time; replies `done` when all steps ran, or a
// failure when typed text found no field to take it.
void play(const std::weak_ptr<CommandRunner::State>& weak,
          std::shared_ptr<const InputScript> script, size_t index, Reply reply, Json done) {
  StatePtr state = weak.lock();
  if (!state) return;
  WidgetsBinding& binding = state->binding;
  auto next = [weak, script, index, reply, done] { play(weak, script, index + 1, reply, done); };
  if (index >= script->size()) {
    reply(done);
    return;
  }
  const InputStep& step = (*script)[index];
  switch (step.kind) {
    case InputStep::Kind::pointer: {
      PointerEvent event = step.pointer;
      event.timeStamp = std::chrono::duration_cast<std::chrono::microseconds>(
          binding.loop().now().time_since_epoch());
      binding.handlePointerEvent(event);
      // The next step in a later task, so that what the event started (microtasks) runs first.
      binding.loop().post(next);
      return;
    }
    case InputStep::Kind::key:
      binding.handleKeyEvent(step.key);
      binding.loop().post(next);
      return;
    case InputStep::Kind::text:
      if (!binding.focusHooks().onTextInput) {
        reply(failure("nothing took the text (is it a focusable text field?)"));
        return;
      }
      binding.handleTextInput(step.text);
      binding.loop().post(next);
      return;
    case InputStep::Kind::wait: {
      auto afterWait = [weak, next, frames = step.frames] {
        StatePtr s = weak.lock();
        if (!s) return;
        if (!frames) {
          next();
          return;
        }
        s->binding.addPostFrameCallback(next);
        s->binding.scheduleFrame();
      };
      if (step.wait <= Duration::zero()) {
        afterWait();
      } else {
        state->keep(Timer::oneShot(binding.loop(), step.wait, afterWait));
      }
      return;
    }
  }
}

// Looks at `finder` now and then every poll interval until its count says what `present` asks
// or the deadline passes.
void waitFor(const std::weak_ptr<CommandRunner::State>& weak, Finder finder, bool present,
             std::chrono::steady_clock::time_point deadline, Reply reply) {
  StatePtr state = weak.lock();
  if (!state) return;
  int count = 0;
  try {
    count = int(finder.evaluate(state->binding.rootElement()).size());
  } catch (...) {
    reply(failure(describeException(std::current_exception())));
    return;
  }
  if ((count > 0) == present) {
    reply(ok({{"count", count}, {"atUs", steadyMicros()}}));
    return;
  }
  if (std::chrono::steady_clock::now() >= deadline) {
    reply(failure("timed out waiting until " + finder.description() +
                  (present ? " matches" : " no longer matches") + " (found " +
                  std::to_string(count) + ")"));
    return;
  }
  state->keep(Timer::oneShot(state->binding.loop(), kPollInterval,
                             [weak, finder, present, deadline, reply] {
                               waitFor(weak, finder, present, deadline, reply);
                             }));
}

// What the text field at or below `e` holds, as the person sees it typed; nothing when there is
// no field or its text lives in the field alone (no controller to read).
std::optional<std::string> fieldTextOf(Element& e) {
  std::optional<std::string> text;
  std::function<void(Element&)> visit = [&](Element& at) {
    if (text) return;
    if (auto* field = dynamic_cast<const EditableText*>(&at.widget())) {
      if (field->props.controller) text = field->props.controller->text();
      return;
    }
    at.visitChildren(visit);
  };
  visit(e);
  return text;
}

// Whether the tree lags behind the program's state: a change made since the last frame (a
// setState, a pushed route, strings that finished loading) is in the tree only once the next
// frame has built and laid it out.
bool treeLagsState(WidgetsBinding& binding) {
  return binding.buildOwner().hasDirtyElements() || binding.pipelineOwner().needsLayout();
}

// Runs one request against the tree as it is.
void runCommand(const StatePtr& state, const Json& request, const Reply& reply) {
  try {
    WidgetsBinding& binding = state->binding;
    const std::string command = member(request, "command").get<std::string>();
    auto target = [&](const char* action) {
      const HitTarget hit = hitTarget(binding, finderFromJson(member(request, "finder")), action);
      if (hit.problem) throw std::runtime_error(*hit.problem);
      return hit.position;
    };
    auto playScript = [&](InputScript script, Json done = Json::object()) {
      play(state, std::make_shared<const InputScript>(std::move(script)), 0, reply, ok(done));
    };

    if (command == "ping") {
      reply(ok({{"atUs", steadyMicros()}}));
    } else if (command == "find") {
      const Finder finder = finderFromJson(member(request, "finder"));
      const auto found = finder.evaluate(binding.rootElement());
      Json answer{{"count", found.size()}};
      if (!found.empty()) {
        if (RenderBox* box = found.front()->findRenderObject(); box && box->hasSize()) {
          answer["rect"] = rectJson(box->globalRect());
        }
      }
      reply(ok(answer));
    } else if (command == "texts") {
      Json texts = Json::array();
      std::function<void(Element&)> visit = [&](Element& e) {
        if (auto t = textOf(e)) texts.push_back(*t);
        e.visitChildren(visit);
      };
      if (Element* root = binding.rootElement()) visit(*root);
      reply(ok({{"texts", texts}}));
    } else if (command == "readText") {
      Element& e = finderFromJson(member(request, "finder")).single();
      // A text field's text, a text widget's own text, else every text shown below it, one
      // per line.
      std::optional<std::string> text = fieldTextOf(e);
      if (!text) text = textOf(e);
      if (!text) {
        std::string all;
        std::function<void(Element&)> visit = [&](Element& child) {
          if (auto t = textOf(child)) all += (all.empty() ? "" : "\n") + *t;
          child.visitChildren(visit);
        };
        e.visitChildren(visit);
        text = all;
      }
      reply(ok({{"text", *text}}));
    } else if (command == "tap") {
      playScript(tapScript(state->nextDevice++, target("tap")));
    } else if (command == "longPress") {
      const int holdMs = request.value("holdMs", 600);
      playScript(longPressScript(state->nextDevice++, target("longPress"),
                                 std::chrono::milliseconds(holdMs)));
    } else if (command == "enterText") {
      playScript(replaceTextScript(state->nextDevice++, target("enterText"),
                                   member(request, "text").get<std::string>()));
    } else if (command == "key") {
      playScript(keyScript(member(request, "keyCode").get<int>(), request.value("modifiers", 0),
                           request.value("character", std::string())));
    } else if (command == "wheel") {
      playScript(wheelScript(state->nextDevice++, target("wheel"),
                             Offset{request.value("dx", 0.0), request.value("dy", 0.0)}));
    } else if (command == "waitFor") {
      const int timeoutMs = request.value("timeoutMs", kDefaultWaitMs);
      waitFor(state, finderFromJson(member(request, "finder")), request.value("present", true),
              std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs), reply);
    } else if (command == "screenshot") {
      const std::string path = member(request, "path").get<std::string>();
      const WindowMetrics& metrics = binding.windowMetrics();
      Bitmap shot(int(std::ceil(metrics.size.width * metrics.devicePixelRatio)),
                  int(std::ceil(metrics.size.height * metrics.devicePixelRatio)));
      binding.drawFrame(shot);
      shot.writePng(path);
      // The window draws itself again: this frame went into the picture, not to the screen.
      binding.scheduleFrame();
      reply(ok({{"width", shot.width()}, {"height", shot.height()}}));
    } else {
      reply(failure("unknown command \"" + command + "\""));
    }
  } catch (...) {
    reply(failure(describeException(std::current_exception())));
  }
}

}  // namespace

CommandRunner::CommandRunner(WidgetsBinding& binding)
    : state_(std::make_shared<State>(binding)),
      finderScope_(
          std::make_unique<FinderRootScope>([&binding] { return binding.rootElement(); })) {}

CommandRunner::~CommandRunner() = default;

void CommandRunner::run(const Json& request, Reply reply) {
  state_->dropFiredTimers();
  WidgetsBinding& binding = state_->binding;
  if (!treeLagsState(binding)) {
    runCommand(state_, request, reply);
    return;
  }
  // What the program did before this request is in the tree after the next frame: a command
  // run now would find, read and tap the screen as it was before (the first screen still
  // empty while its strings load, a new route not there yet).
  std::weak_ptr<State> weak = state_;
  auto started = std::make_shared<bool>(false);
  auto start = [weak, request, reply, started] {
    if (std::exchange(*started, true)) return;
    if (StatePtr state = weak.lock()) runCommand(state, request, reply);
  };
  // In a task of its own after the frame: a command may draw a frame itself (a screenshot).
  binding.addPostFrameCallback([weak, start] {
    if (StatePtr state = weak.lock()) state->binding.loop().post(start);
  });
  binding.scheduleFrame();
  // A window that draws no frames (minimised) still answers, against the tree as it is.
  state_->keep(Timer::oneShot(binding.loop(), kFrameWait, start));
}

}  // namespace toolkit::driver_detail

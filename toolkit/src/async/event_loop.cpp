/*
 * Single-thread event loop with ordinary tasks, microtasks, checks that run once microtasks drain,
 * and a heap of timers ordered by due time and id. Each turn drains microtasks, then moves work
 * posted from other threads under a mutex into the task queue. It then runs the tasks queued at
 * turn start, draining microtasks after each, and finally fires due timers. Callers drive it with
 * run(), which blocks on a condition variable, with runUntilIdle or advance over a FakeClock, or
 * from a host through the wake-up handler and runDue. RemoteLoop lets other threads post only
 * while the loop lives.
 */
#include "toolkit/async/event_loop.h"

#include <algorithm>

#include "toolkit/async/error.h"
#include "toolkit/foundation/debug_log.h"

namespace toolkit {
namespace {

// Per thread, so each thread sees only the loop it is dispatching or destroying. LoopScope saves
// and restores the previous value, so scopes nest.
thread_local EventLoop* currentLoop = nullptr;

// Sets the current loop for the length of a dispatch and counts nesting.
class DispatchScope {
 public:
  // While depth is above zero, posting skips the wake handler, because the running dispatch
  // reaches the new work and notifyAfterDispatch reports to the host afterwards.
  DispatchScope(EventLoop& loop, int& depth) : scope_(loop), depth_(depth) { ++depth_; }
  ~DispatchScope() { --depth_; }

 private:
  LoopScope scope_;
  int& depth_;
};

}  // namespace

LoopScope::LoopScope(EventLoop& loop) noexcept : previous_(currentLoop) {
  currentLoop = &loop;
}
LoopScope::~LoopScope() {
  currentLoop = previous_;
}

EventLoop::EventLoop() : EventLoop(std::make_unique<RealClock>()) {}

EventLoop::EventLoop(std::unique_ptr<Clock> clock) : clock_(std::move(clock)) {
  if (!clock_) clock_ = std::make_unique<RealClock>();
  fakeClock_ = dynamic_cast<FakeClock*>(clock_.get());
  remote_ = std::make_shared<RemoteLoop>();
  remote_->loop_ = this;
}

EventLoop::~EventLoop() {
  {
    // First: a worker posting through the handle now finds the loop gone.
    std::lock_guard lock(remote_->mutex_);
    remote_->loop_ = nullptr;
  }
  // From here on, posts and new timers are dropped, so destructors run below cannot refill the
  // queues.
  destroying_ = true;
  // Dropping queued work may run destructors that touch the loop (a coroutine frame that owns a
  // completer, a timer handle): empty the queues first, then let the work go.
  auto tasks = std::move(tasks_);
  auto microtasks = std::move(microtasks_);
  auto after = std::move(afterMicrotasks_);
  auto timers = std::move(timers_);
  std::vector<std::function<void()>> incoming;
  {
    std::lock_guard lock(mutex_);
    incoming.swap(incoming_);
  }
  // Detached timers let a Timer handle that outlives the loop cancel without calling back into it.
  for (auto& entry : timers) {
    entry.state->loop = nullptr;
    entry.state->active = false;
  }
  // Destructors of queued work find this loop current while it is torn down.
  LoopScope scope(*this);
  tasks.clear();
  microtasks.clear();
  after.clear();
  timers.clear();
  incoming.clear();
}

EventLoop* EventLoop::current() noexcept {
  return currentLoop;
}

EventLoop& EventLoop::currentOrThrow() {
  if (!currentLoop) throw Error(ErrorKind::state, "no event loop is current on this thread");
  return *currentLoop;
}

void EventLoop::post(std::function<void()> task) {
  // Nothing is queued once destruction has begun or when the function is empty.
  if (destroying_ || !task) return;
  tasks_.push_back(std::move(task));
  // TimePoint::min() asks the host to wake as soon as possible.
  if (dispatchDepth_ == 0) requestWake(TimePoint::min());
}

void EventLoop::postMicrotask(std::function<void()> microtask) {
  if (destroying_ || !microtask) return;
  microtasks_.push_back(std::move(microtask));
  if (dispatchDepth_ == 0) requestWake(TimePoint::min());
}

void EventLoop::postAfterMicrotasks(std::function<void()> check) {
  if (destroying_ || !check) return;
  afterMicrotasks_.push_back(std::move(check));
  if (dispatchDepth_ == 0) requestWake(TimePoint::min());
}

void EventLoop::postFromAnyThread(std::function<void()> task) {
  if (!task) return;
  WakeUpHandler handler;
  {
    std::lock_guard lock(mutex_);
    incoming_.push_back(std::move(task));
    // Only the first post since the loop last took incoming work calls the handler. Later posts
    // just append.
    if (!crossThreadWakePending_) {
      crossThreadWakePending_ = true;
      handler = wakeHandler_;
    }
  }
  // The condition variable wakes a blocked run(). The handler is called after the lock is
  // released.
  wakeUp_.notify_one();
  if (handler) handler(TimePoint::min());
}

bool RemoteLoop::post(std::function<void()> task) const {
  // Held while posting, so that the loop's destructor waits for a post under way.
  std::lock_guard lock(mutex_);
  if (!loop_) return false;
  loop_->postFromAnyThread(std::move(task));
  return true;
}

bool RemoteLoop::alive() const {
  std::lock_guard lock(mutex_);
  return loop_ != nullptr;
}

std::shared_ptr<detail::TimerState> EventLoop::startTimer(Duration delay, Duration period,
                                                          std::function<void()> callback) {
  auto state = std::make_shared<detail::TimerState>();
  state->loop = this;
  state->callback = std::move(callback);
  // A positive period is at least one clock unit, so the catch-up division in fireOneDueTimer
  // never divides by zero. Zero or a negative value makes a one-shot timer.
  state->period = period > Duration::zero() ? std::max(period, Duration(1)) : Duration::zero();
  state->due = clock_->now() + std::max(delay, Duration::zero());
  state->id = nextTimerId_++;
  // A timer started during destruction comes back already inactive and is never queued.
  if (destroying_) {
    state->active = false;
    state->loop = nullptr;
    return state;
  }
  pushTimer(state);
  if (dispatchDepth_ == 0) requestWake(state->due);
  return state;
}

void EventLoop::cancelTimer(const std::shared_ptr<detail::TimerState>& timer) {
  if (!timer || !timer->active) return;
  timer->active = false;
  // A callback that is running now is kept until fireOneDueTimer clears it after it returns.
  if (!timer->running) timer->callback = nullptr;
  if (timer->loop == this) timerCancelled();
}

void EventLoop::pushTimer(const std::shared_ptr<detail::TimerState>& state) {
  // The entry records the generation, so entries left behind by an earlier schedule of the same
  // state can be recognised as stale.
  timers_.push_back({state->due, state->id, state->generation, state});
  std::push_heap(timers_.begin(), timers_.end(), TimerLater{});
}

void EventLoop::timerCancelled() {
  // Cancelled entries stay in the heap until they surface; rebuild when they dominate so that
  // many short-lived long timeouts do not pile up.
  ++staleTimers_;
  // For example, with 200 entries the rebuild happens at the 101st stale one. It never happens
  // while 64 or fewer are stale.
  if (staleTimers_ > 64 && staleTimers_ > timers_.size() / 2) {
    std::erase_if(timers_, [](const TimerEntry& e) {
      return !e.state->active || e.generation != e.state->generation;
    });
    std::make_heap(timers_.begin(), timers_.end(), TimerLater{});
    staleTimers_ = 0;
  }
}

void EventLoop::dropStaleTimers() {
  while (!timers_.empty()) {
    const TimerEntry& top = timers_.front();
    // Stale means cancelled, or scheduled under an older generation of the same state.
    if (top.state->active && top.generation == top.state->generation) return;
    std::pop_heap(timers_.begin(), timers_.end(), TimerLater{});
    timers_.pop_back();
    if (staleTimers_ > 0) --staleTimers_;
  }
}

// An exception from any callback goes to reportUncaughtError, so one failing task does not stop
// the loop.
void EventLoop::runGuarded(const std::function<void()>& fn) {
  try {
    fn();
  } catch (...) {
    reportUncaughtError(std::current_exception());
  }
}

void EventLoop::drainMicrotasks() {
  for (;;) {
    while (!microtasks_.empty()) {
      std::function<void()> microtask = std::move(microtasks_.front());
      microtasks_.pop_front();
      runGuarded(microtask);
    }
    // Rounds repeat until both queues are empty. Checks run only once no microtask is left, and
    // microtasks they queue run before the next round of checks.
    if (afterMicrotasks_.empty()) return;
    // These checks may queue more microtasks (an error handler completing a future).
    auto checks = std::move(afterMicrotasks_);
    afterMicrotasks_.clear();
    for (auto& check : checks)
      runGuarded(check);
  }
}

// Clearing the flag under the lock makes the next cross-thread post call the wake handler again.
bool EventLoop::takeIncoming() {
  std::vector<std::function<void()>> incoming;
  {
    std::lock_guard lock(mutex_);
    crossThreadWakePending_ = false;
    if (incoming_.empty()) return false;
    incoming.swap(incoming_);
  }
  for (auto& task : incoming)
    tasks_.push_back(std::move(task));
  return true;
}

bool EventLoop::fireOneDueTimer(TimePoint horizon) {
  dropStaleTimers();
  // The horizon is fixed by the caller, so a timer that becomes due while callbacks run waits for
  // a later turn.
  if (timers_.empty() || timers_.front().due > horizon) return false;
  std::pop_heap(timers_.begin(), timers_.end(), TimerLater{});
  std::shared_ptr<detail::TimerState> state = std::move(timers_.back().state);
  timers_.pop_back();

  if (state->period > Duration::zero()) {
    // Next tick after the one due now; ticks the loop was too late for are skipped but counted.
    const TimePoint now = std::max(horizon, state->due);
    // Example: period 10, due 100, horizon 135. Then behind is 3, ticks grows by 4, and due
    // becomes 140, the first tick after 135.
    const auto behind = (now - state->due) / state->period;
    state->ticks += 1 + behind;
    state->due += state->period * (behind + 1);
    ++state->generation;
    // Requeued before the callback runs, so a cancel from inside the callback marks this new entry
    // stale.
    pushTimer(state);
  } else {
    state->ticks = 1;
    state->active = false;
  }
  // While running is set, cancelTimer leaves the callback in place under its own execution.
  state->running = true;
  runGuarded(state->callback);
  state->running = false;
  // A one-shot timer, or one cancelled in its own callback, drops the callback and whatever it
  // captured.
  if (!state->active) state->callback = nullptr;
  drainMicrotasks();
  return true;
}

bool EventLoop::runTurn(TimePoint horizon) {
  bool ran = false;
  drainMicrotasks();
  takeIncoming();
  // Only the tasks queued when the turn began: a task that posts another cannot starve timers.
  for (std::size_t n = tasks_.size(); n > 0 && !tasks_.empty(); --n) {
    std::function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    runGuarded(task);
    drainMicrotasks();
    ran = true;
  }
  while (fireOneDueTimer(horizon))
    ran = true;
  return ran;
}

void EventLoop::runUntilIdle() {
  {
    DispatchScope scope(*this, dispatchDepth_);
    const TimePoint horizon = clock_->now();
    // Keeps turning while work ran or tasks remain, all against the horizon taken at entry.
    while (runTurn(horizon) || !tasks_.empty()) {
    }
  }
  // Once the scope has closed, an outermost call has depth zero again and tells the host the next
  // deadline.
  notifyAfterDispatch();
}

void EventLoop::advance(Duration d) {
  if (!fakeClock_) throw Error(ErrorKind::state, "advance() needs a loop on a FakeClock");
  // Steps the fake clock from timer to timer so each fires at its own due time. For example,
  // advancing 100 with timers at 30 and 70 runs them with now at 30, then 70, then sets now to the
  // target.
  const TimePoint target = fakeClock_->now() + std::max(d, Duration::zero());
  for (;;) {
    runUntilIdle();
    dropStaleTimers();
    if (timers_.empty() || timers_.front().due > target) break;
    fakeClock_->setNow(timers_.front().due);
  }
  fakeClock_->setNow(target);
  runUntilIdle();
}

void EventLoop::run() {
  // Cleared on entry, so a quit request left from an earlier run does not end this one.
  quitRequested_ = false;
  {
    DispatchScope scope(*this, dispatchDepth_);
    while (!quitRequested_) {
      runTurn(clock_->now());
      if (quitRequested_) break;
      if (!tasks_.empty() || !microtasks_.empty()) continue;
      dropStaleTimers();
      // incoming_ is checked under the lock that the wait releases, so a post between the check
      // and the wait still wakes it.
      std::unique_lock lock(mutex_);
      if (!incoming_.empty()) continue;
      if (timers_.empty() || fakeClock_) {
        // A fake clock never reaches a future timer by waiting: only another thread can help.
        if (!timers_.empty() && timers_.front().due <= clock_->now()) continue;
        wakeUp_.wait(lock, [this] { return !incoming_.empty(); });
      } else {
        const Duration wait = timers_.front().due - clock_->now();
        // A timer already due skips the wait and goes straight to the next turn.
        if (wait > Duration::zero()) {
          wakeUp_.wait_for(lock, wait, [this] { return !incoming_.empty(); });
        }
      }
    }
  }
  notifyAfterDispatch();
}

void EventLoop::setWakeUpHandler(WakeUpHandler handler) {
  {
    std::lock_guard lock(mutex_);
    // Other threads read this copy under mutex_. The main-thread copy is used only by requestWake.
    wakeHandler_ = handler;
    crossThreadWakePending_ = false;
  }
  mainWakeHandler_ = std::move(handler);
  // Resets what the previous handler was told, so the new one receives the next deadline.
  notifiedDeadline_ = TimePoint::max();
  notifyAfterDispatch();
}

void EventLoop::runDue() {
  // The host has woken for the last notified deadline, so any deadline may be reported again after
  // this turn.
  notifiedDeadline_ = TimePoint::max();
  {
    DispatchScope scope(*this, dispatchDepth_);
    runTurn(clock_->now());
  }
  notifyAfterDispatch();
}

std::optional<TimePoint> EventLoop::nextDeadline() {
  // Queued work means now. Otherwise the result is the earliest live timer, or nullopt when
  // nothing is scheduled.
  if (!tasks_.empty() || !microtasks_.empty() || !afterMicrotasks_.empty()) return clock_->now();
  {
    std::lock_guard lock(mutex_);
    if (!incoming_.empty()) return clock_->now();
  }
  dropStaleTimers();
  if (timers_.empty()) return std::nullopt;
  return timers_.front().due;
}

bool EventLoop::hasReadyWork() {
  auto deadline = nextDeadline();
  return deadline && *deadline <= clock_->now();
}

void EventLoop::requestWake(TimePoint deadline) {
  // Calls the handler only for a deadline earlier than the last one reported, so repeated posts
  // before the host wakes call it once.
  if (!mainWakeHandler_ || deadline >= notifiedDeadline_) return;
  notifiedDeadline_ = deadline;
  mainWakeHandler_(deadline);
}

void EventLoop::notifyAfterDispatch() {
  // Nested dispatches leave the report to the outermost one.
  if (dispatchDepth_ > 0) return;
  if (auto deadline = nextDeadline()) requestWake(*deadline);
}

void EventLoop::setUncaughtErrorHandler(UncaughtErrorHandler handler) {
  uncaughtHandler_ = std::move(handler);
}

void EventLoop::reportUncaughtError(std::exception_ptr error) {
  if (!uncaughtHandler_) {
    debugLog("Uncaught error: " + describeException(error));
    return;
  }
  try {
    uncaughtHandler_(std::move(error));
  } catch (...) {
    debugLog("Uncaught-error handler failed: " + describeException(std::current_exception()));
  }
}

}  // namespace toolkit

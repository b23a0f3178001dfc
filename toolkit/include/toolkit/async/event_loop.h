// The main-thread event loop: FIFO tasks, microtasks and timers, driven by itself or by an
// embedder's message loop.
//
// Order of work: after every task, timer callback and microtask batch the microtask queue is
// drained completely (microtasks posted meanwhile included). In each turn the loop runs the
// tasks that were queued when the turn began, then every timer due by the turn's "now", in due
// order (ties in creation order). Callbacks of futures and stream events are microtasks.
//
// Threading: everything here is main-thread only, except postFromAnyThread (and, in embedder
// mode, the wake-up handler it calls). A failure in any task, microtask or timer callback goes
// to the loop's uncaught-error handler and the loop keeps running.
//
// Lifetime: futures, timers and streams keep a plain pointer to the loop that was current when
// they were made; the loop must outlive their use. Destroying the loop drops (without running)
// every queued task, microtask and timer.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "toolkit/async/clock.h"

namespace toolkit {

class EventLoop;

namespace detail {
// Shared by a Timer handle and the loop's timer queue.
struct TimerState {
  EventLoop* loop = nullptr;  // null once the loop is gone
  std::function<void()> callback;
  Duration period{0};  // zero: one-shot
  TimePoint due{};
  uint64_t id = 0;          // creation order, breaks ties of equal due times
  uint64_t generation = 0;  // bumps on each reschedule; stale queue entries are skipped
  int64_t ticks = 0;
  bool active = true;
  bool running = false;  // inside its callback: the callback must not be destroyed now
};
}  // namespace detail

// Receives a failure nobody handled. Called on the main thread.
using UncaughtErrorHandler = std::function<void(std::exception_ptr)>;

// Called whenever the embedder should run the loop (runDue) no later than `deadline`; a
// deadline at or before now means "as soon as possible". Each call replaces the previous
// request. May be called from a worker thread (by postFromAnyThread): it must be thread-safe,
// e.g. post a window message, and must not run the loop itself (it may be called from post()).
using WakeUpHandler = std::function<void(TimePoint deadline)>;

// Reaches a loop from any thread without keeping it alive: once the loop is destroyed, post
// drops the task and answers false. Work that may outlive the loop (a shared decoder's workers)
// holds this rather than the loop's address, which a later loop may be given. Thread-safe.
class RemoteLoop {
 public:
  bool post(std::function<void()> task) const;
  bool alive() const;

 private:
  friend class EventLoop;
  mutable std::mutex mutex_;
  EventLoop* loop_ = nullptr;  // null once the loop is gone
};

class EventLoop {
 public:
  // A loop on the real steady clock.
  EventLoop();
  // A loop on the given clock; pass a FakeClock for tests (then advance() moves time).
  explicit EventLoop(std::unique_ptr<Clock> clock);
  ~EventLoop();
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  // The loop of this thread's innermost LoopScope (also set while the loop runs), or null.
  static EventLoop* current() noexcept;
  // As current(), but throws Error(state) when there is none.
  static EventLoop& currentOrThrow();

  Clock& clock() noexcept { return *clock_; }
  TimePoint now() const { return clock_->now(); }
  // The fake clock, or null on any other clock.
  FakeClock* fakeClock() noexcept { return fakeClock_; }

  // Queues a task (FIFO). Main thread only.
  void post(std::function<void()> task);
  // Queues a microtask, run before the next task or timer. Main thread only.
  void postMicrotask(std::function<void()> microtask);
  // Queues a task from any thread and wakes the loop. The only thread-safe entry.
  void postFromAnyThread(std::function<void()> task);
  // This loop as seen from other threads: one handle for the loop's whole life, unique to it.
  std::shared_ptr<const RemoteLoop> remote() const noexcept { return remote_; }
  // Runs `check` once the microtask queue is next empty (used to decide whether a failed future
  // was left unhandled). Main thread only.
  void postAfterMicrotasks(std::function<void()> check);

  // Starts a timer owned by the returned state (see Timer for the RAII handle). A zero or
  // negative period makes a one-shot timer; periods are at least one nanosecond otherwise.
  std::shared_ptr<detail::TimerState> startTimer(Duration delay, Duration period,
                                                 std::function<void()> callback);
  // Stops a timer started by startTimer; its callback's captures are released. Idempotent.
  void cancelTimer(const std::shared_ptr<detail::TimerState>& timer);

  // --- Self-driven mode -------------------------------------------------------------------
  // Runs tasks, timers and cross-thread posts until quit() is called while it runs. Blocks
  // between work; on a fake clock
  // time does not move by itself, so only cross-thread posts and due timers wake it.
  void run();
  // Makes run() return at the end of the current turn. Main thread only (from another thread, post
  // it).
  void quit() noexcept { quitRequested_ = true; }
  // Runs every ready task, microtask and timer due now, until none is left; never moves time.
  void runUntilIdle();
  // Fake clock only (else throws Error(state)): moves time forward by `d`, stopping at each
  // due timer in order so that it and the work it causes run at its own due time.
  void advance(Duration d);

  // --- Embedder-driven mode ---------------------------------------------------------------
  // Installs the embedder's wake-up handler (null removes it). Set it before worker threads
  // post; it is called at once if work is already waiting.
  void setWakeUpHandler(WakeUpHandler handler);
  // Runs one turn: the tasks queued now, the timers due now and the microtasks they cause; then
  // asks the wake-up handler for the next turn if work remains.
  void runDue();
  // The earliest time the loop has work: now if tasks or microtasks are queued, else the due
  // time of the first timer, else nothing.
  std::optional<TimePoint> nextDeadline();
  // True when tasks, microtasks or cross-thread posts are queued, or a timer is due now.
  bool hasReadyWork();

  // --- Uncaught errors ---------------------------------------------------------------------
  // Replaces the handler (null restores the default, which writes "Uncaught error: <text>"
  // to debugLog).
  void setUncaughtErrorHandler(UncaughtErrorHandler handler);
  // Hands `error` to the handler; a handler that throws is logged, never propagated.
  void reportUncaughtError(std::exception_ptr error);

 private:
  struct TimerEntry {
    TimePoint due;
    uint64_t id;
    uint64_t generation;
    std::shared_ptr<detail::TimerState> state;
  };
  struct TimerLater {
    bool operator()(const TimerEntry& a, const TimerEntry& b) const {
      return a.due != b.due ? a.due > b.due : a.id > b.id;
    }
  };
  friend class Timer;

  void runGuarded(const std::function<void()>& fn);
  void drainMicrotasks();
  bool takeIncoming();
  // One turn at `horizon`; true if anything ran.
  bool runTurn(TimePoint horizon);
  bool fireOneDueTimer(TimePoint horizon);
  void pushTimer(const std::shared_ptr<detail::TimerState>& state);
  void dropStaleTimers();
  void timerCancelled();
  void requestWake(TimePoint deadline);
  void notifyAfterDispatch();

  std::unique_ptr<Clock> clock_;
  FakeClock* fakeClock_ = nullptr;
  std::deque<std::function<void()>> tasks_;
  std::deque<std::function<void()>> microtasks_;
  std::vector<std::function<void()>> afterMicrotasks_;
  std::vector<TimerEntry> timers_;  // a heap ordered by TimerLater
  std::size_t staleTimers_ = 0;
  uint64_t nextTimerId_ = 1;
  UncaughtErrorHandler uncaughtHandler_;
  bool quitRequested_ = false;
  int dispatchDepth_ = 0;
  bool destroying_ = false;
  TimePoint notifiedDeadline_ = TimePoint::max();
  WakeUpHandler mainWakeHandler_;  // the main thread's copy, read without locking

  // Guarded by mutex_: the only state touched by other threads.
  std::mutex mutex_;
  std::condition_variable wakeUp_;
  std::vector<std::function<void()>> incoming_;
  bool crossThreadWakePending_ = false;
  WakeUpHandler wakeHandler_;
  std::shared_ptr<RemoteLoop> remote_;
};

// Makes `loop` the current loop of this thread while it lives; restores the previous one.
class LoopScope {
 public:
  explicit LoopScope(EventLoop& loop) noexcept;
  ~LoopScope();
  LoopScope(const LoopScope&) = delete;
  LoopScope& operator=(const LoopScope&) = delete;

 private:
  EventLoop* previous_;
};

}  // namespace toolkit

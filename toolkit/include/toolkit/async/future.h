// Future<T>: a value or an error that arrives later, once. Completer<T>: the side that completes
// it. Both are cheap-to-copy handles on one shared state. Main thread only.
//
// Callbacks (then, catchError, whenComplete, co_await) always run later as microtasks of the
// future's loop, never inside complete(), in the order they were registered. A future that fails
// and has no callback attached once the microtasks following its failure have run goes to the
// loop's uncaught-error handler, exactly once. A derived future (then, ...) carries the error on,
// so the error is reported at the end of a chain nobody listens to.
//
// A future whose last Completer is dropped without completing can never complete: it is
// abandoned, and what waits on it is released without running (a coroutine suspended on it is
// destroyed, running its locals' destructors; the futures derived from it are abandoned too).
// Nothing leaks unless a coroutine keeps the only Completer of the future it waits on.
//
// A value is handed over by move, not copied, to the one listener that can still see it: the
// last callback to run when no Future handle and no Completer of it remain (a `then` chain on
// a temporary), or a `co_await` of a temporary or of std::move(future), which consumes that
// handle. Otherwise each listener gets a copy (a `co_await` of a named future keeps it
// readable). Code holding the bare state (stateHandle()) must read it inside its own listen
// callback or keep a Future handle alive while it reads.
//
// `co_await future` works inside any coroutine; a function returning Future<T> may itself be a
// coroutine (`Future<int> f() { co_return 1; }`). Such a coroutine runs synchronously up to its
// first co_await and resumes each time as a microtask.
#pragma once

#include <concepts>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "toolkit/async/clock.h"
#include "toolkit/async/error.h"
#include "toolkit/async/event_loop.h"

namespace toolkit {

template <class T>
class Future;
template <class T>
class Completer;

namespace detail {

struct Unit {};
template <class T>
using Stored = std::conditional_t<std::is_void_v<T>, Unit, T>;

template <class T>
struct IsFuture : std::false_type {};
template <class T>
struct IsFuture<Future<T>> : std::true_type {
  using ValueType = T;
};

template <class R>
struct UnwrapFuture {
  using type = R;
};
template <class T>
struct UnwrapFuture<Future<T>> {
  using type = T;
};

template <class T>
class FutureState : public std::enable_shared_from_this<FutureState<T>> {
 public:
  using Callback = std::function<void(FutureState&)>;

  explicit FutureState(EventLoop& loop) : loop_(&loop) {}
  FutureState(const FutureState&) = delete;
  FutureState& operator=(const FutureState&) = delete;

  EventLoop& loop() const { return *loop_; }
  bool completed() const { return completed_; }
  bool hasError() const { return error_ != nullptr; }
  const std::exception_ptr& error() const { return error_; }
  const Stored<T>& value() const { return *value_; }

  // True inside a listener callback when nothing can read the value after it: it is the last
  // listener left, and no Future handle or Completer could register another one.
  bool valueIsUnshared() const {
    return running_ && consumers_ == 1 && handles_ == 0 && !completerAlive_;
  }
  // For a listener callback: the value itself when valueIsUnshared(), else a copy.
  Stored<T> takeValue() {
    if (valueIsUnshared()) return std::move(*value_);
    return *value_;
  }
  // Only while valueIsUnshared().
  Stored<T>& valueToMove() { return *value_; }

  template <class V>
  void setValue(V&& value) {
    checkOpen();
    value_.emplace(std::forward<V>(value));
    finish();
  }
  void setError(std::exception_ptr error) {
    checkOpen();
    error_ = error ? std::move(error) : makeError(ErrorKind::argument, "completed with no error");
    finish();
  }

  // Runs `callback` as a microtask once the state is completed; counts as handling an error.
  void listen(Callback callback) {
    listened_ = true;
    ++consumers_;
    if (completed_) {
      loop_->postMicrotask(
          [self = this->shared_from_this(), cb = std::move(callback)] { self->runListener(cb); });
    } else if (abandoned_) {
      // Release it outside the caller (which may be the awaiting coroutine's own suspension).
      loop_->postMicrotask([cb = std::move(callback)] {});
    } else {
      waiting_.push_back(std::move(callback));
    }
  }

  // Counts of what could still read the value or add listeners.
  void handleAdded() noexcept { ++handles_; }
  void handleReleased() noexcept { --handles_; }
  void completerReleased() noexcept { completerAlive_ = false; }

  // Called when the last completer went away without completing.
  void abandon() {
    if (completed_ || abandoned_) return;
    abandoned_ = true;
    std::vector<Callback> dropped = std::move(waiting_);
    waiting_.clear();
    // `dropped` is destroyed here, releasing what waited (maybe abandoning further states).
  }

 private:
  void checkOpen() const {
    if (completed_) throw Error(ErrorKind::state, "Future already completed");
  }
  void finish() {
    completed_ = true;
    auto self = this->shared_from_this();
    if (!waiting_.empty()) {
      loop_->postMicrotask([self, callbacks = std::move(waiting_)] {
        for (const auto& cb : callbacks)
          self->runListener(cb);
      });
      waiting_.clear();
    }
    if (error_ && !listened_) {
      loop_->postAfterMicrotasks([self] {
        if (!self->listened_ && !self->reported_) {
          self->reported_ = true;
          self->loop_->reportUncaughtError(self->error_);
        }
      });
    }
  }

  void runListener(const Callback& cb) {
    // Restored rather than cleared: a nested loop run inside a callback must not let the outer
    // callback move a value another listener has yet to read.
    const bool outer = std::exchange(running_, true);
    try {
      cb(*this);
    } catch (...) {
      loop_->reportUncaughtError(std::current_exception());
    }
    running_ = outer;
    --consumers_;
  }

  EventLoop* loop_;
  std::optional<Stored<T>> value_;
  std::exception_ptr error_;
  std::vector<Callback> waiting_;
  int handles_ = 0;    // live Future handles
  int consumers_ = 0;  // listeners registered and not yet run
  bool completerAlive_ = true;
  bool running_ = false;  // inside a listener callback
  bool completed_ = false;
  bool abandoned_ = false;
  bool listened_ = false;
  bool reported_ = false;
};

// Held (shared) by every copy of one Completer; abandons the state when the last copy goes.
template <class T>
struct CompleterLink {
  std::shared_ptr<FutureState<T>> state;
  explicit CompleterLink(std::shared_ptr<FutureState<T>> s) : state(std::move(s)) {}
  CompleterLink(const CompleterLink&) = delete;
  CompleterLink& operator=(const CompleterLink&) = delete;
  ~CompleterLink() {
    if (!state) return;
    state->completerReleased();
    if (!state->completed()) state->abandon();
  }
};

// Owns a suspended coroutine until it is resumed; destroys it if it never is.
class HandleOwner {
 public:
  explicit HandleOwner(std::coroutine_handle<> h) noexcept : handle_(h) {}
  HandleOwner(const HandleOwner&) = delete;
  HandleOwner& operator=(const HandleOwner&) = delete;
  ~HandleOwner() {
    if (handle_) handle_.destroy();
  }
  void resume() {
    if (auto h = std::exchange(handle_, {})) h.resume();
  }

 private:
  std::coroutine_handle<> handle_;
};

template <class T>
struct FutureAwaiter {
  std::shared_ptr<FutureState<T>> state;

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) {
    // The awaiter lives in the coroutine frame: keep the state alive locally.
    auto st = state;
    st->listen([owner = std::make_shared<HandleOwner>(h)](FutureState<T>&) { owner->resume(); });
  }
  // Runs inside the state's listener callback (the resumption), so the value may be moved.
  T await_resume() const {
    if (state->hasError()) std::rethrow_exception(state->error());
    if constexpr (!std::is_void_v<T>) {
      if (state->valueIsUnshared()) return std::move(state->valueToMove());
      return state->value();
    }
  }
};

template <class T>
void forwardResult(FutureState<T>& from, const Completer<T>& to);

template <class U, class Thunk>
void completeWith(const Completer<U>& completer, Thunk&& thunk);

template <class T>
class FuturePromise;

}  // namespace detail

template <class T>
class Future {
 public:
  using ValueType = T;
  using promise_type = detail::FuturePromise<T>;

  // An empty handle; every operation on it throws Error(uninitialised).
  Future() = default;
  explicit Future(std::shared_ptr<detail::FutureState<T>> state) : state_(std::move(state)) {
    if (state_) state_->handleAdded();
  }
  Future(const Future& other) : state_(other.state_) {
    if (state_) state_->handleAdded();
  }
  Future(Future&& other) noexcept : state_(std::move(other.state_)) {}
  Future& operator=(const Future& other) {
    if (this != &other) *this = Future(other);
    return *this;
  }
  Future& operator=(Future&& other) noexcept {
    if (this != &other) {
      release();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  ~Future() { release(); }

  bool valid() const noexcept { return state_ != nullptr; }
  bool isCompleted() const { return state().completed(); }
  // True once completed with an error.
  bool hasError() const { return state().hasError(); }

  // An already-completed future on the current loop (callbacks still run asynchronously).
  template <class V = T>
  requires(!std::is_void_v<V>) static Future value(std::type_identity_t<V> value);
  static Future value() requires std::is_void_v<T>;
  static Future error(std::exception_ptr error);
  template <class E>
  requires std::derived_from<E, std::exception>
  static Future error(E error) { return Future::error(std::make_exception_ptr(std::move(error))); }
  // Completes after `delay` on the current loop.
  static Future delayed(Duration delay) requires std::is_void_v<T>;
  // All values in order (Future<std::vector<T>>, or Future<void> for void). Fails with the first
  // error as soon as it happens; later errors of the others count as handled.
  static auto wait(std::vector<Future> futures);

  // `f(value)` (or `f()` for void) when this completes with a value; returns its result, a
  // Future<U> returned by f being flattened. An error skips f and passes on; f may throw.
  template <class F>
  auto then(F f) const;
  // `f(std::exception_ptr)` when this fails, returning T or Future<T> (nothing for void) to
  // recover, or throwing; a value passes on unchanged.
  template <class F>
  Future catchError(F f) const;
  // As catchError, only for errors of type E (`f(const E&)`); other errors pass on.
  template <class E, class F>
  Future onError(F f) const;
  // `f()` however this completes (f may return Future<void> to be waited for); then the same
  // result, or f's error if f fails.
  template <class F>
  Future whenComplete(F f) const;
  // This future's result, or Error(timeout) if it takes longer than `limit`.
  Future timeout(Duration limit) const;

  // Awaiting a named future copies its value out (the future stays readable); awaiting a
  // temporary or std::move(future) consumes the handle, so the value can be moved out.
  detail::FutureAwaiter<T> operator co_await() const& { return {stateHandle()}; }
  detail::FutureAwaiter<T> operator co_await() && {
    state();
    state_->handleReleased();
    return {std::move(state_)};
  }

  // For the async layer itself.
  const std::shared_ptr<detail::FutureState<T>>& stateHandle() const {
    state();
    return state_;
  }

 private:
  detail::FutureState<T>& state() const {
    if (!state_) throw Error(ErrorKind::uninitialised, "empty Future used");
    return *state_;
  }
  void release() noexcept {
    if (state_) state_->handleReleased();
    state_.reset();
  }
  std::shared_ptr<detail::FutureState<T>> state_;
};

// Like futures, a main-thread object: a worker hands its result over with postFromAnyThread and
// must not hold the last copy of a Completer (its release would run on the worker).
template <class T>
class Completer {
 public:
  // On the current loop; throws Error(state) if there is none.
  Completer() : Completer(EventLoop::currentOrThrow()) {}
  explicit Completer(EventLoop& loop)
      : link_(std::make_shared<detail::CompleterLink<T>>(
            std::make_shared<detail::FutureState<T>>(loop))) {}

  Future<T> future() const { return Future<T>(link_->state); }
  bool isCompleted() const { return link_->state->completed(); }

  // Completing twice throws Error(state). An rvalue is moved in, never copied.
  template <class V = T>
  requires(!std::is_void_v<V>) void complete(const std::type_identity_t<V>& value) const {
    link_->state->setValue(value);
  }
  template <class V = T>
  requires(!std::is_void_v<V>) void complete(std::type_identity_t<V>&& value) const {
    link_->state->setValue(std::move(value));
  }
  void complete() const requires std::is_void_v<T> { link_->state->setValue(detail::Unit{}); }
  void completeError(std::exception_ptr error) const { link_->state->setError(std::move(error)); }
  template <class E>
  requires std::derived_from<E, std::exception>
  void completeError(E error) const { completeError(std::make_exception_ptr(std::move(error))); }
  // Takes `other`'s result when it arrives (this completer stays open until then).
  void completeFrom(const Future<T>& other) const {
    other.stateHandle()->listen(
        [c = *this](detail::FutureState<T>& s) { detail::forwardResult(s, c); });
  }

 private:
  std::shared_ptr<detail::CompleterLink<T>> link_;
};

namespace detail {

// From inside `from`'s listener callback.
template <class T>
void forwardResult(FutureState<T>& from, const Completer<T>& to) {
  if (from.hasError()) {
    to.completeError(from.error());
  } else if constexpr (std::is_void_v<T>) {
    to.complete();
  } else {
    to.complete(from.takeValue());
  }
}

// Completes `completer` with what `thunk()` gives: a value, nothing, a future to follow, or the
// exception it throws.
template <class U, class Thunk>
void completeWith(const Completer<U>& completer, Thunk&& thunk) {
  using R = decltype(thunk());
  try {
    if constexpr (IsFuture<R>::value) {
      completer.completeFrom(thunk());
    } else if constexpr (std::is_void_v<R>) {
      thunk();
      completer.complete();
    } else {
      completer.complete(thunk());
    }
  } catch (...) {
    completer.completeError(std::current_exception());
  }
}

template <class T>
class FuturePromiseBase {
 public:
  FuturePromiseBase() : completer_(EventLoop::currentOrThrow()) {}
  Future<T> get_return_object() { return completer_.future(); }
  std::suspend_never initial_suspend() noexcept { return {}; }
  std::suspend_never final_suspend() noexcept { return {}; }
  void unhandled_exception() { completer_.completeError(std::current_exception()); }

 protected:
  Completer<T> completer_;
};

template <class T>
class FuturePromise : public FuturePromiseBase<T> {
 public:
  void return_value(const T& value) { this->completer_.complete(value); }
  void return_value(T&& value) { this->completer_.complete(std::move(value)); }
};

template <>
class FuturePromise<void> : public FuturePromiseBase<void> {
 public:
  void return_void() { completer_.complete(); }
};

}  // namespace detail

// ---- Future members ---------------------------------------------------------------------------

template <class T>
template <class V>
requires(!std::is_void_v<V>) Future<T> Future<T>::value(std::type_identity_t<V> value) {
  Completer<T> c;
  c.complete(std::move(value));
  return c.future();
}

template <class T>
Future<T> Future<T>::value() requires std::is_void_v<T> {
  Completer<void> c;
  c.complete();
  return c.future();
}

template <class T>
Future<T> Future<T>::error(std::exception_ptr error) {
  Completer<T> c;
  c.completeError(std::move(error));
  return c.future();
}

template <class T>
Future<T> Future<T>::delayed(Duration delay) requires std::is_void_v<T> {
  EventLoop& loop = EventLoop::currentOrThrow();
  Completer<void> c(loop);
  loop.startTimer(delay, Duration(0), [c] { c.complete(); });
  return c.future();
}

template <class T>
auto Future<T>::wait(std::vector<Future> futures) {
  using Result = std::conditional_t<std::is_void_v<T>, void, std::vector<T>>;
  EventLoop& loop = futures.empty() ? EventLoop::currentOrThrow() : futures.front().state().loop();
  Completer<Result> c(loop);
  struct Gather {
    std::vector<std::optional<detail::Stored<T>>> values;
    std::size_t remaining = 0;
  };
  auto finishIfDone = [c](Gather& g) {
    if (g.remaining != 0) return;
    if constexpr (std::is_void_v<T>) {
      c.complete();
    } else {
      std::vector<T> out;
      out.reserve(g.values.size());
      for (auto& v : g.values)
        out.push_back(std::move(*v));
      c.complete(std::move(out));
    }
  };
  auto gather = std::make_shared<Gather>();
  gather->values.resize(futures.size());
  gather->remaining = futures.size();
  if (futures.empty()) {
    finishIfDone(*gather);
    return c.future();
  }
  for (std::size_t i = 0; i < futures.size(); ++i) {
    futures[i].state().listen([c, gather, i, finishIfDone](detail::FutureState<T>& s) {
      if (c.isCompleted()) return;
      if (s.hasError()) {
        c.completeError(s.error());
        return;
      }
      gather->values[i].emplace(s.takeValue());
      --gather->remaining;
      finishIfDone(*gather);
    });
  }
  return c.future();
}

template <class T>
template <class F>
auto Future<T>::then(F f) const {
  using R = std::conditional_t<std::is_void_v<T>, std::invoke_result<F&>,
                               std::invoke_result<F&, const detail::Stored<T>&>>::type;
  using U = typename detail::UnwrapFuture<R>::type;
  Completer<U> c(state().loop());
  state().listen([c, f = std::move(f)](detail::FutureState<T>& s) mutable {
    if (s.hasError()) {
      c.completeError(s.error());
      return;
    }
    detail::completeWith(c, [&]() -> R {
      if constexpr (std::is_void_v<T>) {
        return f();
      } else if constexpr (std::is_invocable_v<F&, detail::Stored<T>&&>) {
        if (s.valueIsUnshared()) return f(std::move(s.valueToMove()));
        return f(s.value());
      } else {
        return f(s.value());
      }
    });
  });
  return c.future();
}

template <class T>
template <class F>
Future<T> Future<T>::catchError(F f) const {
  Completer<T> c(state().loop());
  state().listen([c, f = std::move(f)](detail::FutureState<T>& s) mutable {
    if (!s.hasError()) {
      detail::forwardResult(s, c);
      return;
    }
    std::exception_ptr error = s.error();
    detail::completeWith(c, [&] { return f(error); });
  });
  return c.future();
}

template <class T>
template <class E, class F>
Future<T> Future<T>::onError(F f) const {
  Completer<T> c(state().loop());
  state().listen([c, f = std::move(f)](detail::FutureState<T>& s) mutable {
    if (!s.hasError()) {
      detail::forwardResult(s, c);
      return;
    }
    try {
      std::rethrow_exception(s.error());
    } catch (const E& e) {
      detail::completeWith(c, [&] { return f(e); });
    } catch (...) {
      c.completeError(s.error());
    }
  });
  return c.future();
}

template <class T>
template <class F>
Future<T> Future<T>::whenComplete(F f) const {
  using R = std::invoke_result_t<F&>;
  Completer<T> c(state().loop());
  state().listen([c, f = std::move(f)](detail::FutureState<T>& s) mutable {
    try {
      if constexpr (detail::IsFuture<R>::value) {
        R pending = f();
        // The result is taken now, while this callback may still move it.
        std::exception_ptr error = s.error();
        std::optional<detail::Stored<T>> result;
        if (!error) result.emplace(s.takeValue());
        pending.stateHandle()->listen([c, error, result = std::move(result)](auto& done) mutable {
          if (done.hasError()) {
            c.completeError(done.error());
          } else if (error) {
            c.completeError(error);
          } else if constexpr (std::is_void_v<T>) {
            c.complete();
          } else {
            c.complete(std::move(*result));
          }
        });
        return;
      } else {
        f();
      }
    } catch (...) {
      c.completeError(std::current_exception());
      return;
    }
    detail::forwardResult(s, c);
  });
  return c.future();
}

template <class T>
Future<T> Future<T>::timeout(Duration limit) const {
  EventLoop& loop = state().loop();
  Completer<T> c(loop);
  auto timer = loop.startTimer(limit, Duration(0), [c, limit] {
    if (c.isCompleted()) return;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(limit).count();
    c.completeError(
        Error(ErrorKind::timeout, "Future not completed within " + std::to_string(ms) + " ms"));
  });
  state().listen([c, timer](detail::FutureState<T>& s) {
    if (timer->loop) timer->loop->cancelTimer(timer);
    if (!c.isCompleted()) detail::forwardResult(s, c);
  });
  return c.future();
}

}  // namespace toolkit

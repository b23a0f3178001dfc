// Stream<T>: a sequence of data and error events ending with "done". StreamController<T> is the
// producer's side, single-subscription (one listener ever; events added before it listens are
// kept for it) or broadcast (any number of listeners; an event reaches those listening when it
// is added, and is dropped when nobody listens). Main thread only.
//
// Events reach a listener asynchronously, as microtasks, in the order they were added. After
// cancel() the listener gets nothing more, and the producer's onCancel hook runs at once so it
// can stop its source (for broadcast: when the last listener leaves). The hook also runs when a
// listener goes because the stream is done. An error event with no onError callback goes to the
// loop's uncaught-error handler; an exception thrown by a listener callback goes there too.
#pragma once

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "toolkit/async/error.h"
#include "toolkit/async/event_loop.h"
#include "toolkit/async/future.h"

namespace toolkit {

// The callbacks of one listener; any may be empty.
template <class T>
struct StreamListener {
  std::function<void(const T&)> onData = {};
  std::function<void(std::exception_ptr)> onError = {};
  std::function<void()> onDone = {};
  bool cancelOnError = false;  // end the subscription after the first error event
};

// Hooks of the producer, called synchronously on the main thread.
struct StreamControllerHooks {
  std::function<void()> onListen = {};  // a listener arrived (broadcast: the first one)
  std::function<void()> onCancel = {};  // the listener left (broadcast: the last one)
};

namespace detail {
class SubscriptionCore {
 public:
  virtual ~SubscriptionCore() = default;
  virtual void cancel() = 0;
  virtual void pause() = 0;
  virtual void resume() = 0;
  virtual bool isPaused() const = 0;
  virtual bool isActive() const = 0;
};
}  // namespace detail

// A listener's handle. Move-only; destroying it cancels the subscription unless detach()ed.
class StreamSubscription {
 public:
  StreamSubscription() = default;
  explicit StreamSubscription(std::shared_ptr<detail::SubscriptionCore> core)
      : core_(std::move(core)) {}
  ~StreamSubscription() { cancel(); }
  StreamSubscription(StreamSubscription&&) noexcept = default;
  StreamSubscription& operator=(StreamSubscription&& other) noexcept {
    if (this != &other) {
      cancel();
      core_ = std::move(other.core_);
    }
    return *this;
  }

  // No more events after this; idempotent.
  void cancel() {
    if (core_) core_->cancel();
  }
  // Holds events back (kept, in order) until resume().
  void pause() {
    if (core_) core_->pause();
  }
  void resume() {
    if (core_) core_->resume();
  }
  bool isPaused() const { return core_ && core_->isPaused(); }
  // False once cancelled or done.
  bool isActive() const { return core_ && core_->isActive(); }
  // Lets the subscription go on without this handle (until done or cancelled elsewhere).
  void detach() noexcept { core_.reset(); }
  // For the async layer itself.
  const std::shared_ptr<detail::SubscriptionCore>& core() const noexcept { return core_; }

 private:
  std::shared_ptr<detail::SubscriptionCore> core_;
};

namespace detail {

template <class T>
class StreamSource {
 public:
  virtual ~StreamSource() = default;
  virtual StreamSubscription listen(StreamListener<T> listener) = 0;
  virtual bool isBroadcast() const = 0;
};

template <class T>
struct StreamEvent {
  enum class Kind { data, error, done } kind;
  std::optional<T> value;
  std::exception_ptr error;
};

template <class T>
class ControllerState;

template <class T>
class ControllerSubscription final
    : public SubscriptionCore,
      public std::enable_shared_from_this<ControllerSubscription<T>> {
 public:
  ControllerSubscription(std::weak_ptr<ControllerState<T>> owner, EventLoop& loop,
                         StreamListener<T> listener)
      : owner_(std::move(owner)), loop_(&loop), listener_(std::move(listener)) {}

  void enqueue(StreamEvent<T> event) {
    if (!active_) return;
    pending_.push_back(std::move(event));
    schedule();
  }

  void cancel() override { end(); }
  void pause() override {
    if (active_) paused_ = true;
  }
  void resume() override {
    if (!paused_) return;
    paused_ = false;
    schedule();
  }
  bool isPaused() const override { return paused_; }
  bool isActive() const override { return active_; }

 private:
  void schedule() {
    if (scheduled_ || delivering_ || paused_ || !active_ || pending_.empty()) return;
    scheduled_ = true;
    loop_->postMicrotask([self = this->shared_from_this()] { self->flush(); });
  }

  void flush() {
    scheduled_ = false;
    delivering_ = true;
    while (active_ && !paused_ && !pending_.empty()) {
      StreamEvent<T> event = std::move(pending_.front());
      pending_.pop_front();
      deliver(event);
    }
    delivering_ = false;
    if (!active_) listener_ = {};  // ended meanwhile: release the captures now
  }

  void deliver(const StreamEvent<T>& event) {
    try {
      switch (event.kind) {
        case StreamEvent<T>::Kind::data:
          if (listener_.onData) listener_.onData(*event.value);
          break;
        case StreamEvent<T>::Kind::error:
          if (listener_.onError) {
            listener_.onError(event.error);
          } else {
            loop_->reportUncaughtError(event.error);
          }
          if (listener_.cancelOnError) end();
          break;
        case StreamEvent<T>::Kind::done: {
          auto onDone = listener_.onDone;
          end();
          if (onDone) onDone();
          break;
        }
      }
    } catch (...) {
      loop_->reportUncaughtError(std::current_exception());
    }
  }

  // Stops delivery and tells the producer.
  void end() {
    if (!active_) return;
    active_ = false;
    paused_ = false;
    pending_.clear();
    auto keepAlive = this->shared_from_this();
    if (auto owner = owner_.lock()) owner->removeSubscription(this);
    if (!delivering_) listener_ = {};
  }

  std::weak_ptr<ControllerState<T>> owner_;
  EventLoop* loop_;
  StreamListener<T> listener_;
  std::deque<StreamEvent<T>> pending_;
  bool active_ = true;
  bool paused_ = false;
  bool scheduled_ = false;
  bool delivering_ = false;
};

template <class T>
class ControllerState final : public StreamSource<T>,
                              public std::enable_shared_from_this<ControllerState<T>> {
 public:
  ControllerState(EventLoop& loop, bool broadcast, StreamControllerHooks hooks)
      : loop_(&loop), broadcast_(broadcast), hooks_(std::move(hooks)) {}

  StreamSubscription listen(StreamListener<T> listener) override {
    if (!broadcast_ && listenedOnce_) {
      throw Error(ErrorKind::state, "Stream has already been listened to");
    }
    listenedOnce_ = true;
    auto sub = std::make_shared<ControllerSubscription<T>>(this->weak_from_this(), *loop_,
                                                           std::move(listener));
    if (broadcast_ && closed_) {
      sub->enqueue({StreamEvent<T>::Kind::done, std::nullopt, nullptr});
      return StreamSubscription(sub);
    }
    subscriptions_.push_back(sub);
    for (auto& event : buffer_)
      sub->enqueue(std::move(event));
    buffer_.clear();
    if ((!broadcast_ || subscriptions_.size() == 1) && hooks_.onListen) hooks_.onListen();
    return StreamSubscription(sub);
  }
  bool isBroadcast() const override { return broadcast_; }

  void add(StreamEvent<T> event) {
    if (closed_) {
      throw Error(ErrorKind::state, "Cannot add an event to a closed stream");
    }
    if (event.kind == StreamEvent<T>::Kind::done) closed_ = true;
    if (!broadcast_ && !listenedOnce_) {
      buffer_.push_back(std::move(event));
      return;
    }
    // enqueue() only queues (listeners run later, as microtasks), so the list cannot change
    // meanwhile. The last listener takes the event itself; the others get copies.
    if (subscriptions_.empty()) return;
    for (std::size_t i = 0; i + 1 < subscriptions_.size(); ++i)
      subscriptions_[i]->enqueue(event);
    subscriptions_.back()->enqueue(std::move(event));
  }

  void removeSubscription(ControllerSubscription<T>* sub) {
    auto keepAlive = this->shared_from_this();
    for (auto it = subscriptions_.begin(); it != subscriptions_.end(); ++it) {
      if (it->get() == sub) {
        subscriptions_.erase(it);
        if ((!broadcast_ || subscriptions_.empty()) && hooks_.onCancel) hooks_.onCancel();
        return;
      }
    }
  }

  bool hasListener() const { return !subscriptions_.empty(); }
  bool isClosed() const { return closed_; }
  EventLoop& loop() const { return *loop_; }

 private:
  EventLoop* loop_;
  bool broadcast_;
  StreamControllerHooks hooks_;
  bool closed_ = false;
  bool listenedOnce_ = false;
  std::vector<std::shared_ptr<ControllerSubscription<T>>> subscriptions_;
  std::deque<StreamEvent<T>> buffer_;  // single-subscription events before the listener came
};

// Passes each event of `parent` through a function, at the time the parent delivers it.
template <class T, class U>
class TransformSource final : public StreamSource<U> {
 public:
  // `onData` gets the parent's value and the downstream listener.
  using Step = std::function<void(const T&, const StreamListener<U>&)>;
  TransformSource(std::shared_ptr<StreamSource<T>> parent, Step step)
      : parent_(std::move(parent)), step_(std::move(step)) {}

  StreamSubscription listen(StreamListener<U> listener) override {
    auto downstream = std::make_shared<StreamListener<U>>(std::move(listener));
    StreamListener<T> upstream;
    upstream.onData = [downstream, step = step_](const T& value) {
      try {
        step(value, *downstream);
      } catch (...) {
        if (downstream->onError) {
          downstream->onError(std::current_exception());
        } else {
          EventLoop::currentOrThrow().reportUncaughtError(std::current_exception());
        }
      }
    };
    if (downstream->onError) {
      upstream.onError = [downstream](std::exception_ptr e) { downstream->onError(std::move(e)); };
    }
    if (downstream->onDone) upstream.onDone = [downstream] { downstream->onDone(); };
    upstream.cancelOnError = downstream->cancelOnError;
    return parent_->listen(std::move(upstream));
  }
  bool isBroadcast() const override { return parent_->isBroadcast(); }

 private:
  std::shared_ptr<StreamSource<T>> parent_;
  Step step_;
};

}  // namespace detail

template <class T>
class Stream {
 public:
  using ValueType = T;

  // An empty handle; listening to it throws Error(uninitialised).
  Stream() = default;
  explicit Stream(std::shared_ptr<detail::StreamSource<T>> source) : source_(std::move(source)) {}

  bool valid() const noexcept { return source_ != nullptr; }
  bool isBroadcast() const { return source().isBroadcast(); }

  // Throws Error(state) on a second listen to a single-subscription stream.
  [[nodiscard]] StreamSubscription listen(StreamListener<T> listener) const {
    return source().listen(std::move(listener));
  }

  // Each value through `f` (which may throw: the exception becomes an error event).
  template <class F>
  auto map(F f) const {
    using U = std::decay_t<std::invoke_result_t<F&, const T&>>;
    auto step = [f = std::move(f)](const T& value, const StreamListener<U>& down) mutable {
      U mapped = f(value);
      if (down.onData) down.onData(mapped);
    };
    return Stream<U>(std::make_shared<detail::TransformSource<T, U>>(source_, std::move(step)));
  }

  // Only the values for which `keep` is true.
  template <class P>
  Stream where(P keep) const {
    auto step = [keep = std::move(keep)](const T& value, const StreamListener<T>& down) mutable {
      if (keep(value) && down.onData) down.onData(value);
    };
    return Stream(std::make_shared<detail::TransformSource<T, T>>(source_, std::move(step)));
  }

  // The first value (then the subscription is cancelled), the first error, or Error(state)
  // "No element" if the stream ends empty.
  Future<T> first() const {
    Completer<T> completer;
    auto self = std::make_shared<std::weak_ptr<detail::SubscriptionCore>>();
    auto stop = [self] {
      if (auto core = self->lock()) core->cancel();
    };
    StreamListener<T> listener{
        .onData =
            [completer, stop](const T& value) {
              if (!completer.isCompleted()) completer.complete(value);
              stop();
            },
        .onError =
            [completer, stop](std::exception_ptr error) {
              if (!completer.isCompleted()) completer.completeError(std::move(error));
              stop();
            },
        .onDone =
            [completer] {
              if (!completer.isCompleted()) {
                completer.completeError(Error(ErrorKind::state, "No element"));
              }
            },
    };
    StreamSubscription sub = listen(std::move(listener));
    *self = sub.core();
    sub.detach();
    return completer.future();
  }

 private:
  detail::StreamSource<T>& source() const {
    if (!source_) throw Error(ErrorKind::uninitialised, "empty Stream used");
    return *source_;
  }
  std::shared_ptr<detail::StreamSource<T>> source_;
};

// The producer's handle; copies share one stream. Main thread only.
template <class T>
class StreamController {
 public:
  // A single-subscription controller on the current loop (throws Error(state) if none).
  explicit StreamController(StreamControllerHooks hooks = {})
      : StreamController(EventLoop::currentOrThrow(), false, std::move(hooks)) {}
  // A broadcast controller on the current loop.
  static StreamController broadcast(StreamControllerHooks hooks = {}) {
    return StreamController(EventLoop::currentOrThrow(), true, std::move(hooks));
  }

  Stream<T> stream() const { return Stream<T>(state_); }

  // Each throws Error(state) once the controller is closed.
  void add(T value) const {
    state_->add({detail::StreamEvent<T>::Kind::data, std::move(value), nullptr});
  }
  void addError(std::exception_ptr error) const {
    if (!error) error = makeError(ErrorKind::argument, "addError with no error");
    state_->add({detail::StreamEvent<T>::Kind::error, std::nullopt, std::move(error)});
  }
  template <class E>
  requires std::derived_from<E, std::exception>
  void addError(E error) const { addError(std::make_exception_ptr(std::move(error))); }
  // Ends the stream (listeners get onDone after the events before it). Idempotent.
  void close() const {
    if (!state_->isClosed()) state_->add({detail::StreamEvent<T>::Kind::done, std::nullopt, {}});
  }

  bool hasListener() const { return state_->hasListener(); }
  bool isClosed() const { return state_->isClosed(); }
  bool isBroadcast() const { return state_->isBroadcast(); }

 private:
  StreamController(EventLoop& loop, bool broadcast, StreamControllerHooks hooks)
      : state_(std::make_shared<detail::ControllerState<T>>(loop, broadcast, std::move(hooks))) {}
  std::shared_ptr<detail::ControllerState<T>> state_;
};

}  // namespace toolkit

// Lifetime: a weak view of a State's life that asynchronous code can test after the state is
// gone. Main thread only.
//
// A State is destroyed with its element, so anything that runs later (a `then` callback, a
// coroutine resuming after `co_await`) must never reach the state through a raw `this` before it
// knows the state still lives. A Lifetime is a cheap value copied into the callback or the
// coroutine frame; `alive()` reads only that copy, never the state.
//
//   Task ProfileState::load() {                 // a member coroutine
//     auto life = lifetime();                   // copied into the frame
//     auto user = co_await life.guard(api.load());
//     // Reached only while the state is mounted; otherwise the coroutine ended quietly.
//     setState([&] { user_ = std::move(user); });
//   }
//
//   api.load().then(lifetime().bind([this](User u) { setState([&] { user_ = u; }); }));
//
// `guard(future)` resumes the coroutine only when the state is still mounted at the moment the
// future completes; if it is not, the coroutine frame is destroyed without resuming (its locals'
// destructors run and must not touch the state), and the future's error, if any, counts as
// handled. A coroutine returning Future<T> that ends this way abandons its own future.
//
// Flows that close their own element and go on afterwards (a dialog whose button pops the dialog,
// then shows progress, calls the backend and opens a result dialog) must not be member
// coroutines of the closing state at all: write them as free coroutines that take everything they
// need by value and open every later dialog on the app's navigator key, never on the closed
// dialog's context.
#pragma once

#include <coroutine>
#include <memory>
#include <utility>

#include "toolkit/async/future.h"

namespace toolkit {

namespace detail {
// Shared by a State and the Lifetimes it hands out; `mounted` turns false at dispose, and the
// block expires when the state is destroyed.
struct LifeBlock {
  bool mounted = false;
};

template <class T>
struct GuardedAwaiter {
  std::shared_ptr<FutureState<T>> state;
  std::weak_ptr<const LifeBlock> life;

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) {
    auto st = state;
    st->listen([owner = std::make_shared<HandleOwner>(h), life = life](FutureState<T>&) {
      auto block = life.lock();
      if (block && block->mounted) owner->resume();
      // Otherwise the owner, released with this callback, destroys the frame unresumed.
    });
  }
  T await_resume() const { return FutureAwaiter<T>{state}.await_resume(); }
};
}  // namespace detail

class Lifetime {
 public:
  // A lifetime that was never alive.
  Lifetime() = default;
  explicit Lifetime(std::weak_ptr<const detail::LifeBlock> block) : block_(std::move(block)) {}

  // True while the state exists and is mounted. Safe to call after the state was destroyed.
  bool alive() const {
    auto block = block_.lock();
    return block && block->mounted;
  }

  // An awaitable for `future` that resumes the awaiting coroutine only while alive() (see the
  // header comment). Takes the future by value; an empty future throws Error(uninitialised).
  template <class T>
  detail::GuardedAwaiter<T> guard(Future<T> future) const {
    return {future.stateHandle(), block_};
  }

  // Wraps a callback so that it does nothing unless alive() when it is called.
  template <class F>
  auto bind(F fn) const {
    return [life = *this, fn = std::move(fn)](auto&&... args) {
      if (!life.alive()) return;
      fn(std::forward<decltype(args)>(args)...);
    };
  }

 private:
  std::weak_ptr<const detail::LifeBlock> block_;
};

}  // namespace toolkit

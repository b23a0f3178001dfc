#include "backend/testing/loop_pump.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace backend::testing {

namespace {
// The longest a round waits for a post: a condition on something outside the loop (a file
// another thread writes, a timer of a real clock) is seen this soon.
constexpr std::chrono::milliseconds kLongestWait{20};
}  // namespace

// --- CrossThreadPosts -------------------------------------------------------------------------

struct CrossThreadPosts::Shared {
  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  std::uint64_t posts = 0;
};

CrossThreadPosts::CrossThreadPosts(toolkit::EventLoop& loop)
    : loop_(loop), shared_(std::make_shared<Shared>()) {
  // The loop calls this from the posting thread for a cross-thread post, and from the main
  // thread when it has work of its own; a wake-up too many only costs one more round.
  loop_.setWakeUpHandler([shared = shared_](toolkit::TimePoint) {
    {
      std::lock_guard lock(shared->mutex);
      ++shared->posts;
    }
    shared->changed.notify_all();
  });
}

CrossThreadPosts::~CrossThreadPosts() {
  loop_.setWakeUpHandler(nullptr);
}

std::uint64_t CrossThreadPosts::count() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->posts;
}

void CrossThreadPosts::waitBeyond(std::uint64_t seen,
                                  std::chrono::steady_clock::time_point deadline) const {
  std::unique_lock lock(shared_->mutex);
  shared_->changed.wait_until(lock, deadline, [&] { return shared_->posts > seen; });
}

// --- LoopPump ---------------------------------------------------------------------------------

LoopPump::LoopPump(toolkit::EventLoop& loop, std::function<bool()> turn)
    : loop_(loop),
      turn_(turn ? std::move(turn) : std::function<bool()>([this] {
        loop_.runUntilIdle();
        return false;
      })),
      posts_(loop) {}

bool LoopPump::pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const std::uint64_t seen = posts_.count();
    const bool moreComing = turn_();
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    // Otherwise only another thread can make work ready again.
    if (!moreComing && !loop_.hasReadyWork()) {
      posts_.waitBeyond(seen, std::min(until, std::chrono::steady_clock::now() + kLongestWait));
    }
  }
}

void LoopPump::settle(const engine::HeadlessMessengerPair& pair) {
  // Quiet three rounds in a row: a reply can start the next write of a chain in the same round,
  // and a store thread may post a moment after its answer, so a quiet round gives it a
  // millisecond (ended early by the post).
  using std::chrono::steady_clock;
  const auto until = steady_clock::now() + std::chrono::seconds(10);
  for (int quietRounds = 0; quietRounds < 3;) {
    const std::uint64_t seen = posts_.count();
    const bool moreComing = turn_();
    const bool idle = !loop_.hasReadyWork();
    if (pair.pendingCount() == 0 && idle) {
      ++quietRounds;
      posts_.waitBeyond(seen, std::min(until, steady_clock::now() + std::chrono::milliseconds(1)));
    } else {
      quietRounds = 0;
      if (!moreComing && idle) posts_.waitBeyond(seen, until);
    }
    if (steady_clock::now() >= until) throw std::runtime_error("backend traffic did not settle");
  }
}

}  // namespace backend::testing

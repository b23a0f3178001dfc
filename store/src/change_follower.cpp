#include "change_follower.h"

#include <set>

namespace store::detail {

ChangeFollower::ChangeFollower(const std::filesystem::path& dir, const std::string& dbFile,
                               uint64_t origin, std::chrono::milliseconds pollInterval,
                               ListenerHub& listeners)
    : origin_(origin), pollInterval_(pollInterval), listeners_(listeners) {
  pollDb_.open(dbFile);
  {
    auto s = pollDb_.prepare("SELECT coalesce(max(seq), 0) FROM changes");
    s.step();
    lastSeq_ = s.integer(0);
  }
  wake_ = std::make_unique<WakeSignal>(dir / "documents.wake");
}

void ChangeFollower::start() {
  follower_ = std::thread([this] { followLoop(); });
}

void ChangeFollower::stop() {
  if (stopping_.exchange(true)) return;
  wake_->wakeAll();
  if (follower_.joinable()) follower_.join();
}

// Follows the change log: woken by other processes' commits, and by the poll interval for
// writers that send no wake-up.
void ChangeFollower::followLoop() {
  uint64_t dataVersion = 0;
  uint32_t signalled = wake_->current();
  while (true) {
    wake_->wait(signalled, pollInterval_);
    // Read before looking, so a commit signalled while we look ends the next wait at once.
    signalled = wake_->current();
    if (stopping_) return;
    try {
      // data_version changes only when another connection committed: a cheap check.
      auto v = pollDb_.prepare("PRAGMA data_version");
      v.step();
      uint64_t now = static_cast<uint64_t>(v.integer(0));
      if (now == dataVersion) continue;
      dataVersion = now;
      std::set<DocKey> changed;
      bool everything = false;
      int64_t first = -1;
      int64_t before = lastSeq_;
      {
        auto s = pollDb_.prepare(
            "SELECT seq, origin, coll, id FROM changes WHERE seq > ?1 ORDER BY seq");
        s.bind(1, lastSeq_);
        while (s.step()) {
          int64_t seq = s.integer(0);
          if (first < 0) first = seq;
          lastSeq_ = seq;
          if (static_cast<uint64_t>(s.integer(1)) == origin_) continue;
          changed.insert({std::string(s.text(2)), std::string(s.text(3))});
        }
      }
      // The rows just after the last one read were pruned: we cannot know what changed.
      if (first > before + 1) everything = true;
      if (!changed.empty() || everything) listeners_.committed(std::move(changed), everything);
    } catch (const StoreError&) {
      // A busy or briefly unreadable database is retried on the next tick.
    }
  }
}

}  // namespace store::detail

// The gesture arena: recognizers that saw the same pointer go down compete, and exactly one
// wins (the first to claim it, the last one left, or the innermost when the pointer goes up).
// Main thread only.
#pragma once

#include <unordered_map>
#include <vector>

namespace toolkit {

class EventLoop;

class GestureArenaMember {
 public:
  virtual ~GestureArenaMember() = default;
  virtual void acceptGesture(int pointer) = 0;
  virtual void rejectGesture(int pointer) = 0;
};

class GestureArena {
 public:
  void add(int pointer, GestureArenaMember& member);
  // No more members join (after the down event was dispatched); a lone member wins now.
  void close(int pointer);
  // The pointer went up: if still undecided, the first member (the innermost hit) wins.
  void sweep(int pointer);
  // A member claims the win or gives up.
  void resolve(int pointer, GestureArenaMember& member, bool accepted);
  // A held arena is not decided by the pointer going up until released (a double tap waits
  // for its second press this way).
  void hold(int pointer);
  void release(int pointer);
  // Drops a member from every arena without callbacks (it is being destroyed).
  void removeMember(GestureArenaMember& member);
  bool isOpen(int pointer) const;

 private:
  struct Arena {
    std::vector<GestureArenaMember*> members{};
    bool open = true;
    bool held = false;
    bool sweepPending = false;
    GestureArenaMember* eagerWinner = nullptr;
  };
  void resolveInFavorOf(int pointer, GestureArenaMember* winner);
  void resolveIfLastLeft(int pointer);
  std::unordered_map<int, Arena> arenas_{};
};

// What a render box receiving a pointer event can reach: the arena, the loop for timers, and
// the claim on a scroll signal (only the innermost handler of a wheel event acts on it).
class PointerDispatch {
 public:
  PointerDispatch(GestureArena& arena, EventLoop* loop) : arena_(arena), loop_(loop) {}
  GestureArena& arena() { return arena_; }
  EventLoop* loop() { return loop_; }
  // True for the first caller per scroll event.
  bool claimSignal() {
    if (signalClaimed_) return false;
    signalClaimed_ = true;
    return true;
  }
  void resetSignal() { signalClaimed_ = false; }

 private:
  GestureArena& arena_;
  EventLoop* loop_{};
  bool signalClaimed_ = false;
};

}  // namespace toolkit

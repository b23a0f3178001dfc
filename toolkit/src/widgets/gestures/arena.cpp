/*
 * Decides which of the members competing for one pointer gets it. Members join a per-pointer
 * arena. Closing it either hands the pointer to a member that accepted early or resolves it once a
 * single member is left. Sweep forces the first member to win, unless the arena is held, in which
 * case the sweep waits for release. A member that rejects is removed and told so. Resolving erases
 * the arena, rejects every other member and then accepts the winner.
 */
#include "toolkit/widgets/gestures/arena.h"

#include <algorithm>

namespace toolkit {

void GestureArena::add(int pointer, GestureArenaMember& member) {
  Arena& a = arenas_[pointer];
  // Adding a member twice is ignored, so each member is notified once per pointer.
  if (std::find(a.members.begin(), a.members.end(), &member) == a.members.end()) {
    a.members.push_back(&member);
  }
}

bool GestureArena::isOpen(int pointer) const {
  auto it = arenas_.find(pointer);
  return it != arenas_.end() && it->second.open;
}

void GestureArena::close(int pointer) {
  auto it = arenas_.find(pointer);
  if (it == arenas_.end()) return;
  it->second.open = false;
  if (it->second.eagerWinner) {
    resolveInFavorOf(pointer, it->second.eagerWinner);
  } else {
    resolveIfLastLeft(pointer);
  }
}

void GestureArena::hold(int pointer) {
  auto it = arenas_.find(pointer);
  if (it != arenas_.end()) it->second.held = true;
}

void GestureArena::release(int pointer) {
  auto it = arenas_.find(pointer);
  if (it == arenas_.end()) return;
  it->second.held = false;
  if (it->second.sweepPending) sweep(pointer);
}

void GestureArena::sweep(int pointer) {
  auto it = arenas_.find(pointer);
  if (it == arenas_.end()) return;
  if (it->second.held) {
    // The sweep is remembered, and release runs it once the hold ends.
    it->second.sweepPending = true;
    return;
  }
  if (it->second.members.empty()) {
    arenas_.erase(it);
    return;
  }
  // In a forced sweep, the member that joined first wins.
  resolveInFavorOf(pointer, it->second.members.front());
}

void GestureArena::resolve(int pointer, GestureArenaMember& member, bool accepted) {
  auto it = arenas_.find(pointer);
  if (it == arenas_.end()) return;
  Arena& a = it->second;
  auto m = std::find(a.members.begin(), a.members.end(), &member);
  if (m == a.members.end()) return;
  if (accepted) {
    if (a.open) {
      // Only the first acceptance while open is kept; later acceptors lose when the arena closes.
      if (!a.eagerWinner) a.eagerWinner = &member;
    } else {
      resolveInFavorOf(pointer, &member);
    }
    return;
  }
  a.members.erase(m);
  if (a.eagerWinner == &member) a.eagerWinner = nullptr;
  member.rejectGesture(pointer);
  // While the arena is still open, a single remaining member does not win yet; close decides.
  if (!a.open) resolveIfLastLeft(pointer);
}

void GestureArena::resolveIfLastLeft(int pointer) {
  auto it = arenas_.find(pointer);
  if (it == arenas_.end()) return;
  if (it->second.members.empty()) {
    arenas_.erase(it);
  } else if (it->second.members.size() == 1) {
    resolveInFavorOf(pointer, it->second.members.front());
  }
}

void GestureArena::resolveInFavorOf(int pointer, GestureArenaMember* winner) {
  auto it = arenas_.find(pointer);
  if (it == arenas_.end()) return;
  // The arena is gone before any callback runs, so callbacks may start new gestures.
  std::vector<GestureArenaMember*> members = std::move(it->second.members);
  arenas_.erase(it);
  for (GestureArenaMember* m : members) {
    if (m != winner) m->rejectGesture(pointer);
  }
  // The winner is accepted after all the losers have been rejected.
  winner->acceptGesture(pointer);
}

void GestureArena::removeMember(GestureArenaMember& member) {
  for (auto it = arenas_.begin(); it != arenas_.end();) {
    // Nobody is told they won or lost here, and an arena left with a single member is not
    // resolved.
    std::erase(it->second.members, &member);
    if (it->second.eagerWinner == &member) it->second.eagerWinner = nullptr;
    if (it->second.members.empty()) {
      it = arenas_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace toolkit

// The driver's commands, run on the main thread against the binding's tree: the part of the
// driver that finds and acts, apart from the socket that carries the requests.
#pragma once

#include <functional>
#include <memory>

#include <nlohmann/json.hpp>

#include "toolkit/driving/finder.h"
#include "toolkit/widgets/binding.h"

namespace toolkit::driver_detail {

using Json = nlohmann::json;
// Called once per request with its answer: {"ok": true, ...} or {"ok": false, "error": "..."}.
using Reply = std::function<void(Json reply)>;

// Builds a finder from its JSON description ({"key": ...}, {"text": ...}, {"textContaining":
// ...}, {"type": ...}, {"icon": codepoint}; optional "below": <finder> and "index": n).
// Throws std::invalid_argument for a description it does not know.
Finder finderFromJson(const Json& description);

// Runs requests against `binding`. Gestures play in real time on the binding's loop; waits
// poll the tree until they match or their deadline passes. Main thread only; pending work is
// dropped (and never replied to) when the runner is destroyed.
class CommandRunner {
 public:
  explicit CommandRunner(WidgetsBinding& binding);
  ~CommandRunner();
  CommandRunner(const CommandRunner&) = delete;
  CommandRunner& operator=(const CommandRunner&) = delete;

  // Runs one request (already checked for its token); `reply` may be called before this
  // returns or later from the loop. A request that comes while the tree lags a change (state
  // set, a route pushed, but the frame that builds it not drawn yet) runs after that frame, or
  // after a second when no frame comes, so that it sees what the program did before it.
  void run(const Json& request, Reply reply);

  // What gestures and waits in flight hold on to (weakly: the runner may go first).
  struct State;

 private:
  std::shared_ptr<State> state_;
  std::unique_ptr<FinderRootScope> finderScope_;
};

}  // namespace toolkit::driver_detail

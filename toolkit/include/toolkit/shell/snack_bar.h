// Snack bars: short messages at the bottom of the window, shown one at a time by the
// app-wide messenger, each for its own duration; later messages wait in a queue. Main thread
// only.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "toolkit/async/future.h"
#include "toolkit/async/timer.h"
#include "toolkit/painting/color.h"
#include "toolkit/widgets/framework/key.h"
#include "toolkit/widgets/framework/state.h"

namespace toolkit {

// One message: its content over a bar of `backgroundColor` (default a dark grey), white text
// of size 14 unless the content says otherwise.
class SnackBar final : public StatelessWidget {
 public:
  struct Props {
    KeyPtr key;
    WidgetPtr content;
    std::optional<Color> backgroundColor;
    Duration duration = std::chrono::seconds(4);
  };
  explicit SnackBar(Props p) : StatelessWidget(p.key), props(std::move(p)) {}
  const Props props;
  WidgetPtr build(BuildContext& context) const override;
};
using SnackBarPtr = std::shared_ptr<const SnackBar>;

enum class SnackBarClosedReason { timeout, hide, remove };

// Shows snack bars over its child (normally above the navigator, so that messages outlive a
// change of screen).
class SnackBarMessenger final : public StatefulWidget {
 public:
  struct Props {
    KeyPtr key;  // usually a GlobalKey<SnackBarMessengerState>
    WidgetPtr child;
  };
  explicit SnackBarMessenger(Props p) : StatefulWidget(p.key), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<StateBase> createState() const override;

  // The nearest messenger above the context, or null.
  static class SnackBarMessengerState* maybeOf(BuildContext& context);
};

class SnackBarMessengerState final : public State<SnackBarMessenger> {
 public:
  // Queues the message; it shows at once when nothing else does. The future completes when it
  // is gone (or, with remove, when the messenger goes away).
  Future<SnackBarClosedReason> showSnackBar(SnackBarPtr snackBar);
  // Ends the message on screen (the next one follows).
  void hideCurrentSnackBar();
  // Ends the message on screen and drops the queued ones.
  void clearSnackBars();

  // The message on screen, null when none.
  const SnackBar* current() const { return queue_.empty() ? nullptr : queue_.front().bar.get(); }
  // Messages waiting behind the one on screen.
  size_t waitingCount() const { return queue_.empty() ? 0 : queue_.size() - 1; }
  // Those messages, the next one first.
  std::vector<SnackBarPtr> waiting() const;

  // A scaffold on view shows the message itself, above its bottom bar; while one does, the
  // messenger does not draw it at the window's bottom edge.
  void setHost(const void* host, bool hosting);

  void dispose() override;
  WidgetPtr build(BuildContext& context) override;

 private:
  struct Entry {
    SnackBarPtr bar;
    Completer<SnackBarClosedReason> closed;
    int64_t serial = 0;
  };
  void showFront();
  void closeFront(SnackBarClosedReason reason);

  std::deque<Entry> queue_;
  std::vector<const void*> hosts_;
  Timer timer_;
  int64_t nextSerial_ = 1;
};

// The message on screen of the nearest messenger, keyed per message, for the scaffold that
// hosts it (the caller rebuilds when it changes); null when none.
WidgetPtr currentSnackBarOf(BuildContext& context);

// Shows `snackBar` through the messenger holding `messenger`; does nothing and returns false
// when none is mounted.
bool showSnackBar(const GlobalKey<SnackBarMessengerState>& messenger, SnackBarPtr snackBar);

}  // namespace toolkit

/*
 * Queues snack bars and shows one at a time. The front of the queue is the message on view. A
 * one-shot timer closes it after its duration, and closing completes its future with a reason and
 * then shows the next. The current message is exposed through an inherited scope that a hosting
 * scaffold reads. With no host registered, the messenger places the message at the bottom itself.
 * Each entry gets a serial, so a new message notifies dependents and gets a fresh element through
 * its key.
 */
#include "toolkit/shell/snack_bar.h"

#include <algorithm>
#include <stdexcept>

#include "toolkit/shell/theme.h"
#include "toolkit/widgets/widgets/basic.h"
#include "toolkit/widgets/widgets/container.h"
#include "toolkit/widgets/widgets/stack.h"
#include "toolkit/widgets/widgets/text.h"

namespace toolkit {

WidgetPtr SnackBar::build(BuildContext&) const {
  TextStyle style;
  style.color = colors::white;
  style.fontSize = 14;
  return make<Container>({
      .padding = EdgeInsets::symmetric(16, 14),
      .decoration = BoxDecoration{.color = props.backgroundColor.value_or(Color(0xFF323232)),
                                  .boxShadow = elevationShadows(6)},
      .child = make<DefaultTextStyle>({.style = style, .child = props.content}),
  });
}

std::unique_ptr<StateBase> SnackBarMessenger::createState() const {
  return std::make_unique<SnackBarMessengerState>();
}

SnackBarMessengerState* SnackBarMessenger::maybeOf(BuildContext& context) {
  return context.findAncestorStateOfType<SnackBarMessengerState>();
}

Future<SnackBarClosedReason> SnackBarMessengerState::showSnackBar(SnackBarPtr snackBar) {
  if (!snackBar) throw std::invalid_argument("showSnackBar of a null snack bar");
  Entry e{std::move(snackBar), Completer<SnackBarClosedReason>(), nextSerial_++};
  auto closed = e.closed.future();
  queue_.push_back(std::move(e));
  // Only a message that enters an empty queue starts showing. The others wait behind the front.
  if (queue_.size() == 1) showFront();
  return closed;
}

std::vector<SnackBarPtr> SnackBarMessengerState::waiting() const {
  std::vector<SnackBarPtr> out;
  // Index 0 is skipped because it is the message on view.
  for (size_t i = 1; i < queue_.size(); ++i)
    out.push_back(queue_[i].bar);
  return out;
}

void SnackBarMessengerState::showFront() {
  // Cancels the previous message's timer first, so its timeout cannot close the next message.
  timer_.cancel();
  if (queue_.empty()) return;
  // The duration runs from the moment the message appears, not from the call.
  timer_ = Timer::oneShot(queue_.front().bar->props.duration,
                          whenMounted([this] { closeFront(SnackBarClosedReason::timeout); }));
  if (mounted()) setState();
}

void SnackBarMessengerState::closeFront(SnackBarClosedReason reason) {
  if (queue_.empty()) return;
  // The entry leaves the queue before its future completes, and the next message is shown after.
  Entry done = std::move(queue_.front());
  queue_.pop_front();
  done.closed.complete(reason);
  showFront();
  // showFront returns early on an empty queue, so this rebuild is what removes the last message.
  if (queue_.empty() && mounted()) setState();
}

void SnackBarMessengerState::hideCurrentSnackBar() {
  closeFront(SnackBarClosedReason::hide);
}

void SnackBarMessengerState::clearSnackBars() {
  if (queue_.empty()) return;
  // Waiting messages close as removed, newest first. The one on view then closes as hidden.
  while (queue_.size() > 1) {
    queue_.back().closed.complete(SnackBarClosedReason::remove);
    queue_.pop_back();
  }
  closeFront(SnackBarClosedReason::hide);
}

void SnackBarMessengerState::dispose() {
  timer_.cancel();
  for (auto& e : queue_)
    e.closed.complete(SnackBarClosedReason::remove);
  queue_.clear();
}

namespace {
class SnackBarScope final : public InheritedWidget {
 public:
  SnackBarScope(WidgetPtr current, int64_t serial, WidgetPtr child)
      : InheritedWidget(nullptr, std::move(child)), current(std::move(current)), serial(serial) {}
  const WidgetPtr current;
  const int64_t serial;
  bool updateShouldNotify(const InheritedWidget& old) const override {
    // Only the serial is compared, since an equal serial means the same queued message.
    return static_cast<const SnackBarScope&>(old).serial != serial;
  }
};
}  // namespace

WidgetPtr currentSnackBarOf(BuildContext& context) {
  const auto* scope = context.dependOnInherited<SnackBarScope>();
  return scope ? scope->current : nullptr;
}

void SnackBarMessengerState::setHost(const void* host, bool hosting) {
  // Registering or unregistering twice is a no-op, so hosts stay unique.
  const bool had = std::find(hosts_.begin(), hosts_.end(), host) != hosts_.end();
  if (had == hosting) return;
  if (hosting) {
    hosts_.push_back(host);
  } else {
    std::erase(hosts_, host);
  }
  if (mounted()) setState();
}

WidgetPtr SnackBarMessengerState::build(BuildContext&) {
  WidgetPtr current;
  // An empty queue gives serial 0 and a null current.
  int64_t serial = 0;
  if (!queue_.empty()) {
    serial = queue_.front().serial;
    current = make<KeyedSubtree>({.key = valueKey(serial), .child = queue_.front().bar});
  }
  WidgetList children{widget().props.child};
  // Without a scaffold on view to host it, the message lies at the bottom edge.
  if (current && hosts_.empty()) {
    children.push_back(make<Positioned>({.left = 0, .right = 0, .bottom = 0, .child = current}));
  }
  return std::make_shared<SnackBarScope>(
      current, serial, make<Stack>({.fit = StackFit::expand, .children = std::move(children)}));
}

bool showSnackBar(const GlobalKey<SnackBarMessengerState>& messenger, SnackBarPtr snackBar) {
  SnackBarMessengerState* state = messenger.currentState();
  if (!state || !state->mounted()) return false;
  state->showSnackBar(std::move(snackBar));
  return true;
}

}  // namespace toolkit

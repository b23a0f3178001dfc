/*
 * Shows an announcements tile whose trailing badge reads "new" when the newest global
 * announcement's timestamp, in milliseconds, is later than the seen time kept in shared
 * preferences. The tile starts that check once in initState and keeps its future, so rebuilds
 * reuse the result. A tap first stores the newest announcement's time as seen, then pushes the
 * announcement chat route, and after the route closes it runs the check again through a callback
 * that only acts while the tile is mounted. Failures in the check or the store are logged and sent
 * to crash reporting; a failed check counts as nothing new.
 */
#include "widgets/announcement_conversation_tile.h"

#include <stdexcept>
#include <string>

#include "app_root.h"
#include "backend/crash.h"
#include "constants/collections.h"
#include "constants/fields.h"
#include "helpers/crash_reporting.h"
#include "localization/app_localizations.h"
#include "models/user_model.h"
#include "packages/os/preferences.h"
#include "screens/announcement_chat_screen.h"
#include "toolkit/async/coroutine.h"
#include "toolkit/controls/circle_avatar.h"
#include "toolkit/controls/icons.h"
#include "toolkit/controls/list_tile.h"
#include "toolkit/foundation/debug_log.h"
#include "toolkit/scrolling/async_builders.h"
#include "toolkit/shell/theme.h"
#include "toolkit/widgets/widgets.h"
#include "widgets/custom_badge.h"

namespace app {

using namespace toolkit;

namespace {

// Rethrows the captured exception to read its message; anything not derived from std::exception is
// described as "unknown error". It needs a non-null pointer.
std::string describe(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

// The newest announcement, if any.
Future<std::optional<backend::DocumentSnapshot>> newestAnnouncement() {
  // Ordered by the timestamp field and cut to one document; an empty collection gives an empty
  // snapshot.
  const backend::QuerySnapshot newest = co_await UserModel::instance()
                                            .documents()
                                            .collection(collections::kGlobalAnnouncements)
                                            .orderBy(fields::kTimestamp, true)
                                            .limit(1)
                                            .get();
  if (newest.empty()) co_return std::nullopt;
  co_return newest.docs().front();
}

Future<bool> checkForNew() {
  // Every path inside the try block ends in co_return, so the lines after the catch run only once
  // an exception has been captured.
  std::exception_ptr failure;
  try {
    const std::optional<backend::DocumentSnapshot> newest = co_await newestAnnouncement();
    if (!newest) co_return false;
    const std::optional<std::int64_t> time = announcementMillis(*newest);
    if (!time) co_return false;
    const auto prefs = co_await packages::os::SharedPreferences::getInstance();
    // A missing stored value counts as 0, so any announcement with a positive time shows as new.
    const std::int64_t seen = prefs->getInt(kLatestAnnouncementSeenKey).value_or(0);
    // Strictly later: a stored time equal to the newest one means it has been seen.
    co_return *time > seen;
  } catch (...) {
    failure = std::current_exception();
  }
  debugLog("Error checking for new announcements: " + describe(failure));
  recordError(failure, backend::CrashReporter::currentStack(), "check_new_announcements");
  co_return false;
}

Future<void> markNewestSeen() {
  std::exception_ptr failure;
  try {
    const std::optional<backend::DocumentSnapshot> newest = co_await newestAnnouncement();
    if (newest) {
      const std::optional<std::int64_t> time = announcementMillis(*newest);
      // A newest announcement without a usable timestamp is logged and reported like any other
      // failure.
      if (!time) throw std::runtime_error("the newest announcement has no timestamp");
      const auto prefs = co_await packages::os::SharedPreferences::getInstance();
      co_await prefs->setInt(kLatestAnnouncementSeenKey, *time);
    }
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  debugLog("Error updating last seen announcement timestamp: " + describe(failure));
  recordError(failure, backend::CrashReporter::currentStack(), "update_announcement_seen");
}

// The room opens after the seen time is stored (or failed to be); the tile, if it still
// exists, checks again once the room has closed.
Task openRoom(std::function<void()> checkAgain) {
  // The seen time is stored, or its failure logged, before the route is pushed; the tile's next
  // check therefore finds nothing new.
  co_await markNewestSeen();
  NavigatorState* navigator = navigatorKey.currentState();
  // With no navigator the room does not open and checkAgain is never called.
  if (navigator == nullptr) co_return;
  auto pushed = navigator->push(AnnouncementChatScreen::route());
  co_await pushed.result;
  // Runs once the pushed route completes.
  checkAgain();
}

}  // namespace

std::optional<std::int64_t> announcementMillis(const backend::DocumentSnapshot& announcement) {
  const backend::Value* value = announcement.get(fields::kTimestamp);
  if (value == nullptr) return std::nullopt;
  const backend::Timestamp* stamp = value->getIf<backend::Timestamp>();
  if (stamp == nullptr) return std::nullopt;
  // Whole milliseconds, with the sub-millisecond part cut off: 1700000000 s and 500000000 ns give
  // 1700000000500.
  return stamp->seconds * 1000 + stamp->nanoseconds / 1'000'000;
}

std::unique_ptr<StateBase> AnnouncementConversationTile::createState() const {
  return std::make_unique<_AnnouncementConversationTileState>();
}

void _AnnouncementConversationTileState::initState() {
  // The future is made once here, so rebuilds reuse it rather than querying again.
  _hasNewFuture = _checkForNewAnnouncements();
}

Future<bool> _AnnouncementConversationTileState::_checkForNewAnnouncements() {
  return checkForNew();
}

void _AnnouncementConversationTileState::_handleTap() {
  // After the room closes, a new check replaces the future inside setState, which lets the
  // FutureBuilder show the fresh result.
  openRoom(whenMounted([this] { setState([&] { _hasNewFuture = _checkForNewAnnouncements(); }); }));
}

WidgetPtr _AnnouncementConversationTileState::build(BuildContext& context) {
  const ColorScheme& scheme = Theme::of(context).colorScheme;
  const AppLocalizations& i18n = AppLocalizations::of(context);
  const std::string newText = i18n.translate("new");
  return make<ListTile>({
      .leading = make<CircleAvatar>({
          .backgroundColor = scheme.primary,
          .child = make<Icon>({.icon = Icons::campaign, .color = colors::white}),
      }),
      .title = make<Text>(
          {.data = i18n.translate("announcements"), .style = {.weight = FontWeight::bold}}),
      .subtitle = make<Text>({.data = i18n.translate("official_news_and_updates")}),
      .trailing = make<FutureBuilder<bool>>({
          .future = _hasNewFuture,
          .builder = [newText](BuildContext&, const AsyncSnapshot<bool>& snapshot) -> WidgetPtr {
            // The badge shows only for a finished check whose result is true; while waiting, the
            // tile shows an empty box.
            if (snapshot.connectionState == ConnectionState::done && snapshot.hasData() &&
                snapshot.requireData())
              return make<CustomBadge>({.text = newText});
            return make<SizedBox>({});
          },
      }),
      .tileColor = scheme.primary.withAlpha(20),
      .onTap = whenMounted([this] { _handleTap(); }),
  });
}

}  // namespace app

#pragma once

// The first row of the conversations list: the announcement room, with a "new" badge while an
// announcement the user has not opened the room for exists.

#include <cstdint>
#include <optional>

#include "backend/documents.h"
#include "toolkit/async/future.h"
#include "toolkit/widgets/framework/state.h"

namespace app {

// The preference holding the time (ms since the epoch) of the newest announcement seen.
inline constexpr char kLatestAnnouncementSeenKey[] = "latest_announcement_seen_timestamp";

class AnnouncementConversationTile final : public toolkit::StatefulWidget {
 public:
  struct Props {
    toolkit::KeyPtr key{};
  };
  AnnouncementConversationTile() : StatefulWidget(nullptr) {}
  explicit AnnouncementConversationTile(Props p) : StatefulWidget(p.key) {}
  std::unique_ptr<toolkit::StateBase> createState() const override;
};

// Needs UserModel bound to the backend and the preferences configured. Main thread only.
class _AnnouncementConversationTileState final
    : public toolkit::State<AnnouncementConversationTile> {
 public:
  void initState() override;
  toolkit::WidgetPtr build(toolkit::BuildContext& context) override;

  // Whether an announcement newer than the stored seen time exists; false on any failure
  // (reported as "check_new_announcements").
  static toolkit::Future<bool> _checkForNewAnnouncements();
  // Stores the newest announcement's time as seen, opens the room and checks again once it
  // closes.
  void _handleTap();

 private:
  toolkit::Future<bool> _hasNewFuture;
};

// The time of an announcement's "timestamp" in whole milliseconds (nanoseconds truncated);
// nothing when the field is absent or still pending.
std::optional<std::int64_t> announcementMillis(const backend::DocumentSnapshot& announcement);

}  // namespace app

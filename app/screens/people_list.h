#pragma once

// The shape the four people lists share (who liked me and whom I liked, who visited me, whom I
// disliked, whom I blocked): a title bar, a section title and a three-column grid of profile
// cards read 20 records a page, newest first, the next page fetched when the grid is scrolled
// exactly to its end. A tap shows that user's profile in a dialog and records a visit; the
// lists that say so read their first page again when the dialog closes. A record whose user
// document is gone leaves the grid after the frame that found it.
//
// Each named screen derives its state from PeopleListState and gives it its lists' reads.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/page_request.h"
#include "api/visits_api.h"
#include "backend/documents.h"
#include "models/user.h"
#include "toolkit/async/coroutine.h"
#include "toolkit/async/future.h"
#include "toolkit/scrolling/scroll_controller.h"
#include "toolkit/widgets/framework/state.h"

namespace app {

// What one named screen shows.
struct PeopleListConfig {
  std::string titleKey;           // the title bar
  std::string iconName;           // the section title's and the empty panel's icon
  std::string emptyKey;           // the empty panel's text
  std::string pageTag;            // the profile cards' page tag
  bool reloadAfterDialog = true;  // read the first page again when a profile dialog closes
  struct List {
    std::string sectionKey;  // the section title while this list is shown
    std::string userField;   // the record field that names the user shown
  };
  std::vector<List> lists;  // one, or two for a screen with a direction switch
};

// Needs UserModel to hold the signed-in user and be bound to the backend. Main thread only.
class PeopleListState : public toolkit::StateBase {
 public:
  using Documents = std::vector<backend::DocumentSnapshot>;
  static constexpr char kNoMoreUsers[] = "No more users";
  static constexpr char kLoadMoreUsers[] = "load more users: ";

  explicit PeopleListState(PeopleListConfig config);

  void initState() override;
  void dispose() override;
  toolkit::WidgetPtr build(toolkit::BuildContext& context) override;

  // The records of list `list` read so far, in the order received; nothing before its first
  // page arrived.
  const std::optional<Documents>& records(int list) const { return lists_.at(list).docs; }
  bool hasMore(int list) const { return lists_.at(list).hasMore; }
  bool pageInFlight(int list) const { return lists_.at(list).inFlight; }
  int shownList() const { return shown_; }
  const std::shared_ptr<toolkit::ScrollController>& scrollController() const { return controller_; }

  // The end-of-scroll rule's action for the list shown: the next page when there may be one
  // and none is being read, else the "No more users" log line.
  void _loadMoreUsers();
  // Reads the first page of the list shown again and puts it in place of that list; paging
  // resumes after it, and pages of reads started before it are dropped.
  toolkit::Future<void> reload();
  // The tap on a card: the profile in a dialog and a visit recorded; the reload rule follows
  // the dialog's closing. Completes when the dialog has closed (and the reload was started).
  toolkit::Future<void> openProfile(User user);

 protected:
  // One page of list `list`; the first when `page.loadMore` is false.
  virtual toolkit::Future<backend::QuerySnapshot> readPage(int list, PageRequest page) = 0;
  // The VisitsApi this state records visits with (the visits screen also reads with it).
  VisitsApi& visitsApi() { return *visitsApi_; }
  // Shows list `list` (a direction switch) and rebuilds; nothing is read.
  void showList(int list);
  // What stands at the right end of the header row (the likes screen's switch); null: nothing.
  virtual toolkit::WidgetPtr headerAction(toolkit::BuildContext& context);

 private:
  struct ListState {
    std::optional<Documents> docs;
    std::optional<backend::DocumentSnapshot> lastDoc;
    bool hasMore = true;
    bool inFlight = false;
    int generation = 0;  // bumped by each reload of this list
  };

  toolkit::Future<void> loadFirstPage(int list, bool reloading);
  toolkit::Future<void> loadNextPage(int list);
  // Reads a page of list `list` as its one request in flight; nothing when a newer first page
  // was asked for meanwhile.
  toolkit::Future<std::optional<backend::QuerySnapshot>> readCurrent(int list, PageRequest page);
  void _loadMoreUsersListener();
  // Puts a page in list `list`: in place of it (a first page) or after it.
  void _updateUserList(int list, const Documents& page, bool replace);
  void removeRecord(int list, const std::string& recordId);
  toolkit::WidgetPtr _showProfiles(toolkit::BuildContext& context);
  toolkit::WidgetPtr buildCell(int list, const backend::DocumentSnapshot& record);
  // The one read of a user document per state (a rebuild reads nothing again).
  toolkit::Future<backend::DocumentSnapshot> userRead(const std::string& userId);

  const PeopleListConfig config_;
  std::vector<ListState> lists_;
  int shown_ = 0;
  std::optional<VisitsApi> visitsApi_;
  std::shared_ptr<toolkit::ScrollController> controller_ =
      std::make_shared<toolkit::ScrollController>();
  std::optional<toolkit::ChangeNotifier::ListenerId> scrollListener_;
  std::map<std::string, toolkit::Future<backend::DocumentSnapshot>> userReads_;
};

}  // namespace app

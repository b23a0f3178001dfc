#include "helpers/account_deletion.h"

#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "api/blocked_users_api.h"
#include "api/conversations_api.h"
#include "api/dislikes_api.h"
#include "api/likes_api.h"
#include "api/matches_api.h"
#include "api/messages_api.h"
#include "api/notifications_api.h"
#include "api/points_api.h"
#include "api/visits_api.h"
#include "constants/collections.h"
#include "helpers/crash_reporting.h"
#include "models/app_model.h"
#include "models/user.h"
#include "models/user_model.h"
#include "toolkit/async/coroutine.h"
#include "toolkit/async/error.h"
#include "toolkit/foundation/debug_log.h"

namespace app {

namespace {

using toolkit::Future;

// Keeps one step's failures: each is reported at once with the step's reason, and the step's
// log line is written only when nothing of it failed.
class Step {
 public:
  explicit Step(std::string reason) : reason_(std::move(reason)) {}

  // Runs one operation of the step; its failure (thrown or in the future) is reported.
  Future<void> run(std::function<Future<void>()> operation) {
    std::exception_ptr failure;
    try {
      Future<void> running = operation();
      co_await running;
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) fail(failure);
  }

  void fail(std::exception_ptr failure) {
    failed_ = true;
    toolkit::debugLog(reason_ + ": " + toolkit::describeException(failure));
    recordError(failure, {}, reason_);
  }

  void done(const char* logLine) const {
    if (!failed_ && logLine != nullptr) toolkit::debugLog(logLine);
  }

 private:
  std::string reason_;
  bool failed_ = false;
};

// The ids of a query's documents (the other user of each match or conversation).
std::vector<std::string> idsOf(const backend::QuerySnapshot& snapshot) {
  std::vector<std::string> ids;
  for (const backend::DocumentSnapshot& doc : snapshot.docs())
    ids.push_back(doc.id());
  return ids;
}

Future<void> deleteImages(UserModel& model, const User& user) {
  Step step("delete_account_images");
  // The model skips empty links and the shared stock photo, and a file already gone counts as
  // deleted; every other file is tried even when one before it failed.
  for (const std::string& link : model.getUserProfileImages(user)) {
    const auto remove = [&model, link] { return model.deleteFileByLink(link); };
    co_await step.run(remove);
  }
  step.done("Profile images -> deleted...");
}

Future<void> deleteMatches(MatchesApi& matches) {
  Step step("delete_account_matches");
  std::vector<std::string> others;
  const auto read = [&]() -> Future<void> {
    const backend::QuerySnapshot found = co_await matches.getMatches();
    others = idsOf(found);
  };
  co_await step.run(read);
  for (const std::string& other : others) {
    const auto remove = [&matches, other] { return matches.deleteMatch(other); };
    co_await step.run(remove);
  }
  step.done("Matches -> deleted...");
}

Future<void> deleteConversations(ConversationsApi& conversations, MessagesApi& messages) {
  Step step("delete_account_conversations");
  std::vector<std::string> partners;
  // Only the list as it stands now: first() ends the live query after its first answer.
  const auto read = [&]() -> Future<void> {
    Future<backend::QuerySnapshot> firstAnswer = conversations.getConversations().first();
    const backend::QuerySnapshot first = co_await firstAnswer;
    partners = idsOf(first);
  };
  co_await step.run(read);
  for (const std::string& partner : partners) {
    const auto summaries = [&conversations, partner] {
      return conversations.deleteConversation(partner, /*isDoubleDel=*/true);
    };
    co_await step.run(summaries);
    const auto chats = [&messages, partner] {
      return messages.deleteChat(partner, /*isDoubleDel=*/true);
    };
    co_await step.run(chats);
  }
  step.done("Conversations -> deleted...");
}

using Operations = std::vector<std::function<Future<void>()>>;

// A step of awaited bulk deletes, without a log line of its own.
Future<void> deleteRecords(std::string reason, Operations deletes) {
  Step step(std::move(reason));
  for (const auto& remove : deletes) {
    co_await step.run(remove);
  }
}

Future<void> deleteUserDocument(backend::Documents& db, std::string userId) {
  Step step("delete_account_user");
  const auto remove = [&db, userId] {
    return db.collection(collections::kUsers).doc(userId).deleteDocument();
  };
  co_await step.run(remove);
  step.done("Profile account -> deleted...");
}

}  // namespace

Future<void> deleteUserAccount(AccountDeletionClients clients) {
  UserModel& model = clients.userModel;
  if (!model.hasUser()) {
    Step("delete_account")
        .fail(std::make_exception_ptr(
            toolkit::Error(toolkit::ErrorKind::uninitialised, "no signed-in user to delete")));
    co_return;
  }
  const User user = model.user();

  NotificationsApi notifications(clients.db, model, clients.appModel);
  ConversationsApi conversations(clients.db, model);
  MessagesApi messages(clients.db, clients.storage, model);
  MatchesApi matches(clients.db, model);
  LikesApi likes(clients.db, model, clients.appModel);
  DislikesApi dislikes(clients.db, model);
  VisitsApi visits(clients.db, model, clients.appModel);
  PointsApi points(clients.db, model);

  co_await deleteImages(model, user);
  co_await deleteMatches(matches);
  co_await deleteConversations(conversations, messages);

  // The bulk deletes, named before they are awaited.
  const Operations likesGone{[&] { return likes.deleteLikedUsers(); },
                             [&] { return likes.deleteLikedMeUsers(); }};
  co_await deleteRecords("delete_account_likes", likesGone);
  const Operations dislikesGone{[&] { return dislikes.deleteDislikedUsers(); },
                                [&] { return dislikes.deleteDislikedMeUsers(); }};
  co_await deleteRecords("delete_account_dislikes", dislikesGone);
  const Operations visitsGone{[&] { return visits.deleteVisitedUsers(); }};
  co_await deleteRecords("delete_account_visits", visitsGone);
  const Operations notificationsGone{[&] { return notifications.deleteUserNotifications(); },
                                     [&] { return notifications.deleteUserSentNotifications(); }};
  co_await deleteRecords("delete_account_notifications", notificationsGone);
  BlockedUsersApi blocks(clients.db, model);
  const Operations blocksGone{[&] { return blocks.deleteBlockedUsers(); }};
  co_await deleteRecords("delete_account_blocks", blocksGone);
  const Operations pointsGone{[&] { return points.deletePoints(); }};
  co_await deleteRecords("delete_account_points", pointsGone);

  // Last, so that until everything else is gone the account can still be signed in to.
  co_await deleteUserDocument(clients.db, user.userId);
  toolkit::debugLog("All deleted...");
}

}  // namespace app

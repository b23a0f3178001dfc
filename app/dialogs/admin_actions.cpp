/*
 * Carries out the administrator's block and image-clearing actions on UserModel's document
 * database and file storage, and wraps each in a confirmation flow. Blocking is a single write of
 * the status field. Clearing first deletes the gallery and photo files. It then walks the user's
 * conversation summaries and, for each partner, scans both copies of the chat through
 * clearChatImages before blanking the image fields. runAdminAction is the shared driver: it
 * refuses overlapping runs through the shared running flag, awaits the action, then closes the
 * confirmation route and shows the outcome message.
 */
#include "dialogs/admin_actions.h"

#include <exception>
#include <functional>
#include <utility>

#include "app_root.h"
#include "constants/collections.h"
#include "constants/fields.h"
#include "constants/values.h"
#include "dialogs/scaffold_message.h"
#include "localization/app_localizations.h"
#include "models/user_model.h"

namespace app {

namespace {

// Built outside the coroutine frames (brace-built maps of literals do not compile in them).
backend::Map blockedStatus() {
  return backend::Map{{fields::kUserStatus, values::kStatusBlocked}};
}

backend::Map removedImage() {
  return backend::Map{{fields::kMessageType, values::kMessageTypeText},
                      {fields::kMessageText, values::kImageRemovedByAdmin}};
}

// This is the last step of clearUserImages. It writes an empty photo link and replaces the whole
// gallery with an empty map in one update.
backend::Map noImages() {
  return backend::Map{{fields::kUserPhotoLink, ""}, {fields::kUserGallery, backend::Map{}}};
}

// Returns an empty string both when the field is missing and when it holds a non-string value, so
// callers cannot tell either case from an empty text.
std::string textField(const backend::DocumentSnapshot& doc, const char* field) {
  const backend::Value* value = doc.get(field);
  if (value == nullptr) return {};
  const std::string* text = value->getIf<std::string>();
  return text ? *text : std::string();
}

// An image message the user sent: its own copy is rewritten and its file deleted; the other
// party's copy names the same file, so only its text is rewritten.
bool isImageSentBy(const backend::DocumentSnapshot& message, const std::string& userId) {
  // The same test serves both copies of a chat. A message whose user id field is missing yields an
  // empty id, which never matches a non-empty userId.
  return textField(message, fields::kMessageType) == values::kMessageTypeImage &&
         textField(message, fields::kUserId) == userId;
}

// The rewrite is started, not waited for; its failure reaches the uncaught-error handler.
void startRewrite(const backend::DocumentSnapshot& message) {
  (void)message.reference().update(removedImage());
}

// The ids are taken by value so that they stay alive across every suspension below, whatever
// happens to the caller's strings.
toolkit::Future<void> clearChatImages(UserModel& model, std::string userId, std::string otherId) {
  backend::Documents& db = model.documents();
  // The user's own copy of the chat lives under messages/userId/otherId; the partner's copy, read
  // next, lives under messages/otherId/userId.
  const backend::QuerySnapshot own =
      co_await db.collection(collections::kMessages).doc(userId).collection(otherId).get();
  for (const backend::DocumentSnapshot& message : own.docs()) {
    if (!isImageSentBy(message, userId)) continue;
    startRewrite(message);
    // The deletion is awaited, so a failure stops the loop and later messages stay unchanged. The
    // rewrite of this message was already started and may still complete.
    co_await model.deleteFileByLink(textField(message, fields::kMessageImgLink));
  }
  const backend::QuerySnapshot theirs =
      co_await db.collection(collections::kMessages).doc(otherId).collection(userId).get();
  for (const backend::DocumentSnapshot& message : theirs.docs()) {
    if (isImageSentBy(message, userId)) startRewrite(message);
  }
}

void showFailed() {
  // The confirmation route is already removed when this runs, so the navigator's context is used.
  // With no navigator context, nothing is shown.
  toolkit::BuildContext* navigator = navigatorKey.currentContext();
  if (navigator == nullptr) return;
  showScaffoldMessage(AppLocalizations::of(*navigator).translate("something_went_wrong"),
                      {.bgcolor = kMessageErrorColor});
}

}  // namespace

toolkit::Future<void> blockUserAccount(std::string userId) {
  return UserModel::instance().updateUserData(blockedStatus(), std::move(userId));
}

toolkit::Future<void> clearUserImages(User user) {
  UserModel& model = UserModel::instance();
  // Gallery values that are not strings are skipped. Deletions run one after another in the map's
  // iteration order.
  for (const auto& [slot, link] : user.gallery) {
    const std::string* text = link.getIf<std::string>();
    if (text != nullptr) co_await model.deleteFileByLink(*text);
  }
  if (!user.photoLink.empty()) co_await model.deleteFileByLink(user.photoLink);

  const backend::QuerySnapshot summaries = co_await model.documents()
                                               .collection(collections::kConnections)
                                               .doc(user.userId)
                                               .collection(collections::kConversations)
                                               .get();
  for (const backend::DocumentSnapshot& summary : summaries.docs()) {
    // A summary without a user id yields an empty id and is skipped, so no chat path is built with
    // an empty segment.
    const std::string otherId = textField(summary, fields::kUserId);
    if (otherId.empty()) continue;
    co_await clearChatImages(model, user.userId, otherId);
  }
  // Reached only after every chat was scanned. If any earlier step throws, the user document keeps
  // its links.
  co_await model.updateUserData(noImages(), user.userId);
}

namespace {

// Runs `action` once at a time (`running`), then closes `confirmation` and shows `done`: the
// block tells before it closes, the clearing after, as the two confirmations always have.
toolkit::Task runAdminAction(std::function<toolkit::Future<void>()> action, const char* done,
                             bool tellFirst, toolkit::RouteHandle confirmation,
                             std::shared_ptr<bool> running) {
  // A second press while the first run is still awaiting returns here at once. The flag object is
  // shared with the caller that owns the button.
  if (*running) co_return;
  *running = true;
  // The exception is held and rethrown only after cleanup, so that running is reset and the route
  // closed before the error propagates.
  std::exception_ptr failure;
  try {
    // Created inside the try, so a throw while building the future is caught as well as one while
    // awaiting it.
    toolkit::Future<void> done = action();
    co_await std::move(done);
  } catch (...) {
    failure = std::current_exception();
  }
  *running = false;
  if (failure) {
    confirmation.remove();
    showFailed();
    std::rethrow_exception(failure);
  }
  // The two flows order their steps differently. For a block (tellFirst true), the message is
  // shown and then the route closed; for clearing, the route is closed and then the message shown.
  if (tellFirst) showScaffoldMessage(done, {.bgcolor = kMessageSuccessColor});
  confirmation.remove();
  if (!tellFirst) showScaffoldMessage(done, {.bgcolor = kMessageSuccessColor});
}

}  // namespace

toolkit::Task adminBlockFlow(std::string userId, toolkit::RouteHandle confirmation,
                             std::shared_ptr<bool> running) {
  return runAdminAction([userId] { return blockUserAccount(userId); }, kAdminBlockedMessage,
                        /*tellFirst=*/true, std::move(confirmation), std::move(running));
}

toolkit::Task adminClearImagesFlow(User user, toolkit::RouteHandle confirmation,
                                   std::shared_ptr<bool> running) {
  return runAdminAction([user = std::move(user)] { return clearUserImages(user); },
                        kAdminClearedMessage, /*tellFirst=*/false, std::move(confirmation),
                        std::move(running));
}

}  // namespace app

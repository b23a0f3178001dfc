/*
 * Runs a one-to-one chat with another user: a live, growing window of recent messages, a composer,
 * and a menu to delete the chat, delete the friend, report, block or unblock. The state owns a
 * shared ChatSession holding the other user, the backend APIs, localizations, the chat's route and
 * two whenMounted callbacks. Each long flow (send, delete, block, unblock) takes that session
 * instead of the state, so it can finish and close routes after the screen is gone. Sending checks
 * both block directions and whether the other account still exists, uploads an image if needed,
 * then writes the message and a notification.
 */
#include "screens/chat_screen.h"

#include <chrono>

#include "app_root.h"
#include "backend/crash.h"
#include "constants/fields.h"
#include "constants/values.h"
#include "dialogs/common_dialogs.h"
#include "dialogs/progress_dialog.h"
#include "dialogs/scaffold_message.h"
#include "helpers/crash_reporting.h"
#include "models/app_model.h"
#include "models/field_reader.h"
#include "models/user_model.h"
#include "packages/os/relative_time.h"
#include "screens/talking_links.h"
#include "toolkit/async/coroutine.h"
#include "toolkit/controls/buttons.h"
#include "toolkit/controls/icons.h"
#include "toolkit/controls/popup_menu.h"
#include "toolkit/foundation/debug_log.h"
#include "toolkit/foundation/text_utils.h"
#include "toolkit/scrolling/refresh_indicator.h"
#include "toolkit/scrolling/scroll_view.h"
#include "toolkit/shell/dialogs.h"
#include "toolkit/shell/scaffold.h"
#include "toolkit/shell/theme.h"
#include "toolkit/widgets/widgets.h"
#include "widgets/chat_composer.h"
#include "widgets/chat_message.h"
#include "widgets/progress.h"
#include "widgets/svg_icon.h"

namespace app {

using namespace toolkit;
namespace fs = std::filesystem;

namespace {

// Shown when a message could not be sent; unlike the flows' other messages it is not localized.
constexpr char kFailedToSend[] = "Failed to send message. Please try again.";
constexpr char kLoadFailed[] = "Couldn't load messages. Pull to retry.";

using Session = std::shared_ptr<ChatSession>;

// The progress dialog of one flow, over the app's navigator: the flow may outlive the screen
// that started it, and hide() closes only the dialog this flow opened.
ProgressDialog flowProgress() {
  return ProgressDialog(navigatorKey, true);
}

// Both block directions; the answers go to the screen while it lives. Gives blocked-me.
Future<bool> checkBlocked(Session session) {
  // The two lookups run one after the other, and each answer reaches the screen as soon as it
  // arrives, so the menu can learn blocked-by-me before blocked-me is known.
  const std::string me = UserModel::instance().user().userId;
  const bool blockedByMe = co_await session->blocked.isBlocked(me, session->other.userId);
  session->onBlockedByMe(blockedByMe);
  const bool blockedMe = co_await session->blocked.isBlocked(session->other.userId, me);
  session->onBlockedMe(blockedMe);
  co_return blockedMe;
}

struct Outgoing {
  std::string type;
  std::string text;
  std::optional<fs::path> imgFile;
  // The route the flow closes when the other account is gone: the image sheet for an image
  // (its later close then closes the chat), else the chat screen.
  RouteHandle topOfFlow;
};

// True when the other user's account was gone: then nothing was sent and `topOfFlow` closed.
Future<bool> sendMessage(Session session, Outgoing out) {
  // The block check runs before anything else, so every send also refreshes the screen's block
  // state.
  const bool blockedMe = co_await checkBlocked(session);
  const User& other = session->other;

  // A vanished account ends the send before any upload: its chat is deleted, the flow's top route
  // closed, and the caller gets true.
  const bool gone = co_await session->messages.isNotExist(other.userId);
  if (gone) {
    co_await session->messages.deleteChat(other.userId, true);
    out.topOfFlow.remove();
    co_return true;
  }

  std::string text;
  std::string imageLink;
  if (out.type == values::kMessageTypeText) {
    text = out.text;
  } else if (out.type == values::kMessageTypeImage && out.imgFile) {
    // The dialog is hidden after the try block, as a coroutine cannot co_await inside a catch
    // handler; an upload failure then reports and rethrows, so nothing is written.
    ProgressDialog progress = flowProgress();
    (void)progress.show(session->i18n.translate("sending"));
    std::exception_ptr uploadError;
    try {
      const User me = UserModel::instance().user();
      imageLink = co_await UserModel::instance().uploadFile(*out.imgFile, upload_folders::kMessages,
                                                            me.userId);
    } catch (...) {
      uploadError = std::current_exception();
    }
    co_await progress.hide();
    if (uploadError) {
      showScaffoldMessage(kFailedToSend, {.bgcolor = kMessageErrorColor});
      std::rethrow_exception(uploadError);
    }
  }

  // Two copies are written: first with the other user's name and photo and flag true, then with
  // the sender's name and photo, the two ids swapped and flag false.
  const User me = UserModel::instance().user();
  try {
    co_await session->messages.saveMessage(me.userId, imageLink, true, other.userId, me.userId,
                                           text, out.type, other.fullname, other.photoLink);
    // When the other user has blocked the sender, only the first copy is written; no second copy,
    // notification or push follows, and the send returns false like any other.
    if (blockedMe) {
      debugLog("being blocked");
      co_return false;
    }
    co_await session->messages.saveMessage(me.userId, imageLink, false, me.userId, other.userId,
                                           text, out.type, me.fullname, me.photoLink);
    const std::string notice =
        me.fullname + ", " + session->i18n.translate("sent_a_message_to_you");
    // The stored notification is not awaited; only the push is.
    session->notifications.saveNotification(notice, other.userId, values::kNotificationMessage);
    co_await session->notifications.sendPushNotification(
        notice, me.userId, values::kNotificationMessage, other.deviceToken);
  } catch (...) {
    // A failure in any write is recorded with the current stack and shown, and the send returns
    // false rather than failing.
    recordError(std::current_exception(), backend::CrashReporter::currentStack(),
                "chat_send_message");
    showScaffoldMessage(kFailedToSend);
  }
  co_return false;
}

// A failed flow closes its own dialog and says so before the failure goes on to the
// uncaught-error handler.
void failFlow(const Session& session, ProgressDialog& progress, std::exception_ptr error) {
  (void)progress.hide();
  // The rethrow ends the calling coroutine here, so the flow's own hide and route steps after the
  // call do not run.
  showScaffoldMessage(session->i18n.translate("something_went_wrong"),
                      {.bgcolor = kMessageErrorColor});
  std::rethrow_exception(error);
}

// Deletes the whole conversation behind a progress dialog; the chat screen itself stays open.
Task deleteChatFlow(Session session) {
  ProgressDialog progress = flowProgress();
  (void)progress.show(session->i18n.translate("processing"));
  std::exception_ptr error;
  try {
    co_await session->messages.deleteChat(session->other.userId);
  } catch (...) {
    error = std::current_exception();
  }
  if (error) failFlow(session, progress, error);
  co_await progress.hide();
}

// Removes the match and the like, then closes the confirmation dialog and the chat screen; on
// failure only the dialog is closed before failFlow.
Task deleteMatchFlow(Session session, RouteHandle dialog) {
  ProgressDialog progress = flowProgress();
  (void)progress.show(session->i18n.translate("processing"));
  std::exception_ptr error;
  try {
    co_await session->matches.deleteMatch(session->other.userId);
    session->likes.deleteLike(session->other.userId);
  } catch (...) {
    error = std::current_exception();
  }
  if (error) {
    dialog.remove();
    failFlow(session, progress, error);
  }
  co_await progress.hide();
  dialog.remove();
  session->screenRoute.remove();
}

Task blockFlow(Session session) {
  ProgressDialog progress = flowProgress();
  (void)progress.show(session->i18n.translate("processing"));
  std::exception_ptr error;
  try {
    // blockUser answers false when the block already existed; either way the screen is told it is
    // blocked by me, so the menu offers unblock. Only a new block deletes the chat and closes the
    // chat screen.
    const bool blocked = co_await session->blocked.blockUser(session->other.userId);
    if (blocked) {
      co_await session->messages.deleteChat(session->other.userId, true);
      co_await progress.hide();
      showScaffoldMessage(session->i18n.translate("user_has_been_blocked"),
                          {.bgcolor = kMessageSuccessColor});
      session->onBlockedByMe(true);
      session->screenRoute.remove();
    } else {
      co_await progress.hide();
      showScaffoldMessage(session->i18n.translate("you_have_already_blocked_this_user"),
                          {.bgcolor = kMessageErrorColor});
      session->onBlockedByMe(true);
    }
  } catch (...) {
    error = std::current_exception();
  }
  if (error) failFlow(session, progress, error);
}

Task unblockFlow(Session session) {
  ProgressDialog progress = flowProgress();
  (void)progress.show(session->i18n.translate("processing"));
  std::exception_ptr error;
  try {
    co_await session->blocked.deleteBlockedUser(session->other.userId);
  } catch (...) {
    error = std::current_exception();
  }
  if (error) failFlow(session, progress, error);
  co_await progress.hide();
  showScaffoldMessage(session->i18n.translate("user_has_been_unblocked"),
                      {.bgcolor = kMessageSuccessColor});
  // Clearing blocked-by-me brings the composer back and turns the menu entry into block.
  session->onBlockedByMe(false);
}

// Sends the picked image, then closes the sheet it came from.
Task sendPickedImage(Session session, fs::path file, RouteHandle sheet) {
  // Named before the await: g++ 12 built the argument's strings in place and then freed a
  // moved copy of them when the send ended.
  Outgoing image{.type = values::kMessageTypeImage,
                 .text = {},
                 .imgFile = std::move(file),
                 .topOfFlow = sheet};
  const bool gone = co_await sendMessage(session, std::move(image));
  sheet.remove();
  // The send closed the sheet already when the other account was gone; the chat goes too.
  if (gone) session->screenRoute.remove();
}

}  // namespace

std::unique_ptr<StateBase> ChatScreen::createState() const {
  return std::make_unique<ChatScreenState>();
}

// The user is captured by value, so each build of the route makes a ChatScreen for the same user.
RoutePtr ChatScreen::route(User user) {
  return makePageRoute(
      [user = std::move(user)](BuildContext&) { return make<ChatScreen>({.user = user}); }, "chat");
}

void ChatScreenState::initState() {
  UserModel& users = UserModel::instance();
  backend::Documents& db = users.documents();
  // The session outlives this state: flows hold it through shared_ptr, and its two callbacks are
  // wrapped in whenMounted so answers arriving after dispose reach nothing. i18n and screenRoute
  // start empty and are filled in didChangeDependencies.
  session_ = std::make_shared<ChatSession>(ChatSession{
      .other = widget().props.user,
      .messages = MessagesApi(db, users.storage(), users),
      .matches = MatchesApi(db, users),
      .likes = LikesApi(db, users, AppModel::instance()),
      .notifications = NotificationsApi(db, users, AppModel::instance()),
      .blocked = BlockedUsersApi(db, users),
      .i18n = AppLocalizations(),
      .screenRoute = {},
      .onBlockedByMe = whenMounted([this](bool blocked) { _remoteUserBlockedStatus(blocked); }),
      .onBlockedMe = whenMounted([this](bool blocked) { setState([&] { blockedMe_ = blocked; }); }),
  });
  openMessages();
  (void)_checkBlockedUser();
  // Each scroll event checks whether the list is near its oldest end, to widen the window.
  scrollListener_ = scrollController_->addListener([this] { _onScrollNearTop(); });
}

void ChatScreenState::didChangeDependencies() {
  // Refreshed on each dependency change, so flows started later use the current localizations and
  // can close this chat's route.
  session_->i18n = AppLocalizations::of(context());
  if (Route* route = routeOf(context()))
    session_->screenRoute = RouteHandle(route->shared_from_this());
}

void ChatScreenState::dispose() {
  // Flows that are still running keep the session, not the state.
  subscription_.cancel();
  scrollController_->removeListener(scrollListener_);
}

void ChatScreenState::openMessages() {
  // The list keeps showing the last window until the new one answers; a message written
  // meanwhile comes with that answer.
  const int window = window_;
  subscription_ =
      session_->messages.getLatestMessages(widget().props.user.userId, window)
          .listen(StreamListener<backend::QuerySnapshot>{
              .onData = whenMounted([this, window](const backend::QuerySnapshot& snapshot) {
                setState([&] {
                  messages_ = std::make_shared<const backend::QuerySnapshot>(snapshot);
                  shownWindow_ = window;
                  messagesFailed_ = false;
                });
              }),
              .onError = whenMounted(
                  [this](std::exception_ptr) { setState([&] { messagesFailed_ = true; }); }),
          });
}

void ChatScreenState::_onScrollNearTop() {
  // Waits while no snapshot exists or a wider window is still loading, which keeps one scroll
  // burst from doubling the window several times.
  if (!mounted() || !messages_ || shownWindow_ != window_) return;
  // For example, a window of 20 that returned 12 messages means there is nothing older; one that
  // returned 20 may have more.
  if (messages_->size() < std::size_t(window_)) return;  // the whole chat is shown
  if (!scrollController_->hasClients()) return;
  const ScrollPosition& position = scrollController_->position();
  if (!position.hasContentDimensions()) return;
  // The list is reversed, so maxScrollExtent is the oldest end; loading starts once the offset is
  // within kLoadOlderDistance of it.
  if (position.pixels() < position.maxScrollExtent() - kLoadOlderDistance) return;
  // Doubling keeps requests few: 20 becomes 40, then 80, each a fresh subscription assigned to
  // subscription_.
  window_ *= 2;
  openMessages();
}

Future<bool> ChatScreenState::_checkBlockedUser() {
  return checkBlocked(session_);
}

// Stores the answer as known; until the first answer blockedByMe_ stays unset, which hides the
// block entry and keeps the composer.
void ChatScreenState::_remoteUserBlockedStatus(bool blockedByMe) {
  if (!mounted()) return;
  setState([&] { blockedByMe_ = blockedByMe; });
}

Future<void> ChatScreenState::_scrollMessageList() {
  return scrollController_->animateTo(0, std::chrono::milliseconds(500), curves::easeOut);
}

Future<void> ChatScreenState::_sendMessage(std::string messageType, std::string text,
                                           std::optional<fs::path> imgFile) {
  // The chat route is the top of the flow, so a vanished account closes the chat; the gone flag is
  // dropped.
  return sendMessage(session_, Outgoing{.type = std::move(messageType),
                                        .text = std::move(text),
                                        .imgFile = std::move(imgFile),
                                        .topOfFlow = session_->screenRoute})
      .then([](bool) {});
}

void ChatScreenState::sendText() {
  const std::string text = trimWhitespace(textController_->text());
  textController_->clear();
  // The list scrolls to its newest end after the send completes, and only while this state is
  // still mounted.
  setState([&] { sendEnabled_ = false; });
  auto scroll = whenMounted([this] { (void)_scrollMessageList(); });
  (void)_sendMessage(values::kMessageTypeText, text).then([scroll]() mutable { scroll(); });
}

Future<void> ChatScreenState::_getImage() {
  // Only the session is captured, so a picked image is sent even if the chat closes while the
  // sheet is open.
  Session session = session_;
  return openImageSheet(context(), [session](const fs::path& file, RouteHandle sheet) {
    sendPickedImage(session, file, sheet);
  });
}

void ChatScreenState::_close() {
  session_->screenRoute.remove();
}

void ChatScreenState::_reportProfile() {
  // The id is copied before the chat route is removed; the flag dialog then opens on its own.
  const std::string otherId = widget().props.user.userId;
  _close();
  talking_links::openFlagUserDialog(otherId);
}

void ChatScreenState::_blockProfile() {
  // The handle is shared so the buttons' callbacks, built before confirmDialog returns, can close
  // the dialog it returns.
  auto dialog = std::make_shared<RouteHandle>();
  Session session = session_;
  const AppLocalizations& i18n = AppLocalizations::of(context());
  *dialog =
      confirmDialog(context(), i18n.translate("this_profile_will_be_blocked"),
                    [session, dialog] {
                      dialog->remove();
                      blockFlow(session);
                    },
                    i18n.translate("BLOCK"), {.negativeAction = [dialog] { dialog->remove(); }});
}

void ChatScreenState::_unblockProfile() {
  auto dialog = std::make_shared<RouteHandle>();
  Session session = session_;
  const AppLocalizations& i18n = AppLocalizations::of(context());
  *dialog = confirmDialog(
      context(), i18n.translate("this_profile_will_be_removed_from_the_blocked_users_list"),
      [session, dialog] {
        dialog->remove();
        unblockFlow(session);
      },
      i18n.translate("UNBLOCK"), {.negativeAction = [dialog] { dialog->remove(); }});
}

void ChatScreenState::deleteChat() {
  auto dialog = std::make_shared<RouteHandle>();
  Session session = session_;
  const AppLocalizations& i18n = AppLocalizations::of(context());
  *dialog = confirmDialog(context(), i18n.translate("conversation_will_be_deleted"),
                          [session, dialog] {
                            dialog->remove();
                            deleteChatFlow(session);
                          },
                          i18n.translate("DELETE"),
                          {.negativeAction = [dialog] { dialog->remove(); },
                           .title = i18n.translate("delete_conversation")});
}

void ChatScreenState::deleteMatch() {
  auto dialog = std::make_shared<RouteHandle>();
  Session session = session_;
  const AppLocalizations& i18n = AppLocalizations::of(context());
  // The message puts the friend's full name between the two translated parts.
  const std::string message = i18n.translate("are_you_sure_you_want_to_remove_friend") + ": " +
                              widget().props.user.fullname + "?\n\n" +
                              i18n.translate("this_action_cannot_be_reversed");
  // A second press while the removal runs would start it twice.
  auto started = std::make_shared<bool>(false);
  *dialog = errorDialog(context(), message,
                        {.negativeAction = [dialog] { dialog->remove(); },
                         .positiveAction =
                             [session, dialog, started] {
                               if (*started) return;
                               *started = true;
                               // Passes the dialog handle so the flow closes the dialog itself
                               // when it ends.
                               deleteMatchFlow(session, *dialog);
                             },
                         .positiveText = i18n.translate("DELETE"),
                         .title = i18n.translate("delete_friend")});
}

void ChatScreenState::_onMenuSelected(const std::string& value) {
  if (value == "delete_chat") {
    deleteChat();
  } else if (value == "delete_match") {
    deleteMatch();
  } else if (value == "report") {
    _reportProfile();
  } else if (value == "block") {
    // An unset blockedByMe_, before the first block answer, makes the block choice do nothing.
    if (blockedByMe_ == true) {
      _unblockProfile();
    } else if (blockedByMe_ == false) {
      _blockProfile();
    }
  }
  // Every choice is logged, unknown values too.
  debugLog("Selected action: " + value);
}

WidgetPtr ChatScreenState::buildTitle(BuildContext&) {
  const User other = widget().props.user;
  return make<GestureDetector>({
      .onTap = [other] { talking_links::openProfile(other, true, true); },
      .child = make<Row>({
          .children =
              {
                  make<ChatAvatar>({.photoLink = other.photoLink, .radius = 18}),
                  make<SizedBox>({.width = 10}),
                  make<Expanded>({.child = make<Text>({.data = other.fullname,
                                                       .style = {.fontSize = 18},
                                                       .overflow = TextOverflow::ellipsis,
                                                       .maxLines = 1})}),
              },
      }),
  });
}

WidgetPtr ChatScreenState::buildMenu(BuildContext& context) {
  const ColorScheme& scheme = Theme::of(context).colorScheme;
  const AppLocalizations& i18n = AppLocalizations::of(context);
  auto entry = [](WidgetPtr icon, std::string label) {
    return make<Row>({.children = {icon, make<SizedBox>({.width = 10}),
                                   make<Text>({.data = std::move(label)})}});
  };
  // The item builder runs when the menu opens, so it works from copies taken at this build; the
  // state's fields are not read then.
  const std::optional<bool> blockedByMe = blockedByMe_;
  const Color primary = scheme.primary;
  return make<PopupMenuButton<std::string>>({
      .itemBuilder =
          [entry, blockedByMe, primary, i18n](BuildContext&) {
            std::vector<PopupMenuItem<std::string>> items{
                {.value = "delete_chat",
                 .child = entry(make<SvgIcon>({.assetPath = "assets/icons/trash_icon.svg",
                                               .width = 20,
                                               .height = 20,
                                               .color = primary}),
                                i18n.translate("delete_conversation"))},
                {.value = "delete_match",
                 .child = entry(make<Icon>({.icon = Icons::highlightOff}),
                                i18n.translate("delete_friend"))},
                {.value = "report",
                 .child =
                     entry(make<Icon>({.icon = Icons::highlightOff}), i18n.translate("report"))},
            };
            // The block entry appears only once blocked-by-me is known, labelled UNBLOCK when true
            // and BLOCK when false.
            if (blockedByMe) {
              items.push_back({.value = "block",
                               .child = entry(make<Icon>({.icon = Icons::block}),
                                              i18n.translate(*blockedByMe ? "UNBLOCK" : "BLOCK"))});
            }
            return items;
          },
      .initialValue = std::string(),
      .onSelected = whenMounted([this](const std::string& value) { _onMenuSelected(value); }),
  });
}

WidgetPtr ChatScreenState::_showMessages(BuildContext&) {
  if (messagesFailed_) {
    // The failure view is a scrollable list so the pull-to-refresh gesture works on it; refreshing
    // clears the flag and opens a new subscription with the current window.
    return make<RefreshIndicator>({
        .onRefresh =
            [this] {
              if (!mounted()) return Future<void>::value();
              setState([&] { messagesFailed_ = false; });
              openMessages();
              return Future<void>::value();
            },
        .child = make<ListView>({
            .children = {make<SizedBox>({.height = 200}),
                         make<Center>({.child = make<Text>({.data = kLoadFailed})})},
        }),
    });
  }
  if (!messages_) return make<MyCircularProgress>();
  // The list reads the snapshot it was built with; a new one comes with a rebuild.
  std::shared_ptr<const backend::QuerySnapshot> docs = messages_;
  // Ids and photos are read once per build and copied into the item builder.
  const std::string ownId = UserModel::instance().user().userId;
  const std::string ownPhoto = UserModel::instance().user().photoLink;
  const std::string otherPhoto = widget().props.user.photoLink;
  return make<ListView>({
      .reverse = true,
      .controller = scrollController_,
      .itemCount = int(docs->size()),
      .itemBuilder = [docs, ownId, ownPhoto, otherPhoto](BuildContext&, int index) -> WidgetPtr {
        const backend::DocumentSnapshot& doc = docs->docs()[size_t(index)];
        // A document with no data stays as an empty keyed box so indexes and keys match the
        // snapshot.
        if (doc.data().empty()) return make<SizedBox>({.key = valueKey(doc.id())});
        const ChatLine line = readChatLine(doc.data());
        // Sides are chosen by sender id: a line whose sender is the signed-in user is drawn as
        // sent, with the user's own photo.
        const bool mine = line.senderId == ownId;
        return make<ChatMessage>({
            .key = valueKey(doc.id()),
            .isUserSender = mine,
            .userPhotoLink = mine ? ownPhoto : otherPhoto,
            .isImage = line.type == values::kMessageTypeImage,
            .imageLink = line.imageLink,
            .messageText = line.text,
            .timeText = line.timeText,
        });
      },
  });
}

WidgetPtr ChatScreenState::_textComposer(BuildContext& context) {
  // Only a known block by me hides the composer; while unknown or false it is shown, so sending
  // may start before the check answers.
  if (blockedByMe_ == true) return make<SizedBox>({});
  const AppLocalizations& i18n = AppLocalizations::of(context);
  return make<ChatComposer>({
      .leading =
          {
              cameraButton(whenMounted([this] {
                // The list scrolls to the newest end after the image sheet closes.
                auto scroll = whenMounted([this] { (void)_scrollMessageList(); });
                (void)_getImage().then([scroll]() mutable { scroll(); });
              })),
              make<IconButton>({
                  .icon = make<Icon>({.icon = Icons::locationOn}),
                  .onPressed = whenMounted([this] {
                    const backend::GeoPoint at = UserModel::instance().user().geoPoint;
                    if (at.latitude == 0 && at.longitude == 0) (void)_scrollMessageList();
                  }),
              }),
          },
      .controller = textController_,
      .hint = i18n.translate("type_a_message"),
      .onChanged = whenMounted([this](const std::string& text) {
        // Blank text is never sent.
        setState([&] { sendEnabled_ = !trimWhitespace(text).empty(); });
      }),
      .onSend = sendEnabled_ ? std::function<void()>(whenMounted([this] { sendText(); }))
                             : std::function<void()>(),
  });
}

WidgetPtr ChatScreenState::build(BuildContext& context) {
  // The message list takes all the space left above the composer.
  return make<Scaffold>({
      .appBar = make<AppBar>({
          .title = buildTitle(context),
          .actions = {buildMenu(context)},
      }),
      .body = make<SafeArea>({.child = make<Column>({
                                  .children =
                                      {
                                          make<Expanded>({.child = _showMessages(context)}),
                                          _textComposer(context),
                                      },
                              })}),
  });
}

}  // namespace app

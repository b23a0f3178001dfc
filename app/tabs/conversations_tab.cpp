/*
 * Shows the user's conversations as a live list and opens a chat from a tapped row. initState asks
 * ConversationsApi once for the conversations stream, and build feeds it to a StreamBuilder that
 * shows a loading panel, an empty notice, or a list whose first entry is the announcements tile
 * followed by one row per summary document. A tap calls openConversation, which marks the summary
 * read, loads the other user, deletes the chat when that user no longer exists and otherwise
 * pushes the chat screen, all behind a progress dialog. openConversation works through the app's
 * navigatorKey, not the row's context, so that navigator must be mounted.
 */
#include "tabs/conversations_tab.h"

#include "api/conversations_api.h"
#include "api/messages_api.h"
#include "app_root.h"
#include "constants/fields.h"
#include "constants/values.h"
#include "dialogs/progress_dialog.h"
#include "dialogs/scaffold_message.h"
#include "localization/app_localizations.h"
#include "models/user_model.h"
#include "screens/chat_screen.h"
#include "toolkit/async/coroutine.h"
#include "toolkit/controls/card.h"
#include "toolkit/controls/icons.h"
#include "toolkit/controls/list_tile.h"
#include "toolkit/scrolling/async_builders.h"
#include "toolkit/scrolling/scroll_view.h"
#include "toolkit/shell/dialogs.h"
#include "toolkit/shell/theme.h"
#include "toolkit/widgets/widgets.h"
#include "widgets/announcement_conversation_tile.h"
#include "widgets/build_title.h"
#include "widgets/chat_message.h"
#include "widgets/custom_badge.h"
#include "widgets/no_data.h"
#include "widgets/progress.h"

namespace app {

using namespace toolkit;

namespace {

// The text before the first space ("Ana Lima" -> "Ana").
std::string firstWord(const std::string& name) {
  // With no space, find returns npos and substr keeps the whole name, so "Ana" stays "Ana".
  return name.substr(0, name.find(' '));
}

bool isRead(const backend::DocumentSnapshot& summary) {
  const backend::Value* read = summary.get(fields::kMessageRead);
  // Only a stored boolean true counts as read; a missing field or one of another type shows the
  // row as new.
  return read != nullptr && read->is<bool>() && read->asBool();
}

backend::Map markedRead() {
  return backend::Map{{fields::kMessageRead, true}};
}

}  // namespace

std::unique_ptr<StateBase> ConversationsTab::createState() const {
  return std::make_unique<ConversationsTabState>();
}

void ConversationsTabState::initState() {
  UserModel& users = UserModel::instance();
  // Subscribed once per state, so rebuilds reuse the same stream instead of starting a new query.
  conversations_ = ConversationsApi(users.documents(), users).getConversations();
}

Future<void> ConversationsTabState::openConversation(backend::DocumentSnapshot summary) {
  // The translations are copied and the navigator key is used instead of a row context, because
  // the tapped row may be rebuilt or gone while this coroutine waits.
  AppLocalizations i18n = AppLocalizations::of(navigatorContext(navigatorKey));
  ProgressDialog progress(navigatorKey, true);
  (void)progress.show(i18n.translate("processing"));
  std::exception_ptr failure;
  try {
    // The read flag is written first, so the row loses its badge even when a later step returns
    // early or fails.
    co_await summary.reference().update(markedRead());
    const std::string userId = textField(summary.data(), fields::kUserId);
    UserModel& users = UserModel::instance();
    const backend::DocumentSnapshot userDoc = co_await users.getUser(userId);
    // A missing or empty user document ends quietly: the dialog closes and nothing opens.
    if (!userDoc.exists() || userDoc.data().empty()) {
      co_await progress.hide();
      co_return;
    }
    const User user = User::fromDocument(userDoc.data());
    MessagesApi messages(users.documents(), users.storage(), users);
    // When the other user no longer exists, the chat is deleted (with true as the second argument)
    // and no screen is pushed.
    const bool gone = co_await messages.isNotExist(user.userId);
    if (gone) {
      co_await messages.deleteChat(user.userId, true);
      co_await progress.hide();
      co_return;
    }
    // The dialog closes before the push; with no navigator state the push is skipped.
    co_await progress.hide();
    if (NavigatorState* navigator = navigatorKey.currentState())
      (void)navigator->push(ChatScreen::route(user));
    co_return;
  } catch (...) {
    // The exception is stored and handled after the catch block because co_await is not allowed
    // inside a handler.
    failure = std::current_exception();
  }
  co_await progress.hide();
  showScaffoldMessage(i18n.translate("something_went_wrong"), {.bgcolor = kMessageErrorColor});
  // After the dialog closes and the red message shows, the error is rethrown so the returned
  // Future fails; the row's tap discards that Future.
  std::rethrow_exception(failure);
}

WidgetPtr ConversationsTabState::buildRow(BuildContext& context,
                                          const backend::DocumentSnapshot& summary) {
  const ColorScheme& scheme = Theme::of(context).colorScheme;
  const AppLocalizations& i18n = AppLocalizations::of(context);
  const backend::Map& data = summary.data();
  // Unread rows get the "new" badge and a primary tint at alpha 40; read rows get neither.
  const bool read = isRead(summary);
  WidgetPtr subtitle;
  // Only text messages show their last text with the relative time on a second line; any other
  // type shows a camera icon with the translated "photo".
  if (textField(data, fields::kMessageType) == values::kMessageTypeText) {
    subtitle = make<Text>({.data = textField(data, fields::kLastMessage) + "\n" +
                                   relativeTimeText(data, fields::kTimestamp)});
  } else {
    subtitle =
        make<Row>({.children = {
                       make<Icon>({.icon = Icons::cameraAlt, .size = 18, .color = scheme.primary}),
                       make<SizedBox>({.width = 5}),
                       make<Text>({.data = i18n.translate("photo")}),
                   }});
  }
  return make<ListTile>({
      .key = valueKey(summary.id()),
      .leading = make<ChatAvatar>({.photoLink = textField(data, fields::kUserPhotoLink)}),
      .title = make<Text>(
          {.data = firstWord(textField(data, fields::kUserFullname)), .style = {.fontSize = 18}}),
      .subtitle = subtitle,
      .trailing = read ? nullptr : make<CustomBadge>({.text = i18n.translate("new")}),
      .tileColor = read ? std::nullopt : std::optional<Color>(scheme.primary.withAlpha(40)),
      .onTap = [summary] { (void)openConversation(summary); },
  });
}

WidgetPtr ConversationsTabState::build(BuildContext& context) {
  const AppLocalizations& i18n = AppLocalizations::of(context);
  return make<Column>({
      .children =
          {
              make<BuildTitle>(
                  {.iconName = "message_icon", .text = i18n.translate("conversations")}),
              make<Expanded>(
                  {.child = make<StreamBuilder<backend::QuerySnapshot>>({
                       .stream = conversations_,
                       .builder = [this](BuildContext& context,
                                         const AsyncSnapshot<backend::QuerySnapshot>& snapshot)
                           -> WidgetPtr {
                         const AppLocalizations& i18n = AppLocalizations::of(context);
                         // A failed query keeps the waiting panel.
                         if (!snapshot.hasData() || snapshot.hasError())
                           return make<Processing>({.title = i18n.translate("loading")});
                         // The docs are shared so that the item builder, which runs later for each
                         // visible row, reads the same list this build received.
                         auto docs = std::make_shared<const std::vector<backend::DocumentSnapshot>>(
                             snapshot.requireData().docs());
                         if (docs->empty())
                           return make<NoData>({.iconName = "message_icon",
                                                .text = i18n.translate("no_conversation")});
                         return make<ListView>({
                             .itemCount = int(docs->size()) + 1,
                             .itemBuilder = [this, docs](BuildContext& context,
                                                         int index) -> WidgetPtr {
                               if (index == 0)
                                 return make<AnnouncementConversationTile>(
                                     {.key = valueKey("announcements")});
                               return buildRow(context, (*docs)[size_t(index - 1)]);
                             },
                             .separatorBuilder = [](BuildContext&,
                                                    int) { return make<Divider>({.height = 10}); },
                         });
                       },
                   })}),
          },
  });
}

}  // namespace app

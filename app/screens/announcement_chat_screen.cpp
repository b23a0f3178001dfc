/*
 * Runs the announcement room: a live query of the global announcements collection feeds a reversed
 * list, and a signed-in administrator also gets a composer. Typed text goes through sendText and
 * _sendMessage, and a picked image goes through the image sheet and postPickedImage. Both paths
 * end in postAnnouncement, which uploads an image behind a progress dialog when there is one, adds
 * the document with a server timestamp, then scrolls to offset 0. Callbacks that touch the state
 * are wrapped in whenMounted, so a post never needs the state to finish.
 */
#include "screens/announcement_chat_screen.h"

#include <chrono>

#include "app_root.h"
#include "constants/collections.h"
#include "constants/fields.h"
#include "constants/values.h"
#include "dialogs/progress_dialog.h"
#include "dialogs/scaffold_message.h"
#include "localization/app_localizations.h"
#include "models/user_model.h"
#include "screens/talking_links.h"
#include "toolkit/async/coroutine.h"
#include "toolkit/controls/buttons.h"
#include "toolkit/controls/icons.h"
#include "toolkit/controls/progress.h"
#include "toolkit/foundation/debug_log.h"
#include "toolkit/foundation/text_utils.h"
#include "toolkit/scrolling/async_builders.h"
#include "toolkit/scrolling/scroll_view.h"
#include "toolkit/shell/dialogs.h"
#include "toolkit/shell/scaffold.h"
#include "toolkit/shell/theme.h"
#include "toolkit/widgets/widgets.h"
#include "widgets/announcement_message_card.h"
#include "widgets/chat_composer.h"
#include "widgets/chat_message.h"

namespace app {

using namespace toolkit;
namespace fs = std::filesystem;

namespace {

// Gives the field's text only when the field exists and holds a string; a missing field or one of
// another type, such as a number, gives nullopt, which the card treats as absent.
std::optional<std::string> optionalText(const backend::DocumentSnapshot& doc, const char* key) {
  const backend::Value* value = doc.get(key);
  if (value == nullptr) return std::nullopt;
  if (const std::string* text = value->getIf<std::string>()) return *text;
  return std::nullopt;
}

// The author name is the fixed announcement name, not the poster's, and the timestamp is left for
// the server to fill, so a fresh document can read back without a Timestamp.
backend::Map announcement(std::string kind, std::string text, std::string imageUrl,
                          std::string authorId) {
  return backend::Map{
      {fields::kAnnouncementType, std::move(kind)},
      {fields::kAnnouncementText, std::move(text)},
      {fields::kImageUrl, std::move(imageUrl)},
      {fields::kAuthorName, values::kAnnouncementAuthorName},
      {fields::kAuthorId, std::move(authorId)},
      {fields::kTimestamp, backend::FieldValue::serverTimestamp()},
  };
}

// Goes on when the room closes meanwhile; `scrollToNewest` does nothing then.
Future<void> postAnnouncement(std::string kind, std::string text, std::optional<fs::path> imgFile,
                              AppLocalizations i18n, std::function<void()> scrollToNewest) {
  const std::string authorId = UserModel::instance().user().userId;
  std::string imageUrl;
  if (kind == values::kMessageTypeImage && imgFile) {
    ProgressDialog progress(navigatorKey, true);
    (void)progress.show("Loading...");
    // The failure is kept and handled after the try block because a coroutine cannot co_await
    // inside a catch handler, and the dialog must be hidden before the error goes on.
    std::exception_ptr failure;
    try {
      imageUrl = co_await UserModel::instance().uploadFile(*imgFile, upload_folders::kAnnouncements,
                                                           authorId);
    } catch (...) {
      failure = std::current_exception();
    }
    co_await progress.hide();
    if (failure) {
      showScaffoldMessage(i18n.translate("something_went_wrong"), {.bgcolor = kMessageErrorColor});
      std::rethrow_exception(failure);
    }
    // An image announcement stores only the uploaded URL; any text passed with it is dropped.
    text.clear();
  }
  // Reached only when any upload succeeded, so a failed upload adds no document.
  co_await UserModel::instance()
      .documents()
      .collection(collections::kGlobalAnnouncements)
      .add(announcement(kind, text, imageUrl, authorId));
  scrollToNewest();
}

// Runs detached from the sheet's callback; the sheet is removed only once the post has finished,
// so it stays on screen during the upload.
Task postPickedImage(fs::path file, AppLocalizations i18n, std::function<void()> scrollToNewest,
                     RouteHandle sheet) {
  co_await postAnnouncement(values::kMessageTypeImage, {}, std::move(file), std::move(i18n),
                            std::move(scrollToNewest));
  sheet.remove();
}

}  // namespace

std::unique_ptr<StateBase> AnnouncementChatScreen::createState() const {
  return std::make_unique<_AnnouncementChatScreenState>();
}

RoutePtr AnnouncementChatScreen::route() {
  return makePageRoute([](BuildContext&) { return make<AnnouncementChatScreen>(); },
                       "announcements");
}

// Opened once for the state's life; index 0 sits at the bottom of the reversed list, so the
// query's first document is the one drawn lowest.
void _AnnouncementChatScreenState::initState() {
  announcements_ = UserModel::instance()
                       .documents()
                       .collection(collections::kGlobalAnnouncements)
                       .orderBy(fields::kTimestamp, true)
                       .snapshots();
}

Future<void> _AnnouncementChatScreenState::_sendMessage(std::string kind, std::string text,
                                                        std::optional<fs::path> imgFile) {
  // Offset 0 is the newest end, because the list is reversed.
  auto scroll = whenMounted([this] {
    (void)scrollController_->animateTo(0, std::chrono::milliseconds(500), curves::easeOut);
  });
  return postAnnouncement(std::move(kind), std::move(text), std::move(imgFile),
                          AppLocalizations::of(context()), scroll);
}

void _AnnouncementChatScreenState::sendText() {
  // The field is cleared and sending disabled before the post starts, so a second tap has nothing
  // to resend while it is in flight.
  const std::string text = trimWhitespace(textController_->text());
  textController_->clear();
  setState([&] { isComposing_ = false; });
  (void)_sendMessage(values::kMessageTypeText, text);
}

Future<void> _AnnouncementChatScreenState::_getImage() {
  // Localizations and the scroll callback are taken now and copied by value into the sheet's
  // callback, which holds no pointer to this state.
  const AppLocalizations i18n = AppLocalizations::of(context());
  std::function<void()> scroll = whenMounted([this] {
    (void)scrollController_->animateTo(0, std::chrono::milliseconds(500), curves::easeOut);
  });
  return openImageSheet(context(), [i18n, scroll](const fs::path& file, RouteHandle sheet) {
    postPickedImage(file, i18n, scroll, sheet);
  });
}

WidgetPtr _AnnouncementChatScreenState::buildList(BuildContext&) {
  return make<StreamBuilder<backend::QuerySnapshot>>({
      .stream = announcements_,
      .builder = [this](BuildContext& context,
                        const AsyncSnapshot<backend::QuerySnapshot>& snapshot) -> WidgetPtr {
        if (snapshot.hasError())
          return make<Center>({.child = make<Text>({.data = "Something went wrong."})});
        if (!snapshot.hasData())
          return make<Center>({.child = make<CircularProgressIndicator>({})});
        // The documents are copied into a shared list so every item builder call reads the
        // snapshot this build saw, even after a newer snapshot arrives.
        auto docs = std::make_shared<const std::vector<backend::DocumentSnapshot>>(
            snapshot.requireData().docs());
        if (docs->empty()) {
          const Color faded = Theme::of(context).colorScheme.onSurface.withOpacity(0.6);
          return make<Center>(
              {.child = make<Text>({.data = "No announcements yet.", .style = {.color = faded}})});
        }
        return make<ListView>({
            .reverse = true,
            .controller = scrollController_,
            .itemCount = int(docs->size()),
            .itemBuilder = [docs](BuildContext&, int index) -> WidgetPtr {
              const backend::DocumentSnapshot& doc = (*docs)[size_t(index)];
              const backend::Value* stamp = doc.get(fields::kTimestamp);
              // A document added with a server timestamp can arrive before the server has set it;
              // such an item shows "..." instead of a relative time until a later snapshot carries
              // the Timestamp.
              const bool pending = stamp == nullptr || !stamp->is<backend::Timestamp>();
              return make<AnnouncementMessageCard>({
                  .key = valueKey(doc.id()),
                  .isImage =
                      optionalText(doc, fields::kAnnouncementType) == values::kMessageTypeImage,
                  .imageUrl = optionalText(doc, fields::kImageUrl),
                  .text = optionalText(doc, fields::kAnnouncementText),
                  .timeText = pending ? "..." : relativeTimeText(doc.data(), fields::kTimestamp),
              });
            },
        });
      },
  });
}

WidgetPtr _AnnouncementChatScreenState::_buildTextComposer(BuildContext&) {
  // onSend is left empty while the trimmed text is blank, so the composer has nothing to send;
  // isComposing_ is recomputed on every edit.
  return make<ChatComposer>({
      .leading = {cameraButton(whenMounted([this] { (void)_getImage(); }))},
      .controller = textController_,
      .hint = "Type an announcement...",
      .onChanged = whenMounted([this](const std::string& text) {
        // Nothing blank goes to every user.
        setState([&] { isComposing_ = !trimWhitespace(text).empty(); });
      }),
      .onSend = isComposing_ ? std::function<void()>(whenMounted([this] { sendText(); }))
                             : std::function<void()>(),
  });
}

WidgetPtr _AnnouncementChatScreenState::build(BuildContext& context) {
  WidgetList body{make<Expanded>({.child = buildList(context)})};
  // hasUser is checked first so user() is read only when a user is signed in; everyone else sees
  // the list without a composer.
  if (UserModel::instance().hasUser() && UserModel::instance().user().isAdmin)
    body.push_back(_buildTextComposer(context));
  return make<Scaffold>({
      .appBar = make<AppBar>({.title = make<Text>({.data = "Announcements"})}),
      .body = make<SafeArea>({.child = make<Column>({.children = std::move(body)})}),
  });
}

}  // namespace app

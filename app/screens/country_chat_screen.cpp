/*
 * A public country chat room: a live subscription keeps the newest page of messages, and scrolling
 * toward the oldest end pages in older messages behind a cursor. Messages pushed out of the live
 * page by newer ones are kept as "displaced", and all three sources are merged newest-first with
 * duplicates dropped. The signed-in user's own blocks, and senders found to block the user, are
 * kept in `hidden_`; their messages show as placeholders. Sending trims and length-checks the
 * text, clears the composer and maps backend error text to a coloured notice. A long press opens a
 * report/copy sheet, and an avatar tap opens the sender's profile unless either user blocks the
 * other.
 */
#include "screens/country_chat_screen.h"

#include <cctype>
#include <chrono>
#include <unordered_set>

#include "app_root.h"
#include "backend/crash.h"
#include "constants/fields.h"
#include "dialogs/scaffold_message.h"
#include "helpers/crash_reporting.h"
#include "localization/app_localizations.h"
#include "models/user_model.h"
#include "screens/talking_links.h"
#include "toolkit/async/coroutine.h"
#include "toolkit/controls/buttons.h"
#include "toolkit/controls/icons.h"
#include "toolkit/controls/list_tile.h"
#include "toolkit/controls/progress.h"
#include "toolkit/foundation/text_utils.h"
#include "toolkit/input/clipboard.h"
#include "toolkit/input/text_field.h"
#include "toolkit/scrolling/refresh_indicator.h"
#include "toolkit/scrolling/scroll_view.h"
#include "toolkit/shell/dialogs.h"
#include "toolkit/shell/scaffold.h"
#include "toolkit/shell/snack_bar.h"
#include "toolkit/shell/theme.h"
#include "toolkit/widgets/widgets.h"
#include "widgets/chat_composer.h"
#include "widgets/chat_message.h"
#include "widgets/progress.h"

namespace app {

using namespace toolkit;

namespace {

// Room accent, used for the avatar background behind missing photos and, at 10% opacity, for the
// banner above the list.
constexpr Color kRoomBlue{0xFF2884DF};
// Shown when the trimmed text is longer than `CountryChatApi::kMaxMessageLength` in UTF-16 units;
// nothing is sent then.
constexpr char kTooLong[] = "Message too long (max 500 characters)";

// Rethrows only to read `what()`. A non-standard exception gives an empty string, which
// `roomSendNotice` maps to its generic failure text.
std::string failureText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return {};
  }
}

// The toolkit's plain notice, queued with the app's other notices.
void showPlainNotice(std::string text) {
  // Goes through the app-wide `scaffoldMessengerKey` rather than a screen context, so callbacks
  // that finish after this screen is gone can still call it.
  showSnackBar(scaffoldMessengerKey, make<SnackBar>({
                                         .content = make<Text>({.data = std::move(text)}),
                                         .duration = std::chrono::seconds(4),
                                     }));
}

// The sender's initial: the first character upper-cased, "?" for an empty name.
std::string initialOf(const std::string& name) {
  // Examples: "bob" gives "B". "élan" gives the two UTF-8 bytes of "é" unchanged, because only
  // code points below 0x80 are upper-cased.
  if (name.empty()) return "?";
  std::size_t length = 0;
  // `length` receives the byte length of the first code point, which is what the non-ASCII branch
  // copies.
  const char32_t first = decodeUtf8At(name, 0, length);
  std::string out;
  if (first < 0x80) {
    out.push_back(char(std::toupper(int(first))));
  } else {
    out = name.substr(0, length);
  }
  return out;
}

// Older than or as old as `than` in the room's newest-first order; a pending time is newest.
bool notNewerThan(const backend::DocumentSnapshot& doc, const backend::DocumentSnapshot& than) {
  // A `createdAt` that is missing or not a Timestamp counts as pending, meaning not yet written by
  // the server.
  const backend::Value* a = doc.get(fields::kCreatedAt);
  const backend::Value* b = than.get(fields::kCreatedAt);
  const backend::Timestamp* ta = a ? a->getIf<backend::Timestamp>() : nullptr;
  const backend::Timestamp* tb = b ? b->getIf<backend::Timestamp>() : nullptr;
  // A pending `doc` is the newest message, so it is never older than anything.
  if (ta == nullptr) return false;
  // Any timestamped `doc` is older than a pending `than`.
  if (tb == nullptr) return true;
  // Equal times count as not newer, so a message sharing its time with the new oldest one can
  // still count as pushed out.
  return *ta <= *tb;
}

// Runs detached from the widget. `screen` is the chat's own route, and the profile opens only
// while that route is present and neither user blocks the other.
Task openSenderProfile(Future<bool> relation, std::string senderId, RouteHandle screen) {
  // This await sits outside the try below, so only failures of the profile fetch are recorded
  // here.
  const bool blocked = co_await relation;
  if (blocked || !screen.isPresent()) co_return;
  try {
    const backend::DocumentSnapshot doc = co_await UserModel::instance().getUser(senderId);
    // A missing or empty user document ends the coroutine silently.
    if (!doc.exists() || doc.data().empty()) co_return;
    const User user = User::fromDocument(doc.data());
    talking_links::openProfile(user, true, false);
  } catch (...) {
    recordError(std::current_exception(), backend::CrashReporter::currentStack(),
                "country_chat_avatar_profile");
    // The notice is skipped when the chat screen has closed while the profile was loading.
    if (screen.isPresent()) showPlainNotice("Could not load profile");
  }
}

}  // namespace

// The checks run in order on substrings of the error text, so text containing both "RATE_LIMITED"
// and "MUTED" gets the slow-down warning.
RoomSendNotice roomSendNotice(const std::string& text) {
  if (text.find("RATE_LIMITED") != std::string::npos)
    return {"Slow down \u2014 you are sending too fast.", kMessageWarningColor};
  if (text.find("MUTED") != std::string::npos)
    return {"You are muted in this chat room.", kMessageErrorColor};
  if (text.find("VALIDATION") != std::string::npos) {
    // Example: "VALIDATION: Message contains links" shows as "Message contains links". Text with
    // "VALIDATION" but without the ": " prefix is shown whole.
    std::string shown = text;
    const std::string prefix = "VALIDATION: ";
    if (const std::size_t at = shown.find(prefix); at != std::string::npos)
      shown.erase(at, prefix.size());
    return {shown, kMessageErrorColor};
  }
  return {"Failed to send message. Please try again.", kMessageErrorColor};
}

// Each part is newest-first and each holds older messages than the one before, so plain
// concatenation keeps the newest-first order. Example: live [m9, m8], displaced [m7], older [m7,
// m6] gives [m9, m8, m7, m6]. The first copy of an id wins, so the live copy replaces any stale
// paged copy.
std::vector<backend::DocumentSnapshot> mergeRoomMessages(
    const std::vector<backend::DocumentSnapshot>& livePage,
    const std::vector<backend::DocumentSnapshot>& displaced,
    const std::vector<backend::DocumentSnapshot>& olderPages) {
  std::vector<backend::DocumentSnapshot> shown;
  shown.reserve(livePage.size() + displaced.size() + olderPages.size());
  std::unordered_set<std::string> ids;
  // Sized to the most entries the set can hold, so inserting never rehashes.
  ids.reserve(shown.capacity());
  for (const auto* part : {&livePage, &displaced, &olderPages})
    for (const backend::DocumentSnapshot& doc : *part)
      if (ids.insert(doc.id()).second) shown.push_back(doc);
  return shown;
}

std::unique_ptr<StateBase> CountryChatScreen::createState() const {
  return std::make_unique<CountryChatScreenState>();
}

RoutePtr CountryChatScreen::route(std::string roomId, std::string roomName,
                                  std::string countryCode) {
  // The strings are moved into the builder once and copied into fresh props on each build of the
  // route.
  return makePageRoute(
      [roomId = std::move(roomId), roomName = std::move(roomName),
       countryCode = std::move(countryCode)](BuildContext&) {
        return make<CountryChatScreen>(
            {.roomId = roomId, .roomName = roomName, .countryCode = countryCode});
      },
      "country chat");
}

// Read again on each call rather than cached, so it follows the current signed-in user.
std::string CountryChatScreenState::ownId() const {
  return UserModel::instance().user().userId;
}

// Both APIs share the documents of `UserModel`. The listener id is kept so that `dispose` can
// remove exactly this listener.
void CountryChatScreenState::initState() {
  UserModel& users = UserModel::instance();
  api_ = std::make_shared<CountryChatApi>(users.documents());
  blocked_ = std::make_shared<BlockedUsersApi>(users.documents(), users);
  subscribe();
  _loadBlockedUsers();
  scrollListener_ = scrollController_->addListener([this] { _onScrollNearTop(); });
}

void CountryChatScreenState::dispose() {
  // Cancelling stops any further `onLivePage` calls after the screen is gone.
  live_.cancel();
  scrollController_->removeListener(scrollListener_);
  focusNode_->unfocus();
}

// Each callback goes through `whenMounted`, so events arriving after unmount are dropped. An error
// flips `liveFailed_`, which swaps the list for the pull-to-retry view.
void CountryChatScreenState::subscribe() {
  live_ = api_->getMessages(widget().props.roomId)
              .listen(StreamListener<backend::QuerySnapshot>{
                  .onData =
                      whenMounted([this](const backend::QuerySnapshot& page) { onLivePage(page); }),
                  .onError = whenMounted(
                      [this](std::exception_ptr) { setState([&] { liveFailed_ = true; }); }),
              });
}

void CountryChatScreenState::onLivePage(const backend::QuerySnapshot& page) {
  // The page is newest-first, so `docs.back()` below is its oldest message.
  const std::vector<backend::DocumentSnapshot>& docs = page.docs();
  // A full page that lost a message older than its new oldest one had it pushed out by a newer
  // message; it stays shown, just below the live page.
  if (livePage_ && docs.size() >= std::size_t(kLivePageSize)) {
    // Example with a page size of 3: old [m5, m4, m3] and new [m6, m5, m4] put m3 into
    // `displaced_`. With new [m6, m5, m3], the missing m4 is newer than m3, so it was deleted and
    // is dropped. A page that is not full cannot have pushed anything out, so every message
    // missing from it counts as deleted.
    std::unordered_set<std::string> now;
    for (const auto& doc : docs)
      now.insert(doc.id());
    std::vector<backend::DocumentSnapshot> pushedOut;
    for (const auto& doc : *livePage_)
      if (!now.count(doc.id()) && notNewerThan(doc, docs.back())) pushedOut.push_back(doc);
    // The pushed-out messages keep their newest-first order and are newer than any already
    // displaced, so they go to the front.
    displaced_.insert(displaced_.begin(), pushedOut.begin(), pushedOut.end());
  }
  setState([&] {
    liveFailed_ = false;
    livePage_ = docs;
    // Clearing `liveFailed_` here lets a late page recover the list without a manual retry.
    remerge();
  });
}

void CountryChatScreenState::remerge() {
  // Before the first page after a retry, the merge works on an empty live part.
  shown_ = mergeRoomMessages(livePage_ ? *livePage_ : std::vector<backend::DocumentSnapshot>{},
                             displaced_, olderPages_);
}

// Returns the oldest message held so far, from which the next older page starts. It is empty only
// while nothing has loaded, and then `_loadOlderMessages` does nothing.
std::optional<backend::DocumentSnapshot> CountryChatScreenState::cursor() const {
  if (!olderPages_.empty()) return olderPages_.back();
  if (!displaced_.empty()) return displaced_.back();
  if (livePage_ && !livePage_->empty()) return livePage_->back();
  return std::nullopt;
}

// Loads only the signed-in user's own blocks. Putting them in `ownBlocks_` lets
// `_isBlockRelationship` answer without a query, and putting them in `hidden_` turns their
// messages into placeholders.
void CountryChatScreenState::_loadBlockedUsers() {
  (void)blocked_->getblockedUsers(false).then(
      whenMounted([this](const backend::QuerySnapshot& blocks) {
        setState([&] {
          for (const auto& block : blocks.docs()) {
            const std::string id = textField(block.data(), fields::kBlockedUserId);
            ownBlocks_.insert(id);
            hidden_.insert(id);
          }
        });
      }));
}

// The list is reversed, so `maxScrollExtent` is the oldest end. Example: with an extent of 4000
// and the position at 2600, 2600 ≥ 4000 − 1500, so older messages load.
void CountryChatScreenState::_onScrollNearTop() {
  if (!mounted() || !scrollController_->hasClients()) return;
  const ScrollPosition& position = scrollController_->position();
  // Before the first layout, the extents are unknown, so no load is tried.
  if (!position.hasContentDimensions()) return;
  if (position.pixels() >= position.maxScrollExtent() - kLoadOlderDistance) _loadOlderMessages();
}

void CountryChatScreenState::_loadOlderMessages() {
  // Stops overlapping requests, and stops asking once a short or empty page has shown the end.
  if (loadingOlder_ || !moreOlder_) return;
  const std::optional<backend::DocumentSnapshot> from = cursor();
  if (!from) return;
  // This makes the list add one spinner item at its oldest end.
  setState([&] { loadingOlder_ = true; });
  // A retry starts paging over; a page asked for before it is dropped.
  const int generation = pagingGeneration_;
  // The generation captured here lets `_retrySubscribe` make pages requested before a retry land
  // as no-ops.
  auto onPage = whenMounted([this, generation](const backend::QuerySnapshot& page) {
    setState([&] {
      // The retry has already cleared `loadingOlder_`, so a stale page leaves it as it is.
      if (generation != pagingGeneration_) return;
      loadingOlder_ = false;
      if (page.empty()) {
        moreOlder_ = false;
        return;
      }
      olderPages_.insert(olderPages_.end(), page.docs().begin(), page.docs().end());
      // Only a full page suggests more may exist. A short page ends paging without another
      // request.
      moreOlder_ = page.size() == kOlderPageSize;
      remerge();
    });
  });
  // On failure only the spinner goes away; `moreOlder_` stays true, so the next scroll near the
  // top tries again.
  auto onFailed = whenMounted([this, generation] {
    if (generation == pagingGeneration_) setState([&] { loadingOlder_ = false; });
  });
  (void)api_->getOlderMessages(widget().props.roomId, *from)
      .then([onPage](const backend::QuerySnapshot& page) mutable { onPage(page); })
      .catchError([onFailed](std::exception_ptr error) mutable {
        recordError(error, backend::CrashReporter::currentStack(), "country_chat_load_older");
        onFailed();
      });
}

// Resets all paging state so the list rebuilds from the new subscription alone. Resetting
// `livePage_` shows the progress view until the first page arrives.
void CountryChatScreenState::_retrySubscribe() {
  subscribe();
  setState([&] {
    // Bumping the generation makes any older-page request still in flight drop its result.
    ++pagingGeneration_;
    liveFailed_ = false;
    livePage_.reset();
    displaced_.clear();
    olderPages_.clear();
    moreOlder_ = true;
    loadingOlder_ = false;
    remerge();
  });
}

Future<void> CountryChatScreenState::_sendMessage() {
  // Measured in UTF-16 units, so one emoji outside the Basic Multilingual Plane counts as 2 toward
  // the limit.
  const std::string text = trimWhitespace(textController_->text());
  if (text.empty()) return Future<void>::value();
  if (utf16Length(text) > CountryChatApi::kMaxMessageLength) {
    showScaffoldMessage(kTooLong, {.bgcolor = kMessageErrorColor});
    return Future<void>::value();
  }
  // The composer is cleared and the send button disabled before the request, so a second tap
  // cannot resend the same text. `sendEnabled_` is set directly instead of waiting for an
  // `onChanged` call.
  textController_->clear();
  setState([&] { sendEnabled_ = false; });
  const User me = UserModel::instance().user();
  // Offset 0 is the newest end of the reversed list. The scroll runs only after a successful send
  // and only while the screen is mounted.
  auto scroll = whenMounted([this] {
    (void)scrollController_->animateTo(0, std::chrono::milliseconds(500), curves::easeOut);
  });
  const std::vector<std::string> information{"roomId: " + widget().props.roomId,
                                             "userId: " + me.userId,
                                             "countryCode: " + widget().props.countryCode};
  // The returned future completes after either success or the handled failure. Failures are
  // recorded with room, user and country, then shown through `roomSendNotice`.
  return api_->sendMessage(widget().props.roomId, text, me.userId, me.fullname, me.photoLink)
      .then([scroll]() mutable { scroll(); })
      .catchError([information](std::exception_ptr error) {
        recordError(error, backend::CrashReporter::currentStack(), "country_chat_send",
                    information);
        const RoomSendNotice notice = roomSendNotice(failureText(error));
        showScaffoldMessage(notice.text, {.bgcolor = notice.color});
      });
}

Future<bool> CountryChatScreenState::_isBlockRelationship(const std::string& senderId) {
  // The user's own block answers at once without a query.
  if (ownBlocks_.count(senderId)) return Future<bool>::value(true);
  auto hide = whenMounted([this, senderId] {
    setState([&] {
      blockedMe_.insert(senderId);
      hidden_.insert(senderId);
    });
  });
  // Asks whether the sender blocks the signed-in user. A yes also hides the sender's messages from
  // then on, while the screen is mounted.
  return blocked_->isBlocked(senderId, ownId()).then([hide](bool blocks) mutable {
    if (blocks) hide();
    return blocks;
  });
}

void CountryChatScreenState::_onAvatarTap(const std::string& senderId) {
  // Handing over the chat's own route lets `openSenderProfile` check later that this screen, and
  // not whatever is on top, is still open.
  Route* route = routeOf(context());
  RouteHandle screen = route ? RouteHandle(route->shared_from_this()) : RouteHandle();
  openSenderProfile(_isBlockRelationship(senderId), senderId, screen);
}

// `sheet_` holds the bottom sheet's route from `_buildMessageItem`, so only that sheet is removed.
void CountryChatScreenState::closeSheet() {
  sheet_.remove();
}

void CountryChatScreenState::_reportMessage(const std::string& messageId,
                                            const std::string& senderId) {
  closeSheet();
  // The failure text is translated now, while `context()` is valid, because the catch may run
  // after the screen has closed.
  const std::string failed = AppLocalizations::of(context()).translate("something_went_wrong");
  (void)api_->reportMessage(widget().props.roomId, messageId, senderId, ownId())
      .then([] { showPlainNotice("Message reported to moderators"); })
      .catchError([failed](std::exception_ptr error) {
        recordError(error, backend::CrashReporter::currentStack(), "country_chat_report");
        showScaffoldMessage(failed, {.bgcolor = kMessageErrorColor});
      });
}

WidgetPtr CountryChatScreenState::_buildMessageItem(
    BuildContext& context, bool mine, const std::string& messageId, const std::string& text,
    const std::string& senderId, const std::string& senderName, const std::string& senderPhoto,
    const std::string& timeText) {
  const ThemeData& theme = Theme::of(context);
  const ColorScheme& scheme = theme.colorScheme;
  // The signed-in user's bubbles use the primary colour at 15% opacity, and that colour is also
  // the text ink. Other users' bubbles use the shared other-bubble colour.
  const Color bubble = mine ? scheme.primary.withOpacity(0.15) : otherBubbleColor(context, 60);
  const Color ink = mine ? scheme.primary : scheme.onSurface;
  // The builder captures the message by value, so the sheet does not depend on the list item that
  // opened it. The returned route is stored so that the report and copy actions can close the
  // sheet.
  auto openSheet = whenMounted([this, messageId, senderId, text] {
    sheet_ = showModalBottomSheet(
                 this->context(),
                 BottomSheetOptions{
                     .builder =
                         [this, messageId, senderId, text](BuildContext&) {
                           return make<SafeArea>(
                               {.child = make<Column>({
                                    .mainAxisSize = MainAxisSize::min,
                                    .children =
                                        {
                                            make<ListTile>({
                                                .leading = make<Icon>({.icon = Icons::flag}),
                                                .title = make<Text>({.data = "Report"}),
                                                .onTap = whenMounted([this, messageId, senderId] {
                                                  _reportMessage(messageId, senderId);
                                                }),
                                            }),
                                            make<ListTile>({
                                                .leading = make<Icon>({.icon = Icons::contentCopy}),
                                                .title = make<Text>({.data = "Copy text"}),
                                                .onTap = whenMounted([this, text] {
                                                  (void)Clipboard::setText(text);
                                                  showPlainNotice("Copied to clipboard");
                                                  closeSheet();
                                                }),
                                            }),
                                        },
                                })});
                         },
                 })
                 .route;
  });
  // The initial is drawn only when there is no photo link. With a photo, the avatar gets no child.
  WidgetPtr letter =
      senderPhoto.empty()
          ? make<Text>({.data = initialOf(senderName), .style = {.color = colors::white}})
          : nullptr;
  return make<GestureDetector>({
      .onLongPress = openSheet,
      .child = make<Padding>({
          .padding = EdgeInsets::symmetric(12, 6),
          .child = make<Row>({
              .crossAxisAlignment = CrossAxisAlignment::start,
              .children =
                  {
                      make<GestureDetector>({
                          .onTap = whenMounted([this, senderId] { _onAvatarTap(senderId); }),
                          .child = make<ChatAvatar>({.photoLink = senderPhoto,
                                                     .radius = 18,
                                                     .backgroundColor = kRoomBlue,
                                                     .child = letter}),
                      }),
                      make<SizedBox>({.width = 8}),
                      make<Flexible>({.child = make<Column>({
                                          .mainAxisSize = MainAxisSize::min,
                                          .crossAxisAlignment = CrossAxisAlignment::start,
                                          .children =
                                              {
                                                  make<Text>({.data = senderName,
                                                              .style = {.fontSize = 13,
                                                                        .weight = FontWeight::semiBold,
                                                                        .color = ink}}),
                                                  make<SizedBox>({.height = 2}),
                                                  make<Container>({
                                                      .padding = EdgeInsets::symmetric(12, 8),
                                                      .decoration = BoxDecoration{
                                                          .color = bubble,
                                                          .borderRadius = BorderRadius::circular(12)},
                                                      .child = make<Text>({.data = text,
                                                                           .style = {.fontSize = 15,
                                                                                     .color = ink}}),
                                                  }),
                                                  make<SizedBox>({.height = 2}),
                                                  make<Text>({.data = timeText,
                                                              .style = {.fontSize = 11,
                                                                        .color = colors::grey}}),
                                              },
                                      })}),
                  },
          }),
      }),
  });
}

WidgetPtr CountryChatScreenState::_showMessages(BuildContext& context) {
  // `RefreshIndicator` needs a scrollable child, so the error text sits in a `ListView` that can
  // be pulled to call `_retrySubscribe`.
  if (liveFailed_) {
    return make<RefreshIndicator>({
        .onRefresh =
            [this] {
              if (mounted()) _retrySubscribe();
              return Future<void>::value();
            },
        .child = make<ListView>({
            .children = {make<SizedBox>({.height = 200}),
                         make<Center>(
                             {.child = make<Text>({.data = "Connection lost. Messages will reload "
                                                           "automatically.",
                                                   .textAlign = TextAlign::center})})},
        }),
    });
  }
  // No live page yet, either at start or right after a retry.
  if (!livePage_) return make<MyCircularProgress>();
  // Reached only when the live page and all paged messages are empty. The button focuses the
  // composer through the shared focus node.
  if (shown_.empty()) {
    return make<Center>({.child =
                             make<Padding>(
                                 {
                                     .padding = EdgeInsets::all(24),
                                     .child =
                                         make<Column>(
                                             {
                                                 .mainAxisSize = MainAxisSize::min,
                                                 .children =
                                                     {
                                                         make<Icon>(
                                                             {.icon = Icons::chatBubbleOutline,
                                                              .size = 64}),
                                                         make<SizedBox>({.height = 12}),
                                                         make<Text>({.data = "Welcome to " + widget()
                                                                                                 .props
                                                                                                 .roomName,
                                                                     .style = {.fontSize = 20,
                                                                               .weight = FontWeight::bold},
                                                                     .textAlign = TextAlign::center}),
                                                         make<SizedBox>({.height = 8}),
                                                         make<Text>(
                                                             {.data =
                                                                  "Say hello to people near you!",
                                                              .style = {.fontSize = 16},
                                                              .textAlign = TextAlign::center}),
                                                         make<SizedBox>({.height = 16}),
                                                         make<ElevatedButton>({
                                                             .onPressed =
                                                                 [focus = focusNode_] {
                                                                   focus->requestFocus();
                                                                 },
                                                             .icon = make<Icon>(
                                                                 {.icon = Icons::send}),
                                                             .child = make<Text>({.data = "Send "
                                                                                          "your "
                                                                                          "first "
                                                                                          "messag"
                                                                                          "e"}),
                                                         }),
                                                     },
                                             }),
                                 })});
  }
  // The count is taken at build, so the item one past the last message is the older-page spinner
  // shown at the top of the reversed list.
  const int count = int(shown_.size());
  const std::string me = ownId();
  (void)context;
  return make<ListView>({
      .reverse = true,
      .controller = scrollController_,
      .itemCount = count + (loadingOlder_ ? 1 : 0),
      .itemBuilder = [this, count, me](BuildContext& context, int index) -> WidgetPtr {
        if (index >= count) {
          return make<Padding>(
              {.padding = EdgeInsets::all(12),
               .child = make<Center>({.child = make<CircularProgressIndicator>({})})});
        }
        const backend::DocumentSnapshot& doc = shown_[size_t(index)];
        const backend::Map& data = doc.data();
        const std::string senderId = textField(data, fields::kSenderUserId);
        // Messages from hidden senders stay in the list as placeholders, so the indices and the
        // paging cursor still match `shown_`.
        if (hidden_.count(senderId)) {
          return make<Padding>({
              .key = valueKey(doc.id()),
              .padding = EdgeInsets::symmetric(12, 4),
              .child = make<Row>(
                  {.children =
                       {
                           make<Icon>(
                               {.icon = Icons::visibilityOff, .size = 14, .color = colors::grey}),
                           make<SizedBox>({.width = 6}),
                           make<Text>(
                               {.data = "Message from blocked user hidden",
                                .style = {.fontSize = 11, .italic = true, .color = colors::grey}}),
                       }}),
          });
        }
        const backend::Value* name = data.find(fields::kSenderName);
        const std::string senderName =
            name && name->is<std::string>() ? name->asString() : std::string("Unknown");
        // The key is the message id, so an item keeps its state when new messages shift every
        // index.
        return make<KeyedSubtree>({
            .key = valueKey(doc.id()),
            .child = _buildMessageItem(context, senderId == me, doc.id(),
                                       textField(data, fields::kMessageText), senderId, senderName,
                                       textField(data, fields::kSenderPhotoLink),
                                       relativeTimeText(data, fields::kCreatedAt)),
        });
      },
  });
}

// `sendEnabled_` follows each edit of the text. When it is false, `onSend` is empty, so the
// composer shows its send button in `disabledColor`, and Enter sends nothing.
WidgetPtr CountryChatScreenState::_textComposer(BuildContext&) {
  return make<ChatComposer>({
      .controller = textController_,
      .focusNode = focusNode_,
      .hint = "Write a message\u2026",
      // Enter sends; Shift+Enter breaks the line.
      .textInputAction = TextInputAction::send,
      .onChanged = whenMounted([this](const std::string& text) {
        setState([&] { sendEnabled_ = !trimWhitespace(text).empty(); });
      }),
      .onSubmitted = whenMounted([this](const std::string&) {
        if (sendEnabled_) (void)_sendMessage();
      }),
      .onSend = sendEnabled_ ? std::function<void()>(whenMounted([this] { (void)_sendMessage(); }))
                             : std::function<void()>(),
      .disabledColor = colors::grey,
      .padding = EdgeInsets::fromLTRB(16, 4, 4, 4),
  });
}

WidgetPtr CountryChatScreenState::build(BuildContext& context) {
  const MediaQueryData* media = MediaQuery::maybeOf(context);
  // The body is padded by the keyboard inset so the composer stays above the keyboard. Without a
  // `MediaQuery`, the inset is 0.
  const double keyboard = media ? media->viewInsets.bottom : 0;
  return make<Scaffold>({
      .appBar = make<AppBar>({
          .title = make<Text>({.data = widget().props.roomName}),
          .actions = {make<IconButton>({
              .icon = make<Icon>({.icon = Icons::infoOutline}),
              .onPressed =
                  [this] {
                    // The handle lives in a shared pointer because the builder needs the dialog's
                    // route, which `showDialog` returns only after the builder has been created.
                    // The OK button removes just that dialog route.
                    auto dialog = std::make_shared<RouteHandle>();
                    *dialog =
                        showDialog(this->context(),
                                   DialogOptions{.builder = [dialog](BuildContext&) {
                                     return make<AlertDialog>({
                                         .title = make<Text>({.data = "Public Chat"}),
                                         .content = make<Text>(
                                             {.data = "Messages in this room can be seen by other "
                                                      "members in this country chat. Please be "
                                                      "respectful."}),
                                         .actions = {make<TextButton>({
                                             .onPressed = [dialog] { dialog->remove(); },
                                             .child = make<Text>({.data = "OK"}),
                                         })},
                                     });
                                   }})
                            .route;
                  },
          })},
      }),
      .body = make<SafeArea>({.child = make<Padding>({
                                  .padding = EdgeInsets::fromLTRB(0, 0, 0, keyboard),
                                  .child = make<Column>({
                                      .crossAxisAlignment = CrossAxisAlignment::stretch,
                                      .children =
                                          {
                                              make<Container>({
                                                  .padding = EdgeInsets::all(8),
                                                  .color = kRoomBlue.withOpacity(0.1),
                                                  .child = make<Text>({
                                                      .data = "Messages are visible to other "
                                                              "members. Please be respectful.",
                                                      .style = {.fontSize = 12},
                                                      .textAlign = TextAlign::center,
                                                  }),
                                              }),
                                              make<Expanded>({.child = _showMessages(context)}),
                                              _textComposer(context),
                                          },
                                  }),
                              })}),
  });
}

}  // namespace app

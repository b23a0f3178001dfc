/*
 * Turns chat message documents into bubbles. readChatLine reads a backend map into a ChatLine
 * through textField and relativeTimeText, which fall back to empty text or the present time.
 * ChatMessage then lays out a text bubble or a tappable image thumbnail, with the time under it
 * and a ChatAvatar beside it. The avatar loads its photo through the ImageLoader found in the
 * context. Own messages mirror the row and use the primary colours.
 */
#include "widgets/chat_message.h"

#include <exception>

#include "constants/fields.h"
#include "packages/os/relative_time.h"
#include "toolkit/controls/card.h"
#include "toolkit/controls/circle_avatar.h"
#include "toolkit/controls/icons.h"
#include "toolkit/controls/progress.h"
#include "toolkit/foundation/debug_log.h"
#include "toolkit/images/hero.h"
#include "toolkit/images/image_loader.h"
#include "toolkit/images/image_view.h"
#include "toolkit/shell/navigator.h"
#include "toolkit/shell/theme.h"
#include "toolkit/widgets/widgets.h"
#include "widgets/chat_composer.h"

namespace app {

using namespace toolkit;

namespace {

// Gets text for the log by rethrowing the stored exception. A null pointer, or an exception not
// derived from std::exception, gives "unknown error".
std::string errorText(const std::exception_ptr& error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
  }
  return "unknown error";
}

}  // namespace

std::string textField(const backend::Map& data, std::string_view key) {
  const backend::Value* value = data.find(key);
  if (value == nullptr) return {};
  // A present field of another type, such as a number, is treated like a missing one.
  if (const std::string* text = value->getIf<std::string>()) return *text;
  return {};
}

std::string relativeTimeText(const backend::Map& data, std::string_view key) {
  // Taken once, so both fallbacks format a zero difference between the same instant and itself.
  const auto now = std::chrono::system_clock::now();
  const backend::Value* value = data.find(key);
  if (value == nullptr) return packages::os::formatRelativeTime(now, now);
  const backend::Timestamp* stamp = value->getIf<backend::Timestamp>();
  if (stamp == nullptr) return packages::os::formatRelativeTime(now, now);
  // Seconds and nanoseconds are summed and then cast to the clock's duration, which truncates any
  // precision the clock lacks. Seconds 10 and nanoseconds 500000000 give 10.5 s after the epoch.
  const auto time = std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(
          std::chrono::seconds(stamp->seconds) + std::chrono::nanoseconds(stamp->nanoseconds)));
  return packages::os::formatRelativeTime(time, now);
}

ChatLine readChatLine(const backend::Map& data) {
  return ChatLine{
      .senderId = textField(data, fields::kUserId),
      .type = textField(data, fields::kMessageType),
      .text = textField(data, fields::kMessageText),
      .imageLink = textField(data, fields::kMessageImgLink),
      .timeText = relativeTimeText(data, fields::kTimestamp),
  };
}

Color otherBubbleColor(BuildContext& context, int alpha) {
  return Theme::of(context).colorScheme.surfaceContainerHighest.withAlpha(alpha);
}

WidgetPtr ChatAvatar::build(BuildContext& context) const {
  const ColorScheme& scheme = Theme::of(context).colorScheme;
  std::optional<AvatarImage> image;
  // With no link no image is set, so only the colour and the child show.
  if (!props.photoLink.empty()) {
    // The loader is held by a shared pointer, so the load callback can still use it after this
    // build has returned. The link also serves as the image's key.
    std::shared_ptr<ImageLoader> loader = ImageLoaderScope::of(context);
    image = AvatarImage{
        .key = props.photoLink,
        .load = [loader,
                 link = props.photoLink] { return loader->load(ImageSource::network(link)); },
    };
  }
  return make<CircleAvatar>({
      .radius = props.radius,
      .backgroundColor = props.backgroundColor.value_or(scheme.primary),
      .foregroundColor = colors::white,
      .backgroundImage = image,
      .onBackgroundImageError =
          [](std::exception_ptr error) { debugLog("Avatar image failed: " + errorText(error)); },
      .child = props.child,
  });
}

WidgetPtr ChatMessage::build(BuildContext& context) const {
  const ColorScheme& scheme = Theme::of(context).colorScheme;
  const bool mine = props.isUserSender;
  // Alpha 70 of 255 makes other users' text bubbles and all image cards largely see-through over
  // the background.
  const Color othersColor = otherBubbleColor(context, 70);

  WidgetPtr bubble;
  if (props.isImage) {
    const std::string link = props.imageLink;
    // Tapping the thumbnail pushes the full-screen view. The copied link goes into the callback
    // and also serves as the hero tag.
    bubble = make<GestureDetector>({
        .onTap = [&context, link] { pushFullImage(context, link); },
        .child = make<Hero>({
            .tag = link,
            .child = make<Card>({
                .color = othersColor,
                .borderRadius = BorderRadius::circular(12),
                .margin = EdgeInsets::all(0),
                .clip = true,
                .child = make<SizedBox>({
                    .width = kThumbnailSize,
                    .height = kThumbnailSize,
                    .child = make<CachedNetworkImage>({
                        .imageUrl = link,
                        .width = kThumbnailSize,
                        .height = kThumbnailSize,
                        .fit = BoxFit::cover,
                        .memCacheWidth = 400,
                        .placeholder =
                            [](BuildContext&) {
                              return make<Center>({.child = make<CircularProgressIndicator>({})});
                            },
                        .errorWidget =
                            [](BuildContext&, std::exception_ptr) {
                              return make<Center>(
                                  {.child = make<Icon>({.icon = Icons::brokenImage, .size = 48})});
                            },
                    }),
                }),
            }),
        }),
    });
  } else {
    // Text bubbles swap both colours by sender: onPrimary on primary for own messages, and
    // onSurface on the translucent surface colour for others.
    bubble = make<Container>({
        .padding = EdgeInsets::symmetric(14, 10),
        .decoration = BoxDecoration{.color = mine ? scheme.primary : othersColor,
                                    .borderRadius = BorderRadius::circular(16)},
        .child = make<Text>({
            .data = props.messageText,
            .style = {.fontSize = 18, .color = mine ? scheme.onPrimary : scheme.onSurface},
            .textAlign = TextAlign::center,
        }),
    });
  }

  // Flexible lets a long bubble shrink into the space the avatar and gap leave. The column's
  // alignment keeps the bubble and its time on the sender's side.
  WidgetPtr column = make<Flexible>({
      .child = make<Column>({
          .mainAxisSize = MainAxisSize::min,
          .crossAxisAlignment = mine ? CrossAxisAlignment::end : CrossAxisAlignment::start,
          .children =
              {
                  bubble,
                  make<SizedBox>({.height = 4}),
                  make<Text>(
                      {.data = props.timeText,
                       .style = {.fontSize = 12, .color = scheme.onSurface.withOpacity(0.6)}}),
              },
      }),
  });
  WidgetPtr avatar = make<ChatAvatar>({.photoLink = props.userPhotoLink, .radius = 18});
  WidgetPtr gap = make<SizedBox>({.width = 8});
  // The row order is mirrored so the avatar is always on the outer edge: column, gap, avatar for
  // own messages, and avatar, gap, column otherwise.
  return make<Padding>({
      .padding = EdgeInsets::symmetric(10, 6),
      .child = make<Row>({
          .mainAxisAlignment = mine ? MainAxisAlignment::end : MainAxisAlignment::start,
          .crossAxisAlignment = CrossAxisAlignment::start,
          .children = mine ? WidgetList{column, gap, avatar} : WidgetList{avatar, gap, column},
      }),
  });
}

}  // namespace app

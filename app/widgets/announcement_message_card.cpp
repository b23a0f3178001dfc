/*
 * Builds one announcement card. It decides from the props whether an image, a text or both are
 * shown, collects them into a column that always ends with the right-aligned time, and wraps that
 * column in a padded, rounded card. Tapping the image pushes the full-screen view through
 * pushFullImage.
 */
#include "widgets/announcement_message_card.h"

#include "toolkit/controls/card.h"
#include "toolkit/controls/icons.h"
#include "toolkit/controls/progress.h"
#include "toolkit/images/hero.h"
#include "toolkit/images/image_view.h"
#include "toolkit/shell/navigator.h"
#include "toolkit/shell/theme.h"
#include "toolkit/widgets/widgets.h"
#include "widgets/chat_composer.h"

namespace app {

using namespace toolkit;

WidgetPtr AnnouncementMessageCard::build(BuildContext& context) const {
  const ColorScheme& scheme = Theme::of(context).colorScheme;
  const bool hasText = props.text && !props.text->empty();
  // An image is shown only when the message is flagged as an image and has a non-empty link. An
  // image message with no link falls through to the text branch: isImage true, imageUrl "" and
  // text "Hi" show "Hi" at size 16.
  const bool showsImage = props.isImage && props.imageUrl && !props.imageUrl->empty();
  WidgetList children;
  if (showsImage) {
    // Copied by value so the tap callback and the image each keep their own link after build
    // returns.
    const std::string link = *props.imageUrl;
    children.push_back(make<GestureDetector>({
        .onTap = [&context, link] { pushFullImage(context, link); },
        .child = make<Hero>({
            .tag = link,
            .child = make<ClipRRect>({
                .borderRadius = BorderRadius::circular(8),
                .child = make<CachedNetworkImage>({
                    .imageUrl = link,
                    .height = kImageHeight,
                    .fit = BoxFit::cover,
                    .placeholder =
                        [](BuildContext&) {
                          return make<SizedBox>({
                              .height = kImageHeight,
                              .child = make<Center>({.child = make<CircularProgressIndicator>({})}),
                          });
                        },
                    .errorWidget =
                        [](BuildContext&, std::exception_ptr) {
                          return make<SizedBox>({
                              .height = kImageHeight,
                              .child = make<Center>(
                                  {.child = make<Icon>({.icon = Icons::brokenImage, .size = 48})}),
                          });
                        },
                }),
            }),
        }),
    }));
    // Under an image the text keeps the default size; only a card without an image uses the larger
    // size 16.
    if (hasText) {
      children.push_back(make<SizedBox>({.height = 8}));
      children.push_back(make<Text>({.data = *props.text}));
    }
  } else if (hasText) {
    children.push_back(make<Text>({.data = *props.text, .style = {.fontSize = 16}}));
  }
  // The gap and the time are added in every case, so a card with neither image nor text still
  // shows its time.
  children.push_back(make<SizedBox>({.height = 8}));
  children.push_back(make<Align>({
      .alignment = Alignment::bottomRight(),
      .child = make<Text>({.data = props.timeText,
                           .style = {.fontSize = 12, .color = scheme.onSurface.withOpacity(0.6)}}),
  }));
  return make<Card>({
      .elevation = 2,
      .borderRadius = BorderRadius::circular(10),
      .margin = EdgeInsets::fromLTRB(12, 6, 12, 6),
      .child = make<Padding>({
          .padding = EdgeInsets::all(12),
          .child = make<Column>({
              .mainAxisSize = MainAxisSize::min,
              .crossAxisAlignment = CrossAxisAlignment::stretch,
              .children = std::move(children),
          }),
      }),
  });
}

}  // namespace app

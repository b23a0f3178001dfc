/*
 * Builds a scaffold whose scrollable body centres a cached network image. The image sits inside a
 * hero keyed by its link, so the transition pairs it with any widget that uses the same tag.
 */
#include "widgets/show_full_image_screen.h"

#include "toolkit/controls/icons.h"
#include "toolkit/images/hero.h"
#include "toolkit/images/image_view.h"
#include "toolkit/scrolling/scroll_view.h"
#include "toolkit/shell/scaffold.h"
#include "toolkit/widgets/widgets/basic.h"
#include "widgets/progress.h"

namespace app {

using namespace toolkit;

WidgetPtr ShowFullImageScreen::build(BuildContext&) const {
  return make<Scaffold>({
      .appBar = make<AppBar>({}),
      .body = make<SingleChildScrollView>({
          .child = make<Center>(
              {.child = make<Hero>({
                   .tag = props.imageUrl,
                   .child = make<CachedNetworkImage>({
                       .imageUrl = props.imageUrl,
                       .fit = BoxFit::scaleDown,
                       .placeholder = [](BuildContext&) { return make<MyCircularProgress>(); },
                       .errorWidget =
                           [](BuildContext&, std::exception_ptr) {
                             // The placeholder spinner covers loading. The error builder ignores
                             // the exception it is given, so every failure shows the same size-64
                             // broken-image icon.
                             return make<Icon>({.icon = Icons::brokenImage, .size = 64.0});
                           },
                   }),
               })}),
      }),
  });
}

}  // namespace app

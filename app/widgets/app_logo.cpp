/*
 * Builds the logo from its asset path at a fixed 120 by 120, centred in whatever space the parent
 * gives.
 */
#include "widgets/app_logo.h"

#include "toolkit/images/image_view.h"
#include "toolkit/widgets/widgets/basic.h"

namespace app {

using namespace toolkit;

WidgetPtr AppLogo::build(BuildContext&) const {
  return make<Center>(
      {.child = make<ImageView>(
           {.source = ImageSource::asset(kAppLogoAsset), .width = 120.0, .height = 120.0})});
}

}  // namespace app

#pragma once

// What the profile editor and its gallery share to change a photo: the image source sheet, and
// one change run under a progress dialog the user cannot dismiss. The dialog goes whatever the
// change meets; a failure then shows the red "something went wrong" notice and goes on to the
// loop's uncaught-error handler (crash reporting). The photo shown changes only when the
// signed-in user's record is refreshed. Main thread only; needs the app's navigator.

#include <filesystem>
#include <functional>
#include <string>

#include "toolkit/async/coroutine.h"
#include "toolkit/async/future.h"
#include "toolkit/shell/navigator.h"
#include "toolkit/widgets/framework/element.h"

namespace app {

// Opens the image source sheet over `context` as a modal bottom sheet with a transparent
// background. Each pick calls `onPicked` with the file and the sheet's handle; the sheet stays
// open until the callee closes it, and a cancelled pick calls nothing. Without an image picker
// the failure is reported ("select_image") and nothing opens.
void openImageSourceSheet(
    toolkit::BuildContext& context,
    std::function<void(const std::filesystem::path& file, toolkit::RouteHandle sheet)> onPicked);

// Shows the "processing" dialog (not dismissible) over the app's navigator, awaits `change`,
// hides that dialog and removes `close` (the sheet or the confirmation the change came from),
// in every case. `failedText` is the notice a failure shows before it is rethrown. Detached.
toolkit::Task changeUnderProgress(std::string processingText, std::string failedText,
                                  std::function<toolkit::Future<void>()> change,
                                  toolkit::RouteHandle close);

}  // namespace app

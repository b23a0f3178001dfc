/*
 * Fetches the image picker before any sheet opens, then shows the picker sheet and hands each pick
 * on together with the sheet's handle. changeUnderProgress is a coroutine that runs one change
 * between showing and hiding a progress dialog the user cannot dismiss. Any failure is held until
 * the dialog is hidden and the source route is removed, and only then is it rethrown.
 */
#include "screens/photo_flows.h"

#include <exception>
#include <memory>
#include <optional>
#include <utility>

#include "app_root.h"
#include "dialogs/progress_dialog.h"
#include "dialogs/scaffold_message.h"
#include "helpers/app_helper.h"
#include "helpers/crash_reporting.h"
#include "packages/os/image_picker.h"
#include "toolkit/shell/dialogs.h"
#include "widgets/image_source_sheet.h"

namespace app {

using namespace toolkit;

void openImageSourceSheet(
    BuildContext& context,
    std::function<void(const std::filesystem::path& file, RouteHandle sheet)> onPicked) {
  std::optional<packages::os::ImagePicker> picker;
  try {
    picker = AppHelper::imagePicker();
  } catch (...) {
    recordError(std::current_exception(), {}, "select_image");
    return;
  }
  // The handle is shared and filled in only after showModalBottomSheet returns. The builder and
  // the pick callback read it through the pointer, and by the time a pick can happen it holds the
  // sheet's route.
  auto sheet = std::make_shared<RouteHandle>();
  *sheet = showModalBottomSheet(
               context, {.builder =
                             [picker, sheet, onPicked = std::move(onPicked)](BuildContext&) {
                               return make<ImageSourceSheet>({
                                   .onImageSelected =
                                       [sheet, onPicked](const std::filesystem::path& file) {
                                         onPicked(file, *sheet);
                                       },
                                   .picker = picker,
                               });
                             },
                         .backgroundColor = colors::transparent})
               .route;
}

Task changeUnderProgress(std::string processingText, std::string failedText,
                         std::function<Future<void>()> change, RouteHandle close) {
  ProgressDialog progress(navigatorKey, /*dismissible=*/false);
  (void)progress.show(std::move(processingText));
  // The exception is held here instead of propagating, so the hide and the route removal below
  // still run when the change fails.
  std::exception_ptr failure;
  try {
    Future<void> changing = change();
    co_await changing;
  } catch (...) {
    failure = std::current_exception();
  }
  // The hide is awaited before `close` is removed and before the notice is shown, so both of those
  // happen after the dialog is gone.
  Future<bool> hidden = progress.hide();
  co_await hidden;
  close.remove();
  if (failure) {
    showScaffoldMessage(std::move(failedText), {.bgcolor = kMessageErrorColor});
    std::rethrow_exception(failure);
  }
}

}  // namespace app

#include "widgets/image_source_sheet.h"

#include <stdexcept>

#include "app_root.h"
#include "dialogs/common_dialogs.h"
#include "localization/app_localizations.h"
#include "toolkit/controls/buttons.h"
#include "toolkit/controls/card.h"
#include "toolkit/controls/icons.h"
#include "toolkit/controls/list_tile.h"
#include "toolkit/images/image_loader.h"
#include "toolkit/painting/errors.h"
#include "toolkit/shell/navigator.h"
#include "toolkit/shell/theme.h"
#include "toolkit/widgets/widgets/basic.h"
#include "toolkit/widgets/widgets/container.h"
#include "toolkit/widgets/widgets/flex.h"
#include "toolkit/widgets/widgets/text.h"
#include "widgets/svg_icon.h"

namespace app {

using namespace toolkit;
using packages::os::ImagePicker;
using packages::os::ImageSource;
using packages::os::PickedFile;

namespace {

// Small: the check only needs the decoder to read the whole file, not a full-size picture.
constexpr DecodeSize kCheckSize{.maxWidth = 64, .maxHeight = 64};

// A file the app cannot show as a picture (a text file named .jpg) would go up as a profile
// photo or a chat image that nobody can see: it is refused here, and the sheet stays open for
// another choice. The message is a dialog over the sheet: a snack-bar message would show
// beneath the sheet, out of sight. The check decodes off the main thread.
void handOverIfPicture(ImageLoader& loader, std::filesystem::path file,
                       std::function<void(const std::filesystem::path&)> callback) {
  (void)loader.load(toolkit::ImageSource::file(file.string()), kCheckSize)
      .then([](const Image&) { return true; })
      .catchError([](std::exception_ptr error) {
        // Only bytes that are no picture are refused here. A file that cannot be read at all
        // (gone since the dialog closed) goes on: the caller's own read of it fails and says so.
        try {
          std::rethrow_exception(error);
        } catch (const ImageDecodeError& e) {
          return e.kind() != ErrorKind::format;
        } catch (...) {
          return true;
        }
      })
      .then([file = std::move(file), callback = std::move(callback)](bool handOver) {
        if (handOver) {
          callback(file);
        } else if (BuildContext* context = navigatorKey.currentContext()) {
          (void)errorDialog(*context, AppLocalizations::of(*context).translate(kNotAnImageKey));
        }
      });
}

}  // namespace

ImageSourceSheet::ImageSourceSheet(Props p) : StatelessWidget(p.key), props(std::move(p)) {
  if (!props.onImageSelected) throw std::invalid_argument("ImageSourceSheet needs a callback");
  if (!props.picker) throw std::invalid_argument("ImageSourceSheet needs an image picker");
}

void ImageSourceSheet::selectedImage(const PickedFile& file) const {
  handOverIfPicture(*ImageLoader::shared(), std::filesystem::path(file.path),
                    props.onImageSelected);
}

WidgetPtr ImageSourceSheet::build(BuildContext& context) const {
  const ThemeData& theme = Theme::of(context);
  const auto& strings = AppLocalizations::of(context);
  const Color muted = theme.colorScheme.onSurface.withOpacity(0.6);

  // The sheet may be gone (closed by its caller) before the picker answers, so the pick keeps
  // its own copies rather than pointing at this widget.
  auto pick = [picker = *props.picker, callback = props.onImageSelected,
               loader = ImageLoaderScope::of(context)](ImageSource source) {
    // No catchError: a failing source (the camera here) goes on to the uncaught-error handler.
    (void)picker.pickImage(source).then([callback, loader](const std::optional<PickedFile>& file) {
      if (!file) return;
      handOverIfPicture(*loader, std::filesystem::path(file->path), callback);
    });
  };

  // Closes this sheet's own route only, whatever lies above or below it.
  RouteHandle own;
  if (Route* route = routeOf(context)) own = RouteHandle(route->shared_from_this());

  auto entry = [&](WidgetPtr icon, const char* key, ImageSource source) {
    return make<ListTile>({
        .leading = std::move(icon),
        .title = make<Text>({.data = strings.translate(key), .style = {.fontSize = 16}}),
        .onTap = [pick, source] { pick(source); },
    });
  };

  return make<Container>(
      {
          .color = theme.cardColor,
          .child =
              make<Column>(
                  {
                      .mainAxisSize = MainAxisSize::min,
                      .crossAxisAlignment = CrossAxisAlignment::stretch,
                      .children =
                          {
                              make<Padding>(
                                  {
                                      .padding = EdgeInsets::fromLTRB(16, 4, 4, 0),
                                      .child =
                                          make<
                                              Row>({.children =
                                                        {
                                                            make<Expanded>({.child =
                                                                                make<Text>({
                                                                                    .data = strings.translate(
                                                                                        "photo"),
                                                                                    .style =
                                                                                        {
                                                                                            .fontSize = 20,
                                                                                            .weight = FontWeight::bold},
                                                                                })}),
                                                            make<IconButton>({
                                                                .icon = make<Icon>({.icon =
                                                                                        Icons::close}),
                                                                .onPressed =
                                                                    [own] { own.remove(); },
                                                                .color = muted,
                                                            }),
                                                        }}),
                                  }),
                              make<Divider>(),
                              entry(make<Icon>({.icon = Icons::photoLibrary, .size = 27.0}),
                                    "gallery", ImageSource::gallery),
                              entry(make<SvgIcon>({.assetPath = SvgIcon::pathOf("camera_icon"),
                                                   .width = 20,
                                                   .height = 20}),
                                    "camera", ImageSource::camera),
                              make<SizedBox>({.height = 30}),
                          },
                  }),
      });
}

}  // namespace app

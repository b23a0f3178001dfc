/*
 * Implements the shared chat bottom bar and image helpers. ChatComposer builds a row from the
 * caller's leading buttons, an expanding text field and a send button. openImageSheet shows the
 * bound picker's source sheet as a modal and hands each picked file and the sheet's route to the
 * caller. pushFullImage pushes a page showing one image full screen. Text state lives in the
 * caller's controller and focus node.
 */
#include "widgets/chat_composer.h"

#include "screens/talking_links.h"
#include "toolkit/controls/buttons.h"
#include "toolkit/controls/icons.h"
#include "toolkit/foundation/debug_log.h"
#include "toolkit/input/text_field.h"
#include "toolkit/shell/dialogs.h"
#include "toolkit/shell/theme.h"
#include "toolkit/widgets/widgets.h"
#include "widgets/image_source_sheet.h"
#include "widgets/show_full_image_screen.h"
#include "widgets/svg_icon.h"

namespace app {

using namespace toolkit;
namespace fs = std::filesystem;

WidgetPtr ChatComposer::build(BuildContext& context) const {
  const ThemeData& theme = Theme::of(context);
  // Copied, so appending the field and the send button never changes the caller's list.
  WidgetList row = props.leading;
  row.push_back(make<Expanded>({.child = make<TextField>({
                                    .controller = props.controller,
                                    .focusNode = props.focusNode,
                                    .decoration = InputDecoration::collapsed(props.hint),
                                    .minLines = 1,
                                    .maxLines = 4,
                                    .keyboardType = TextInputType::multiline,
                                    .textInputAction = props.textInputAction,
                                    .onChanged = props.onChanged,
                                    .onSubmitted = props.onSubmitted,
                                })}));
  // An unset onSend is passed straight through, which leaves the button disabled in the disabled
  // colour.
  row.push_back(make<IconButton>({
      .icon = make<Icon>({.icon = Icons::send}),
      .onPressed = props.onSend,
      .color = theme.colorScheme.primary,
      .disabledColor = props.disabledColor.value_or(theme.colorScheme.onSurface.withOpacity(0.6)),
  }));
  return make<Container>({
      .padding = props.padding,
      .color = theme.cardColor,
      .child = make<Row>({.children = std::move(row)}),
  });
}

WidgetPtr cameraButton(std::function<void()> onPressed) {
  return make<IconButton>({
      .icon =
          make<SvgIcon>({.assetPath = "assets/icons/camera_icon.svg", .width = 20, .height = 20}),
      .onPressed = std::move(onPressed),
  });
}

Future<void> openImageSheet(BuildContext& context,
                            std::function<void(const fs::path&, RouteHandle)> onPicked) {
  // With no picker bound, the function returns an already completed future and shows no sheet.
  std::optional<packages::os::ImagePicker> picker = talking_links::imagePicker();
  if (!picker) {
    debugLog("No image picker is bound");
    return Future<void>::value();
  }
  // The route is only known after showModalBottomSheet returns. The builder therefore captures
  // this shared slot, and the selection callback reads it at pick time, after it has been filled
  // in below.
  auto sheet = std::make_shared<RouteHandle>();
  auto pushed = showModalBottomSheet(
      context,
      BottomSheetOptions{
          .builder =
              [picker, sheet, onPicked](BuildContext&) {
                return make<ImageSourceSheet>({
                    .onImageSelected = [sheet,
                                        onPicked](const fs::path& file) { onPicked(file, *sheet); },
                    .picker = picker,
                });
              },
          .backgroundColor = colors::transparent,
      });
  *sheet = pushed.route;
  // The sheet's own result value is dropped; callers only learn that the sheet closed.
  return pushed.result.then([](const std::optional<std::monostate>&) {});
}

void pushFullImage(BuildContext& context, std::string link) {
  (void)Navigator::of(context).push(makePageRoute(
      [link = std::move(link)](BuildContext&) {
        return make<ShowFullImageScreen>({.imageUrl = link});
      },
      "full image"));
}

}  // namespace app

/*
 * Builds the profile editor's nine-slot photo grid and the card for each slot, and turns taps on a
 * card into the add, replace or delete flows. UserGallery::build reads the held user's gallery map
 * on every rebuild and hands each card its slot index and, when the slot holds a text link, that
 * link; the card keeps no state of its own. A card's tap and round button call _selectImage or
 * _deleteGalleryImage, whose callbacks capture copied values (link, slot, translated texts)
 * instead of the card. A change shows only once UserModel notifies and the grid rebuilds.
 */
#include "screens/user_gallery.h"

#include <filesystem>
#include <memory>
#include <utility>

#include "dialogs/common_dialogs.h"
#include "localization/app_localizations.h"
#include "models/user_model.h"
#include "screens/own_profile_shape.h"
#include "screens/photo_flows.h"
#include "toolkit/controls/icons.h"
#include "toolkit/images/image_view.h"
#include "toolkit/shell/change_notifier.h"
#include "toolkit/shell/theme.h"
#include "toolkit/widgets/widgets.h"
#include "widgets/buttons.h"

namespace app {

using namespace toolkit;

namespace {

// The kind string handed to UserModel::updateProfileImage for every gallery upload.
constexpr const char* kGalleryKind = "gallery";
constexpr const char* kCameraImage = "assets/images/camera.png";

}  // namespace

// Slot 4 gives "image_4"; build looks each slot up under exactly this key, so a value stored under
// any other form of key never shows in the grid.
std::string UserGallery::slotKey(int slot) {
  return "image_" + std::to_string(slot);
}

WidgetPtr UserGallery::build(BuildContext& context) const {
  (void)ModelScope<UserModel>::maybeOf(context);  // rebuild whenever the user changes
  const UserModel& model = UserModel::instance();
  // With no held user the map pointer stays null, and then every slot falls through to the camera
  // placeholder.
  const backend::Map* gallery = model.hasUser() ? &model.user().gallery : nullptr;
  const auto card = [&](int slot) -> WidgetPtr {
    const backend::Value* stored = gallery ? gallery->find(slotKey(slot)) : nullptr;
    // A slot whose stored value is missing or not a string counts as empty: it shows the camera
    // image and gets no imageUrl, so its button adds instead of deleting.
    const std::string* link = stored ? stored->getIf<std::string>() : nullptr;
    if (link == nullptr) {
      // Both branches use the same slot-based key, so a card keeps its identity across rebuilds
      // whether it is empty or filled.
      return make<GalleryImageCard>({.key = valueKey("gallery_slot_" + std::to_string(slot)),
                                     .image = ImageSource::asset(kCameraImage),
                                     .fit = BoxFit::none,
                                     .index = slot});
    }
    // The link is used both as the network source and as imageUrl; imageUrl is what
    // GalleryImageCard::build uses to treat the card as filled.
    return make<GalleryImageCard>({.key = valueKey("gallery_slot_" + std::to_string(slot)),
                                   .image = ImageSource::network(*link),
                                   .imageUrl = *link,
                                   .fit = BoxFit::cover,
                                   .index = slot});
  };
  WidgetList rows;
  // kSlots / 3 rows of three cells: with kSlots 9 that is rows 0 to 2, and slot = row * 3 + column
  // runs 0 to 8 (row 2, column 1 gives slot 7). Only whole rows are built.
  for (int row = 0; row < kSlots / 3; ++row) {
    WidgetList cells;
    for (int column = 0; column < 3; ++column) {
      // Expanded gives each of the three cells an equal width, and AspectRatio 1 makes each cell
      // square.
      cells.push_back(make<Expanded>(
          {.child = make<AspectRatio>({.aspectRatio = 1, .child = card(row * 3 + column)})}));
    }
    rows.push_back(make<Row>({.children = std::move(cells)}));
  }
  return make<Column>({.mainAxisSize = MainAxisSize::min, .children = std::move(rows)});
}

// The texts are translated now and captured by value together with the link and slot, so the sheet
// callback needs neither this card nor its context when it runs.
void GalleryImageCard::_selectImage(BuildContext& context) const {
  const AppLocalizations& i18n = AppLocalizations::of(context);
  openImageSourceSheet(context, [url = props.imageUrl.value_or(""), index = props.index,
                                 processing = i18n.translate("processing"),
                                 failed = i18n.translate("something_went_wrong")](
                                    const std::filesystem::path& file, RouteHandle sheet) {
    // The chosen file, the slot's current link and the slot index go to updateProfileImage under a
    // progress dialog; the sheet's route handle is passed along with it.
    changeUnderProgress(
        processing, failed,
        [file, url, index] {
          return UserModel::instance().updateProfileImage(file, url, kGalleryKind, index);
        },
        std::move(sheet));
  });
}

void GalleryImageCard::_deleteGalleryImage(BuildContext& context) const {
  // An empty slot has nothing to delete, so no dialog opens.
  if (!props.imageUrl) return;
  const AppLocalizations& i18n = AppLocalizations::of(context);
  // The handle is shared because the dialog's own callbacks need it, yet it only exists once
  // confirmDialog returns; both callbacks read it through the shared pointer after it has been
  // set.
  auto confirmation = std::make_shared<RouteHandle>();
  *confirmation = confirmDialog(
      context, i18n.translate("photo_will_be_deleted"),
      [confirmation, url = *props.imageUrl, index = props.index,
       processing = i18n.translate("processing"), failed = i18n.translate("something_went_wrong")] {
        // On confirmation the delete runs under a progress dialog that is handed the confirmation
        // route; the negative action only removes that route.
        changeUnderProgress(
            processing, failed,
            [url, index] { return UserModel::instance().deleteGalleryImage(url, index); },
            *confirmation);
      },
      i18n.translate("DELETE"), {.negativeAction = [confirmation] { confirmation->remove(); }});
}

WidgetPtr GalleryImageCard::build(BuildContext& context) const {
  const ThemeData& theme = Theme::of(context);
  const bool filled = props.imageUrl.has_value();
  // The tap callbacks below capture this build's context by pointer, together with the card, and
  // use it when a tap arrives.
  BuildContext* tapContext = &context;
  // A filled card draws its link through the cached network image; an empty one draws props.image,
  // the camera asset, with the fit the grid chose (BoxFit::none, so the icon keeps its size).
  WidgetPtr image =
      filled ? (WidgetPtr)make<CachedNetworkImage>({.imageUrl = *props.imageUrl, .fit = props.fit})
             : (WidgetPtr)make<ImageView>({.source = props.image, .fit = props.fit});
  // Layers from the bottom: the rounded surface panel, the clipped picture on a faint onSurface
  // tint, then the button pinned 4 from the bottom-right corner.
  WidgetPtr panel = make<Container>({
      .decoration =
          BoxDecoration{.color = theme.colorScheme.surface, .borderRadius = kOwnProfileCorners},
  });
  WidgetPtr picture = make<ClipRRect>({
      .borderRadius = kOwnProfileCorners,
      .child = make<Container>({
          .color = theme.colorScheme.onSurface.withOpacity(0.06),
          .child = std::move(image),
      }),
  });
  WidgetPtr button = make<KeyedSubtree>({
      .key = valueKey("gallery_button_" + std::to_string(props.index)),
      .child = cicleButton(
          theme.colorScheme.primary,
          make<Icon>(
              {.icon = filled ? Icons::close : Icons::add, .size = 20, .color = colors::white}),
          [this, tapContext, filled] {
            // The button follows the fill state (close icon deletes, add icon selects), while a
            // tap elsewhere on the card always selects, so a filled card can be replaced.
            if (filled) {
              _deleteGalleryImage(*tapContext);
            } else {
              _selectImage(*tapContext);
            }
          },
          5),
  });
  return make<Padding>({
      .padding = EdgeInsets::all(4),
      .child = make<GestureDetector>({
          .onTap = [this, tapContext] { _selectImage(*tapContext); },
          .child = make<Stack>({
              .fit = StackFit::expand,
              .children = {std::move(panel), std::move(picture),
                           make<Positioned>({.right = 4, .bottom = 4, .child = std::move(button)})},
          }),
      }),
  });
}

}  // namespace app

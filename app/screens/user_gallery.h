#pragma once

// The signed-in user's photo gallery in the profile editor: nine fixed slots, three to a row,
// each showing the image stored under "image_<slot>" of the user's gallery map or an empty
// camera placeholder. A tap on a card adds or replaces its image; the round button adds on an
// empty card and deletes (after asking) on a filled one. Nothing changes on screen by itself:
// the grid is rebuilt from the held user whenever UserModel notifies, so the new image or the
// emptied slot shows once the user's record has been refreshed. Main thread only; needs
// UserModel to hold the user.

#include <optional>
#include <string>

#include "toolkit/images/image_source.h"
#include "toolkit/widgets/framework/element.h"
#include "toolkit/widgets/rendering/proxy_box.h"

namespace app {

class UserGallery final : public toolkit::StatelessWidget {
 public:
  static constexpr int kSlots = 9;

  struct Props {
    toolkit::KeyPtr key;
  };
  explicit UserGallery(Props p = {}) : StatelessWidget(p.key) {}
  toolkit::WidgetPtr build(toolkit::BuildContext& context) const override;

  // The gallery map's key of `slot` ("image_0" ... "image_8").
  static std::string slotKey(int slot);
};

class GalleryImageCard final : public toolkit::StatelessWidget {
 public:
  struct Props {
    toolkit::KeyPtr key{};
    toolkit::ImageSource image{};           // the slot's photo or the camera placeholder
    std::optional<std::string> imageUrl{};  // none for an empty slot
    toolkit::BoxFit fit = toolkit::BoxFit::cover;
    int index = 0;  // the slot
  };
  explicit GalleryImageCard(Props p) : StatelessWidget(p.key), props(std::move(p)) {}
  const Props props;
  toolkit::WidgetPtr build(toolkit::BuildContext& context) const override;

  // Adds or replaces the slot's image: the source sheet, then the upload under a progress dialog
  // (the replaced file is deleted only after the new link is stored).
  void _selectImage(toolkit::BuildContext& context) const;
  // Asks, then deletes the slot's file and empties the slot under a progress dialog.
  void _deleteGalleryImage(toolkit::BuildContext& context) const;
};

}  // namespace app

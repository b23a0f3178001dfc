#pragma once

// Where the signed-in user edits the own profile: the profile photo, the gallery, the bio and
// the gender. The photo and the gallery are stored as soon as they are picked; the bio and the
// gender only with SAVE, which then offers the own profile. School and job title have no
// fields here and are written back as stored. Pushed by the own-profile card.

#include <memory>
#include <optional>
#include <string>

#include "toolkit/input/form.h"
#include "toolkit/input/text_editing.h"
#include "toolkit/widgets/framework/key.h"
#include "toolkit/widgets/framework/state.h"

namespace app {

class UserModel;

class EditProfileScreen final : public toolkit::StatefulWidget {
 public:
  struct Props {
    toolkit::KeyPtr key;
  };
  explicit EditProfileScreen(Props p = {}) : StatefulWidget(p.key) {}
  std::unique_ptr<toolkit::StateBase> createState() const override;
};

// Needs UserModel to hold the signed-in user. The texts and the gender are taken from the held
// user once, when the screen opens; the photo and the gallery are read from UserModel at every
// rebuild. Main thread only.
class EditProfileScreenState final : public toolkit::State<EditProfileScreen> {
 public:
  void initState() override;
  toolkit::WidgetPtr build(toolkit::BuildContext& context) override;

  // Replaces the profile photo whose link is `imageUrl`: the source sheet, then the upload under
  // a progress dialog the user cannot dismiss. A failure closes the dialog and the sheet, shows
  // the red notice and reaches the uncaught-error handler; the old photo stays.
  void _selectImage(const std::string& imageUrl);
  // Validates the form; when it passes, stores bio, gender, job title and school (trimmed) and,
  // once stored, tells so in a success dialog whose OK opens the own profile over this screen.
  // A failed store is reported by UserModel and shows nothing.
  void _saveChanges();

  const std::optional<std::string>& gender() const { return gender_; }

 private:
  toolkit::WidgetPtr buildPhoto(toolkit::BuildContext& context, const std::string& photoLink);
  toolkit::WidgetPtr buildBio(toolkit::BuildContext& context);
  toolkit::WidgetPtr buildForm(toolkit::BuildContext& context, const UserModel& model);

  std::shared_ptr<toolkit::TextEditingController> schoolController_ =
      std::make_shared<toolkit::TextEditingController>();
  std::shared_ptr<toolkit::TextEditingController> jobTitleController_ =
      std::make_shared<toolkit::TextEditingController>();
  std::shared_ptr<toolkit::TextEditingController> bioController_ =
      std::make_shared<toolkit::TextEditingController>();
  std::optional<std::string> gender_;
  toolkit::GlobalKey<toolkit::FormState> formKey_;
};

}  // namespace app

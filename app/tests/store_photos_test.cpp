// Photos from the backend's file store drawn from their download links, as the screens show
// a seeded user's photo; links that name no file of this store draw the error image.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "constants/fields.h"
#include "models/user_model.h"
#include "support/screen_fixture.h"
#include "toolkit/controls/icons.h"
#include "toolkit/images/image_view.h"
#include "toolkit/widgets/widgets.h"

namespace app {
namespace {

using namespace toolkit;

constexpr Color kPhotoColour{0xFF43A047};
constexpr Color kErrorColour{0xFFD81B60};

// The held user's photo in a 100 x 100 box at the top left, or a pink error box.
WidgetPtr photoOf(std::string link) {
  return make<Align>({
      .alignment = Alignment::topLeft(),
      .child = make<SizedBox>({
          .width = 100.0,
          .height = 100.0,
          .child = make<CachedNetworkImage>({
              .imageUrl = std::move(link),
              .fit = BoxFit::cover,
              .errorWidget =
                  [](BuildContext&, std::exception_ptr) {
                    return make<Container>({.color = kErrorColour});
                  },
          }),
      }),
  });
}

class StorePhotosTest : public testing::ScreenTest {
 protected:
  Color centre() { return tester().frame().colorAt(50, 50); }
  bool pumpUntilCentreIs(Color colour) {
    return pumpUntil([&] { return centre() == colour; });
  }
};

TEST_F(StorePhotosTest, ASeededUsersPhotoIsDrawnFromItsDownloadLink) {
  const std::string link =
      backend().storePhoto("uploads/users/profiles/u1/u11700000000000", kPhotoColour);
  backend().signIn("u1", {{fields::kUserPhotoLink, link}});
  showScreen(photoOf(UserModel::instance().user().photoLink));
  ASSERT_TRUE(pumpUntilCentreIs(kPhotoColour)) << "centre is " << centre().value;
  EXPECT_EQ(tester().frame().colorAt(2, 2), kPhotoColour);
  EXPECT_TRUE(tester().takeErrors().empty());
}

TEST_F(StorePhotosTest, LinksNamingNoFileOfThisStoreDrawTheErrorImage) {
  const std::string link = backend().storePhoto("uploads/messages/a/b", kPhotoColour);
  // The same file through another backend folder's link, a link walking out of the store, a
  // file link, a deleted file.
  std::string foreign;
  {
    testing::TestBackend other;  // its own loop and folder, while it lives
    foreign = other.storePhoto("uploads/messages/a/b", kPhotoColour);
  }
  UserModel::instance().init(backend().auth, backend().db, backend().storage);
  const std::string deleted = backend().storePhoto("uploads/messages/a/gone", kPhotoColour);
  backend().await(backend().storage.refFromUrl(deleted).deleteObject());
  const std::string escaping = link.substr(0, link.find("/o/") + 3) + "..%2F..%2Fstore.json";

  for (const std::string& bad :
       {foreign, escaping, std::string("file:///etc/passwd"), deleted, std::string("")}) {
    showScreen(photoOf(bad));
    EXPECT_TRUE(pumpUntilCentreIs(kErrorColour)) << bad;
  }
  // A good link still draws afterwards.
  showScreen(photoOf(link));
  EXPECT_TRUE(pumpUntilCentreIs(kPhotoColour));
  EXPECT_TRUE(tester().takeErrors().empty());
}

}  // namespace
}  // namespace app

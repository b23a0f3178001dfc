// Icons: glyphs of the Material Icons font, by constant (Icons::favorite) or by the font's own
// name ("favorite_border"), drawn by the Icon widget in a size and colour. IconTheme gives a
// subtree its default icon colour and size (buttons and tiles set it for their content).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/painting/color.h"
#include "toolkit/widgets/framework/inherited.h"

namespace toolkit {

// One glyph of the icon font.
struct IconData {
  char32_t codepoint = 0;
  constexpr bool operator==(const IconData&) const = default;
};

// The icons the app draws, named after the font's names in lower camel case.
struct Icons {
  static constexpr IconData add{0xE145};
  static constexpr IconData addAPhoto{0xE439};
  static constexpr IconData arrowBack{0xE5C4};
  static constexpr IconData arrowDropDown{0xE5C5};
  static constexpr IconData arrowForward{0xE5C8};
  static constexpr IconData backspace{0xE14A};
  static constexpr IconData block{0xE14B};
  static constexpr IconData brokenImage{0xE3AD};
  static constexpr IconData calendarToday{0xE935};
  static constexpr IconData call{0xE0B0};
  static constexpr IconData camera{0xE3AF};
  static constexpr IconData cameraAlt{0xE3B0};
  static constexpr IconData campaign{0xEF49};
  static constexpr IconData cancel{0xE5C9};
  static constexpr IconData chat{0xE0B7};
  static constexpr IconData chatBubble{0xE0CA};
  static constexpr IconData chatBubbleOutline{0xE0CB};
  static constexpr IconData check{0xE5CA};
  static constexpr IconData checkBox{0xE834};
  static constexpr IconData checkBoxOutlineBlank{0xE835};
  static constexpr IconData checkCircle{0xE86C};
  static constexpr IconData chevronLeft{0xE5CB};
  static constexpr IconData chevronRight{0xE5CC};
  static constexpr IconData circle{0xEF4A};
  static constexpr IconData clear{0xE14C};
  static constexpr IconData close{0xE5CD};
  static constexpr IconData contentCopy{0xE14D};
  static constexpr IconData copyright{0xE90C};
  static constexpr IconData delete_{0xE872};
  static constexpr IconData deleteOutline{0xE92E};
  static constexpr IconData done{0xE876};
  static constexpr IconData edit{0xE3C9};
  static constexpr IconData email{0xE0BE};
  static constexpr IconData error{0xE000};
  static constexpr IconData errorOutline{0xE001};
  static constexpr IconData expandLess{0xE5CE};
  static constexpr IconData expandMore{0xE5CF};
  static constexpr IconData favorite{0xE87D};
  static constexpr IconData favoriteBorder{0xE87E};
  static constexpr IconData female{0xE590};
  static constexpr IconData filterList{0xE152};
  static constexpr IconData flag{0xE153};
  static constexpr IconData flight{0xE539};
  static constexpr IconData cardGiftcard{0xE8F6};
  static constexpr IconData help{0xE887};
  static constexpr IconData helpOutline{0xE8FD};
  static constexpr IconData highlightOff{0xE888};
  static constexpr IconData home{0xE88A};
  static constexpr IconData image{0xE3F4};
  static constexpr IconData info{0xE88E};
  static constexpr IconData infoOutline{0xE88F};
  static constexpr IconData keyboardArrowDown{0xE313};
  static constexpr IconData keyboardArrowUp{0xE316};
  static constexpr IconData language{0xE894};
  static constexpr IconData locationOff{0xE0C7};
  static constexpr IconData locationOn{0xE0C8};
  static constexpr IconData locationPin{0xF1DB};
  static constexpr IconData lock{0xE897};
  static constexpr IconData lockOutline{0xE899};
  static constexpr IconData logout{0xE9BA};
  static constexpr IconData male{0xE58E};
  static constexpr IconData menu{0xE5D2};
  static constexpr IconData message{0xE0C9};
  static constexpr IconData moreHoriz{0xE5D3};
  static constexpr IconData moreVert{0xE5D4};
  static constexpr IconData notifications{0xE7F4};
  static constexpr IconData notificationsNone{0xE7F5};
  static constexpr IconData outlinedFlag{0xE16E};
  static constexpr IconData people{0xE7FB};
  static constexpr IconData person{0xE7FD};
  static constexpr IconData personOutline{0xE7FF};
  static constexpr IconData phone{0xE0CD};
  static constexpr IconData photoCamera{0xE412};
  static constexpr IconData photoLibrary{0xE413};
  static constexpr IconData place{0xE55F};
  static constexpr IconData radioButtonChecked{0xE837};
  static constexpr IconData radioButtonUnchecked{0xE836};
  static constexpr IconData refresh{0xE5D5};
  static constexpr IconData remove{0xE15B};
  static constexpr IconData report{0xE160};
  static constexpr IconData search{0xE8B6};
  static constexpr IconData send{0xE163};
  static constexpr IconData settings{0xE8B8};
  static constexpr IconData share{0xE80D};
  static constexpr IconData star{0xE838};
  static constexpr IconData starBorder{0xE83A};
  static constexpr IconData swapHoriz{0xE8D4};
  static constexpr IconData thumbDown{0xE8DB};
  static constexpr IconData thumbUp{0xE8DC};
  static constexpr IconData transgender{0xE58D};
  static constexpr IconData verified{0xEF76};
  static constexpr IconData visibility{0xE8F4};
  static constexpr IconData visibilityOff{0xE8F5};
  static constexpr IconData warning{0xE002};
  static constexpr IconData wc{0xE63D};

  // Every icon of the installed font by its name ("favorite_border"); nullopt for a name the
  // font does not have.
  static std::optional<IconData> byName(std::string_view name);
  // The number of names byName knows.
  static size_t count();
};

// Default colour, size and opacity of the icons below.
struct IconThemeData {
  std::optional<Color> color{};
  std::optional<double> size{};
  std::optional<double> opacity{};
  bool operator==(const IconThemeData&) const = default;
};

class IconTheme final : public InheritedWidget {
 public:
  struct Props {
    KeyPtr key{};
    IconThemeData data{};
    WidgetPtr child{};
  };
  explicit IconTheme(Props p) : InheritedWidget(p.key, std::move(p.child)), data(p.data) {}
  const IconThemeData data;
  bool updateShouldNotify(const InheritedWidget& old) const override {
    return static_cast<const IconTheme&>(old).data != data;
  }
  // The nearest icon theme merged over the defaults: size 24, the surrounding text colour.
  static IconThemeData of(BuildContext& context);
};

// A square of `size` with the glyph centred. Unset colour and size come from IconTheme, then
// from the surrounding text colour and 24. Without the icon font installed the square stays
// empty rather than showing a missing-glyph box.
class Icon final : public StatelessWidget {
 public:
  struct Props {
    KeyPtr key{};
    IconData icon{};
    std::optional<double> size{};
    std::optional<Color> color{};
    std::string semanticLabel{};  // what finders and readers call the icon
  };
  explicit Icon(Props p) : StatelessWidget(p.key), props(std::move(p)) {}
  const Props props;
  WidgetPtr build(BuildContext& context) const override;
};

}  // namespace toolkit

// Popup menus: PopupMenuButton opens a menu of entries over its anchor (a popup route on the
// nearest navigator). Choosing an entry closes the menu first; onSelected gets the entry's
// value afterwards, from a later task, with the menu already gone. A tap outside the menu or
// the back request (Escape) closes it with onCanceled. Keyboard focus moves into the open menu
// (the highlighted entry, else the first enabled one); Up / Down move it, Enter chooses.
// Entries are built at each opening, so they may depend on state at that moment. Main thread
// only.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "toolkit/async/future.h"
#include "toolkit/painting/color.h"
#include "toolkit/painting/geometry.h"
#include "toolkit/widgets/framework/state.h"

namespace toolkit {

// How one entry looks, whatever its value type.
struct MenuEntryLook {
  WidgetPtr child{};
  bool enabled = true;
  double height = 48;
  bool divider = false;  // a separating line instead of an entry
};

struct MenuOptions {
  std::optional<int> initialIndex{};  // highlighted entry
  std::optional<Color> color{};       // unset: the theme's card colour
  double elevation = 8;
  std::optional<double> width{};  // unset: the entries' width, 112 to 280
};

// Opens a menu placed at `anchor` (window coordinates, e.g. the button's rectangle) on the
// navigator of `context`. Completes with the chosen entry's index, or nullopt when the menu
// closed without a choice. Throws std::logic_error when there is no navigator.
Future<std::optional<int>> showMenuAt(BuildContext& context, Rect anchor,
                                      std::vector<MenuEntryLook> entries, MenuOptions options = {});

template <class T>
struct PopupMenuItem {
  T value{};
  WidgetPtr child{};
  bool enabled = true;
  double height = 48;
};

// The button's behaviour over entry indices; PopupMenuButton<T> maps them to values.
struct PopupMenuButtonLook {
  std::function<std::vector<MenuEntryLook>(BuildContext&)> entries{};
  std::function<std::optional<int>()> initialIndex{};
  std::function<void(int)> onSelectedIndex{};
  std::function<void()> onCanceled{};
  std::function<void()> onOpened{};
  WidgetPtr icon{};   // unset: the "more" icon
  WidgetPtr child{};  // replaces the icon button with a tappable child
  std::optional<Color> iconColor{};
  double iconSize = 24;
  bool enabled = true;
  MenuOptions menu{};
};
WidgetPtr buildPopupMenuButton(KeyPtr key, PopupMenuButtonLook look);

template <class T>
class PopupMenuButton final : public StatelessWidget {
 public:
  struct Props {
    KeyPtr key{};
    std::function<std::vector<PopupMenuItem<T>>(BuildContext&)> itemBuilder{};
    std::optional<T> initialValue{};
    std::function<void(const T&)> onSelected{};
    std::function<void()> onCanceled{};
    std::function<void()> onOpened{};
    WidgetPtr icon{};
    WidgetPtr child{};
    std::optional<Color> iconColor{};
    double iconSize = 24;
    bool enabled = true;
    std::optional<Color> color{};
    double elevation = 8;
  };
  explicit PopupMenuButton(Props p) : StatelessWidget(p.key), props(std::move(p)) {}
  const Props props;

  WidgetPtr build(BuildContext&) const override {
    // The values of the entries of the menu now open; filled at each opening.
    auto values = std::make_shared<std::vector<T>>();
    PopupMenuButtonLook look{
        .entries =
            [builder = props.itemBuilder, values](BuildContext& context) {
              std::vector<MenuEntryLook> out;
              values->clear();
              if (!builder) return out;
              for (auto& item : builder(context)) {
                values->push_back(item.value);
                out.push_back(
                    {.child = item.child, .enabled = item.enabled, .height = item.height});
              }
              return out;
            },
        .initialIndex = [values, initial = props.initialValue]() -> std::optional<int> {
          if (!initial) return std::nullopt;
          for (size_t i = 0; i < values->size(); ++i) {
            if ((*values)[i] == *initial) return int(i);
          }
          return std::nullopt;
        },
        .onCanceled = props.onCanceled,
        .onOpened = props.onOpened,
        .icon = props.icon,
        .child = props.child,
        .iconColor = props.iconColor,
        .iconSize = props.iconSize,
        .enabled = props.enabled,
        .menu = {.color = props.color, .elevation = props.elevation}};
    if (props.onSelected) {
      // A copy of the chosen value: the next opening refills the list.
      look.onSelectedIndex = [values, cb = props.onSelected](int i) {
        if (i >= 0 && size_t(i) < values->size()) {
          T chosen = (*values)[size_t(i)];
          cb(chosen);
        }
      };
    }
    return buildPopupMenuButton(nullptr, std::move(look));
  }
};

}  // namespace toolkit

// The page layout of a screen: app bar, body, bottom navigation bar and a floating action
// slot; and the bars themselves. Colours follow the theme unless given.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "toolkit/painting/text_style.h"
#include "toolkit/widgets/framework/state.h"

namespace toolkit {

// App bar, body and bottom bar top to bottom; the floating action widget sits 16 from the
// body's bottom-right corner. With extendBodyBehindAppBar the body fills the whole height and
// the app bar (usually transparent) lies over it. The outermost scaffold of the page on view
// shows the app's snack bar over the bottom of its body, above the bottom bar.
class Scaffold final : public StatefulWidget {
 public:
  struct Props {
    KeyPtr key;
    WidgetPtr appBar;
    WidgetPtr body;
    WidgetPtr bottomNavigationBar;
    WidgetPtr floatingActionButton;
    std::optional<Color> backgroundColor;  // unset: the theme's scaffold background
    bool extendBodyBehindAppBar = false;
  };
  explicit Scaffold(Props p) : StatefulWidget(p.key), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<StateBase> createState() const override;
};

// A back arrow that sends the back request to the nearest navigator (which may refuse it).
class BackButton final : public StatelessWidget {
 public:
  struct Props {
    KeyPtr key;
    std::optional<Color> color;
    std::function<void()> onPressed;  // replaces the back request when set
  };
  explicit BackButton(Props p = {}) : StatelessWidget(p.key), props(std::move(p)) {}
  const Props props;
  WidgetPtr build(BuildContext& context) const override;
};

// A bar of `toolbarHeight` with a leading widget, the title (taking the rest of the row) and
// actions at the end. Without a leading widget, a back button shows when the route has one
// below it to go back to, unless automaticallyImplyLeading is false.
class AppBar final : public StatelessWidget {
 public:
  struct Props {
    KeyPtr key;
    WidgetPtr leading;
    bool automaticallyImplyLeading = true;
    WidgetPtr title;
    WidgetList actions;
    bool centerTitle = false;
    std::optional<Color> backgroundColor;
    std::optional<Color> foregroundColor;
    std::optional<Color> iconColor;
    std::optional<double> elevation;
    std::optional<TextStyle> titleTextStyle;
    double toolbarHeight = 56;
  };
  explicit AppBar(Props p) : StatelessWidget(p.key), props(std::move(p)) {}
  const Props props;
  WidgetPtr build(BuildContext& context) const override;
};

struct BottomNavigationBarItem {
  WidgetPtr icon;
  WidgetPtr activeIcon;  // unset: icon
  std::string label;
};

// A row of equally wide items; the current one in the selected colour (default: primary).
// Tapping an item calls onTap with its index (also for the current one).
class BottomNavigationBar final : public StatelessWidget {
 public:
  struct Props {
    KeyPtr key;
    std::vector<BottomNavigationBarItem> items;
    int currentIndex = 0;
    std::function<void(int)> onTap;
    std::optional<Color> backgroundColor;
    std::optional<Color> selectedItemColor;
    std::optional<Color> unselectedItemColor;
    double elevation = 8;
  };
  explicit BottomNavigationBar(Props p) : StatelessWidget(p.key), props(std::move(p)) {}
  const Props props;
  WidgetPtr build(BuildContext& context) const override;
};

}  // namespace toolkit

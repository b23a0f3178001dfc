// Themes: colour schemes, text styles and the defaults of inputs and app bars, provided to a
// subtree by Theme. Value types; main thread only for the widget.
#pragma once

#include <optional>

#include "toolkit/painting/color.h"
#include "toolkit/painting/text_style.h"
#include "toolkit/widgets/framework/inherited.h"
#include "toolkit/widgets/widgets/media_query.h"

namespace toolkit {

// Colours a theme's widgets draw with; "on" colours are for content drawn over their partner.
struct ColorScheme {
  Brightness brightness = Brightness::light;
  Color primary{0xFF6750A4};
  Color onPrimary{0xFFFFFFFF};
  Color secondary{0xFF625B71};
  Color onSecondary{0xFFFFFFFF};
  Color surface{0xFFFEF7FF};
  Color onSurface{0xFF1D1B20};
  Color surfaceContainerHighest{0xFFE6E0E9};
  Color error{0xFFB3261E};
  Color onError{0xFFFFFFFF};

  // Fields an app replaces in a standard scheme; unset ones keep the standard value.
  struct Overrides {
    std::optional<Color> primary, onPrimary, secondary, onSecondary, surface, onSurface,
        surfaceContainerHighest, error, onError;
  };
  // The toolkit's standard light and dark schemes, with the given replacements.
  static ColorScheme light(const Overrides& o = {});
  static ColorScheme dark(const Overrides& o = {});

  bool operator==(const ColorScheme&) const = default;
};

// Named text styles; widgets take the one of their role (sizes in logical pixels).
struct TextTheme {
  TextStyle titleLarge;   // app-bar titles, dialog titles
  TextStyle titleMedium;  // list titles
  TextStyle bodyLarge;    // dialog content, snack bars
  TextStyle bodyMedium;   // default body text
  TextStyle bodySmall;    // captions, bar labels
  TextStyle labelLarge;   // buttons

  // The standard styles drawn in `color`.
  static TextTheme standard(Color color);
  bool operator==(const TextTheme&) const = default;
};

enum class FloatingLabelBehavior { automatic, always, never };
enum class FloatingLabelAlignment { start, center };

struct InputBorderStyle {
  enum class Kind { none, underline, outline };
  Kind kind = Kind::underline;
  double radius = 4;  // corners of an outlined border (all four)
  double width = 1;
  bool operator==(const InputBorderStyle&) const = default;
};

// Defaults for text fields' decorations.
struct InputDecorationTheme {
  InputBorderStyle border;
  std::optional<TextStyle> errorStyle;  // unset: the error colour at 12
  FloatingLabelBehavior floatingLabelBehavior = FloatingLabelBehavior::automatic;
  FloatingLabelAlignment floatingLabelAlignment = FloatingLabelAlignment::start;
  bool isDense = false;
  bool filled = false;
  std::optional<Color> fillColor;
  bool operator==(const InputDecorationTheme&) const = default;
};

// Defaults of app bars; unset members follow the colour scheme.
struct AppBarTheme {
  std::optional<Color> backgroundColor;
  std::optional<Color> foregroundColor;
  std::optional<double> elevation;
  std::optional<Color> iconColor;
  std::optional<TextStyle> titleTextStyle;
  // Brightness of the system status-bar icons over the bar (no effect on this desktop).
  std::optional<Brightness> statusBarIconBrightness;
  bool operator==(const AppBarTheme&) const = default;
};

struct ThemeData {
  Brightness brightness = Brightness::light;
  ColorScheme colorScheme;
  Color primaryColor{0xFF6750A4};
  Color scaffoldBackgroundColor{0xFFFEF7FF};
  Color cardColor{0xFFFFFFFF};
  Color dividerColor{0x1F000000};
  Color hintColor{0x99000000};
  TextTheme textTheme;
  InputDecorationTheme inputDecorationTheme;
  AppBarTheme appBarTheme;

  // A complete theme derived from a scheme (backgrounds, text colours, dividers follow it).
  static ThemeData fromColorScheme(const ColorScheme& scheme);
  static ThemeData light() { return fromColorScheme(ColorScheme::light()); }
  static ThemeData dark() { return fromColorScheme(ColorScheme::dark()); }

  bool operator==(const ThemeData&) const = default;
};

// Provides a theme to the subtree.
class Theme final : public InheritedWidget {
 public:
  struct Props {
    KeyPtr key;
    ThemeData data;
    WidgetPtr child;
  };
  explicit Theme(Props p) : InheritedWidget(p.key, std::move(p.child)), data(std::move(p.data)) {}
  const ThemeData data;

  bool updateShouldNotify(const InheritedWidget& old) const override {
    return static_cast<const Theme&>(old).data != data;
  }
  // The nearest theme (the caller rebuilds when it changes); the standard light theme when
  // there is none.
  static const ThemeData& of(BuildContext& context);
};

}  // namespace toolkit

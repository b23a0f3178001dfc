/*
 * Builds color schemes, the text theme and theme data, and finds the theme in effect for a widget.
 * The light scheme starts from ColorScheme's default fields. The dark scheme sets its own. Both
 * then apply overrides field by field. Theme data picks card, divider and hint colors by
 * brightness and colors every text style with onSurface.
 */
#include "toolkit/shell/theme.h"

namespace toolkit {

namespace {
ColorScheme apply(ColorScheme s, const ColorScheme::Overrides& o) {
  auto set = [](Color& field, const std::optional<Color>& v) {
    // Only overrides that are set replace a field. Unset ones keep the base value.
    if (v) field = *v;
  };
  set(s.primary, o.primary);
  set(s.onPrimary, o.onPrimary);
  set(s.secondary, o.secondary);
  set(s.onSecondary, o.onSecondary);
  set(s.surface, o.surface);
  set(s.onSurface, o.onSurface);
  set(s.surfaceContainerHighest, o.surfaceContainerHighest);
  set(s.error, o.error);
  set(s.onError, o.onError);
  return s;
}

TextStyle style(double size, FontWeight weight, Color color) {
  TextStyle t;
  t.fontSize = size;
  t.weight = weight;
  t.color = color;
  return t;
}
}  // namespace

ColorScheme ColorScheme::light(const Overrides& o) {
  // Light values are whatever a default-built ColorScheme holds.
  return apply(ColorScheme{}, o);
}

ColorScheme ColorScheme::dark(const Overrides& o) {
  ColorScheme s;
  s.brightness = Brightness::dark;
  s.primary = Color(0xFFD0BCFF);
  s.onPrimary = Color(0xFF381E72);
  s.secondary = Color(0xFFCCC2DC);
  s.onSecondary = Color(0xFF332D41);
  s.surface = Color(0xFF141218);
  s.onSurface = Color(0xFFE6E0E9);
  s.surfaceContainerHighest = Color(0xFF36343B);
  s.error = Color(0xFFF2B8B5);
  s.onError = Color(0xFF601410);
  return apply(s, o);
}

TextTheme TextTheme::standard(Color color) {
  return {
      .titleLarge = style(22, FontWeight::normal, color),
      .titleMedium = style(16, FontWeight::medium, color),
      .bodyLarge = style(16, FontWeight::normal, color),
      .bodyMedium = style(14, FontWeight::normal, color),
      .bodySmall = style(12, FontWeight::normal, color),
      .labelLarge = style(14, FontWeight::medium, color),
  };
}

ThemeData ThemeData::fromColorScheme(const ColorScheme& scheme) {
  const bool dark = scheme.brightness == Brightness::dark;
  ThemeData t;
  t.brightness = scheme.brightness;
  t.colorScheme = scheme;
  t.primaryColor = scheme.primary;
  t.scaffoldBackgroundColor = scheme.surface;
  // The card color is derived from brightness alone, not from the scheme.
  t.cardColor = dark ? Color(0xFF424242) : colors::white;
  t.dividerColor = dark ? Color(0x1FFFFFFF) : Color(0x1F000000);
  t.hintColor = dark ? Color(0x99FFFFFF) : Color(0x99000000);
  t.textTheme = TextTheme::standard(scheme.onSurface);
  return t;
}

const ThemeData& Theme::of(BuildContext& context) {
  // With no Theme above, a light theme built once is used. It is static, so the returned reference
  // stays valid.
  if (const Theme* t = context.dependOnInherited<Theme>()) return t->data;
  static const ThemeData fallback = ThemeData::light();
  return fallback;
}

}  // namespace toolkit

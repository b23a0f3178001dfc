#include "font_context.h"

#include <pango/pangofc-fontmap.h>

#include "toolkit/painting/fonts.h"

namespace toolkit {

namespace {

PangoContext* makeContext(PangoFontMap* map, PangoDirection dir) {
  PangoContext* ctx = pango_font_map_create_context(map);
  cairo_font_options_t* opts = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
  // Grey antialiasing: subpixel (LCD) text cannot be composited onto transparent layers.
  cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(ctx, opts);
  cairo_font_options_destroy(opts);
  pango_cairo_context_set_resolution(ctx, 96);
  pango_context_set_round_glyph_positions(ctx, FALSE);
  pango_context_set_base_dir(ctx, dir);
  return ctx;
}

}  // namespace

FontContext& FontContext::instance() {
  // Deliberately never destroyed: paragraphs may outlive static destruction order.
  static FontContext* ctx = new FontContext();
  return *ctx;
}

FontContext::FontContext() {
  fontMap_ = pango_cairo_font_map_new();
  ltr_ = makeContext(fontMap_, PANGO_DIRECTION_LTR);
  rtl_ = makeContext(fontMap_, PANGO_DIRECTION_RTL);
}

void FontContext::fontsChanged() {
  if (PANGO_IS_FC_FONT_MAP(fontMap_)) pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(fontMap_));
  pango_context_changed(ltr_);
  pango_context_changed(rtl_);
  clearParagraphLayoutCache();
}

std::string FontContext::familyList(const TextStyle& style) {
  const std::vector<std::string>& fams =
      style.families.empty() ? defaultFontFamilies() : style.families;
  std::string out;
  for (const std::string& f : fams) {
    if (!out.empty()) out += ',';
    out += f;
  }
  // Explicit families still fall back to the defaults for characters they lack (Thai in a Latin
  // font), before fontconfig's own fallback picks something arbitrary.
  if (!style.families.empty()) {
    for (const std::string& f : defaultFontFamilies())
      out += "," + f;
  }
  return out;
}

}  // namespace toolkit

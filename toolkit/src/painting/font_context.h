// The one Pango font map and contexts every paragraph is laid out with (main thread only).
#pragma once

#include <pango/pangocairo.h>

#include <string>

#include "toolkit/painting/text_style.h"

namespace toolkit {

class FontContext {
 public:
  static FontContext& instance();

  // A context whose metrics ignore hinting and keep subpixel glyph positions, so a layout
  // paints identically (only finer) at any device pixel ratio.
  PangoContext* context(TextDirection direction) const {
    return direction == TextDirection::rtl ? rtl_ : ltr_;
  }
  PangoFontMap* fontMap() const { return fontMap_; }
  // Tells Pango that fontconfig's font set changed (an app font was added).
  void fontsChanged();
  // The comma-separated family list Pango takes, with the defaults for an empty list.
  static std::string familyList(const TextStyle& style);

 private:
  FontContext();
  PangoFontMap* fontMap_ = nullptr;
  PangoContext* ltr_ = nullptr;
  PangoContext* rtl_ = nullptr;
};

// Drops cached paragraph layouts (they were shaped with the fonts of before a change).
void clearParagraphLayoutCache();

}  // namespace toolkit

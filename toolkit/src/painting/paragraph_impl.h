// Internal side of Paragraph the canvas paints from.
#pragma once

#include <cairo.h>

#include "toolkit/painting/paragraph.h"

namespace toolkit {

void paintParagraph(cairo_t* cr, const Paragraph& paragraph, Offset offset);
// What paintParagraph may cover: the glyphs' ink (with a pixel to spare for antialiasing).
Rect paragraphInkBounds(const Paragraph& paragraph, Offset offset);

}  // namespace toolkit

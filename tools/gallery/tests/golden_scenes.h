// What the golden-image tests draw: the gallery's pages, and a grid of photo cards (images under
// rounded clips, shadows, a gradient scrim, text in the app's three scripts) as the people
// screens show them.
#pragma once

#include <vector>

#include "gallery_pages.h"

namespace gallery {

// The gallery pages the golden images are kept for, then the photo cards.
std::vector<Page> goldenScenes();

}  // namespace gallery

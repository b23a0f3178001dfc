// Renders gallery pages through the headless engine into PNG files.
#pragma once

#include <string>
#include <vector>

namespace gallery {

struct RenderRequest {
  std::string outDir;    // created when missing
  std::string onlyPage;  // empty: every page
  double devicePixelRatio = 1.0;
};

// Renders each requested page in light and dark to <outDir>/<page>-<light|dark>.png (pages with
// an interaction also get their after-interaction frame) and returns the paths written. Throws
// std::invalid_argument for an unknown page, toolkit::PaintingError when a file cannot be
// written, and std::runtime_error (after writing that page) when a page reported errors.
std::vector<std::string> renderPages(const RenderRequest& request);

}  // namespace gallery

// gallery: renders every page of the widget gallery, light and dark, to PNG files so that
// anyone can look at what the toolkit draws.
//
//   gallery --out <dir> [--page <name>] [--scale <ratio>]
//   gallery --show            (the live window; needs the host)
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

#include "gallery_pages.h"
#include "gallery_render.h"

namespace {

void usage(std::ostream& out) {
  out << "usage: gallery --out <dir> [--page <name>] [--scale <ratio>]\n"
         "       gallery --show\n"
         "pages:";
  for (const auto& page : gallery::pages())
    out << " " << page.name;
  out << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  gallery::RenderRequest request;
  bool show = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Consumes the next argument by advancing i, so the loop never reads it as a flag of its own;
    // a flag given as the last argument ends the program with status 2 instead of reading past
    // argv.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::cerr << "gallery: " << arg << " needs a value\n";
        std::exit(2);
      }
      return argv[++i];
    };
    if (arg == "--out") {
      request.outDir = value();
    } else if (arg == "--page") {
      request.onlyPage = value();
    } else if (arg == "--scale") {
      const std::string text = value();
      char* end = nullptr;
      request.devicePixelRatio = std::strtod(text.c_str(), &end);
      // Rejects text strtod could not read at all (end still at the start), trailing characters
      // such as "1.5x", zero, negatives and NaN (for NaN, !(NaN > 0) is true), and anything above
      // 4; "2" passes, "0" or "5" exits with 2.
      if (end == text.c_str() || *end != '\0' || !(request.devicePixelRatio > 0) ||
          request.devicePixelRatio > 4) {
        std::cerr << "gallery: --scale wants a ratio in (0, 4], got " << text << "\n";
        return 2;
      }
    } else if (arg == "--show") {
      show = true;
    } else if (arg == "--help" || arg == "-h") {
      usage(std::cout);
      return 0;
    } else {
      std::cerr << "gallery: unknown argument " << arg << "\n";
      usage(std::cerr);
      return 2;
    }
  }

  // Checked only after every argument is parsed, so a bad argument still exits with 2 before
  // --show can return 3.
  if (show) {
    std::cerr << "gallery: --show needs the desktop host, which this build does not run; "
                 "use --out <dir> to render the pages to PNG files\n";
    return 3;
  }
  // Without --show an output folder is required; the usage text goes to stderr with status 2.
  if (request.outDir.empty()) {
    usage(std::cerr);
    return 2;
  }
  try {
    const auto written = gallery::renderPages(request);
    for (const auto& path : written)
      std::cout << path << "\n";
    // Exit status is 0 only when at least one path was written; an empty result or any exception
    // from renderPages gives 1.
    return written.empty() ? 1 : 0;
  } catch (const std::exception& e) {
    std::cerr << "gallery: " << e.what() << "\n";
    return 1;
  }
}

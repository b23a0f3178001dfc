/*
 * Chooses the default font families, adds font files to fontconfig's current configuration while
 * the program runs, and checks whether a family resolves to an installed face. registerFontFile
 * validates the path and adds the file as an application font, then refreshes the shared
 * FontContext. That refresh updates the font map and both Pango contexts and clears the paragraph
 * layout cache. hasFontFamily asks fontconfig for its best match and accepts only a match whose
 * family names include the requested one, ignoring case. ensureMaterialIconsFont chains these
 * steps: it checks the family, locates a file, registers it and then checks again.
 */
#include "toolkit/painting/fonts.h"

#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <filesystem>

#include "font_context.h"
#include "toolkit/painting/errors.h"

namespace toolkit {

// The list is a function-local static built on the first call, so the returned reference stays
// valid for the whole process and every caller sees the same vector.
const std::vector<std::string>& defaultFontFamilies() {
  // The emoji font is deliberately absent: listed as a family, Pango picks it for digits and
  // spaces next to emoji (they carry the emoji property) and draws them as grey keycap glyphs.
  // Fontconfig's fallback finds it for real emoji runs on its own.
  static const std::vector<std::string> families{"Noto Sans", "Noto Sans Thai", "Noto Sans Khmer"};
  return families;
}

void registerFontFile(const std::string& path) {
  // The error_code overload reports false instead of throwing, so a missing path, a directory or
  // an unreadable parent all end up as the not-found error.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    throw PaintingError("font file not found: " + path);
  }
  FcConfig* config = FcConfigGetCurrent();
  // A false return means fontconfig could not add the file, and that becomes a PaintingError
  // naming the path.
  if (!FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.c_str()))) {
    throw PaintingError("not a usable font file: " + path);
  }
  // This runs only after a successful add, so the font map, both contexts and the paragraph layout
  // cache are refreshed and text laid out later can use the new face.
  FontContext::instance().fontsChanged();
}

// FcFontMatch hands back its closest font rather than failing for an uninstalled family, so the
// family names of the match are compared with the request. A missing family that fontconfig
// substitutes with some default therefore gives false.
bool hasFontFamily(const std::string& family) {
  FcPattern* pat = FcPatternCreate();
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  // The configuration and default substitutions fill in the properties that matching depends on,
  // and both must run before FcFontMatch is called.
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pat, &result);
  bool found = false;
  if (match) {
    FcChar8* name = nullptr;
    // A font can carry several family names. Each index is tried until one equals the request
    // case-insensitively or FcPatternGetString stops returning a match.
    for (int i = 0; !found && FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch;
         ++i) {
      found = strcasecmp(reinterpret_cast<const char*>(name), family.c_str()) == 0;
    }
    // The match and the pattern are both owned here and are destroyed on every path, including
    // when no match was returned.
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pat);
  return found;
}

// The fixed paths are tried first. Only when none of them is a regular file does the function list
// the fonts whose family is kMaterialIconsFamily and take the first one that has a file path;
// nullopt means neither search found a file.
std::optional<std::string> findMaterialIconsFontFile() {
  // Debian's package location first; other distributions and manual installs after.
  static const char* const kCandidates[] = {
      "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf",
      "/usr/share/fonts/material-design-icons-iconfont/MaterialIcons-Regular.ttf",
      "/usr/share/fonts/TTF/MaterialIcons-Regular.ttf",
      "/usr/local/share/fonts/MaterialIcons-Regular.ttf",
  };
  std::error_code ec;
  for (const char* c : kCandidates) {
    if (std::filesystem::is_regular_file(c, ec)) return std::string(c);
  }
  FcPattern* pat = FcPatternCreate();
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(kMaterialIconsFamily));
  FcObjectSet* os = FcObjectSetBuild(FC_FILE, nullptr);
  FcFontSet* set = FcFontList(nullptr, pat, os);
  std::optional<std::string> out;
  if (set) {
    // The loop ends at the first listed font that has an FC_FILE entry.
    for (int i = 0; i < set->nfont && !out; ++i) {
      FcChar8* file = nullptr;
      if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch) {
        out = reinterpret_cast<const char*>(file);
      }
    }
    FcFontSetDestroy(set);
  }
  FcObjectSetDestroy(os);
  FcPatternDestroy(pat);
  return out;
}

// Returns true at once when fontconfig already resolves the family. Otherwise a file is registered
// and the family is checked again, so true means the family now matches, not merely that a file
// was added. registerFontFile can throw PaintingError.
bool ensureMaterialIconsFont() {
  if (hasFontFamily(kMaterialIconsFamily)) return true;
  std::optional<std::string> file = findMaterialIconsFontFile();
  if (!file) return false;
  registerFontFile(*file);
  return hasFontFamily(kMaterialIconsFamily);
}

}  // namespace toolkit

// Fonts: the default family list, app-bundled font files and the Material Icons font.
// Main thread only (they change the shared font context).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace toolkit {

// The families a TextStyle with no families uses: Latin UI text first, then Thai and Khmer so
// that mixed text shapes without boxes; emoji come in colour through fontconfig's fallback.
const std::vector<std::string>& defaultFontFamilies();

// Adds a font file (TTF/OTF) to the fonts text can use, by its own family name. Throws
// PaintingError when the file is missing or not a font. Registering the same file twice is fine.
void registerFontFile(const std::string& path);

// The family name icons are drawn with.
inline constexpr const char* kMaterialIconsFamily = "Material Icons";
// Path of the installed Material Icons font file, if any.
std::optional<std::string> findMaterialIconsFontFile();
// Makes sure the Material Icons family is available (registering the file when fontconfig does
// not already list it); returns false when no such font is installed.
bool ensureMaterialIconsFont();

// True when fontconfig resolves the family to a font of that very family (no substitution).
bool hasFontFamily(const std::string& family);

}  // namespace toolkit

// The pages of the widget gallery: each builds one screen of widgets in a given brightness.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "toolkit/painting/color.h"
#include "toolkit/painting/geometry.h"
#include "toolkit/widgets/framework/widget.h"
#include "toolkit/widgets/widgets/media_query.h"

namespace gallery {

// The few colours the pages share, per brightness.
struct Palette {
  toolkit::Color background;
  toolkit::Color surface;
  toolkit::Color onSurface;
  toolkit::Color muted;
  toolkit::Color accent;
  toolkit::Color onAccent;
};
Palette paletteFor(toolkit::Brightness brightness);

struct Page {
  std::string name;    // file-name safe
  toolkit::Size size;  // logical window size
  std::function<toolkit::WidgetPtr(const Palette&)> build;
  // Value key of the widget to tap for the page's after-interaction frame; empty for none.
  std::string tapKey;
};

const std::vector<Page>& pages();

// Sample lines shared by the pages: English, Thai and Khmer, and emoji flags.
inline constexpr const char* kEnglishSample = "The quick brown fox jumps over the lazy dog";
inline constexpr const char* kThaiSample = "ภาษาไทย สวัสดีครับ ยินดีต้อนรับ ผู้ใช้ใหม่";
inline constexpr const char* kKhmerSample = "ភាសាខ្មែរ សួស្តី សូមស្វាគមន៍ អ្នកប្រើថ្មី";
inline constexpr const char* kFlagsSample = "🇹🇭 🇰🇭 🇬🇧 🇺🇸 🇯🇵 🇫🇷";

}  // namespace gallery

#include "search_text.h"

#include <glib.h>

#include <memory>

namespace packages::pickers::detail {

namespace {

struct GFreeDeleter {
  void operator()(gchar* p) const { g_free(p); }
};
using GString_ = std::unique_ptr<gchar, GFreeDeleter>;

}  // namespace

std::string foldForSearch(std::string_view utf8) {
  // Invalid bytes would make GLib refuse the whole text; replace them first.
  GString_ valid(g_utf8_make_valid(utf8.data(), static_cast<gssize>(utf8.size())));
  GString_ decomposed(g_utf8_normalize(valid.get(), -1, G_NORMALIZE_ALL));
  if (!decomposed) return {};
  GString_ folded(g_utf8_casefold(decomposed.get(), -1));
  std::string out;
  gunichar base = 0;
  for (const gchar* p = folded.get(); *p; p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    const bool mark = g_unichar_type(c) == G_UNICODE_NON_SPACING_MARK;
    // Accents on Latin letters are dropped; the marks of other scripts (Thai vowels and tones,
    // Khmer signs) are part of the spelling.
    if (mark && base < 0x0370) continue;
    if (!mark) base = c;
    char buffer[6];
    out.append(buffer, static_cast<std::size_t>(g_unichar_to_utf8(c, buffer)));
  }
  return out;
}

}  // namespace packages::pickers::detail

/*
 * Lays out styled text with Pango and answers measurement, hit-testing and painting queries. A
 * Paragraph holds shared, immutable Content (the runs, their joined text, the style and a byte
 * key) plus a requested width. impl() lazily fetches a Paragraph::Impl for that content and width
 * from a process-wide LRU LayoutCache, so equal paragraphs at equal widths share one PangoLayout.
 * Impl builds the layout's text and attributes from the runs, lays it out with maxLines and
 * ellipsis handling, then reshapes emoji items that took a neighbouring script. layout() only
 * records the width; the work happens at the first query.
 */
#include "toolkit/painting/paragraph.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>
#include <optional>
#include <unordered_map>

#include "font_context.h"
#include "paragraph_impl.h"

namespace toolkit {

namespace {

constexpr const char* kEllipsis = "\u2026";

// Pango units are 1/PANGO_SCALE of a pixel, so 12.5 px is 12800 units.
double px(int pangoUnits) {
  return pango_units_to_double(pangoUnits);
}
int pu(double pixels) {
  return pango_units_from_double(pixels);
}

// Pango takes ownership of the inserted attribute. Ranges are byte offsets into the layout text,
// with the end exclusive.
void addAttr(PangoAttrList* list, PangoAttribute* a, guint start, guint end) {
  a->start_index = start;
  a->end_index = end;
  pango_attr_list_insert(list, a);
}

// Widens an 8-bit channel to Pango's 16-bit range: 255 * 257 = 65535, and 128 becomes 32896.
guint16 channel16(int c) {
  return guint16(c * 257);
}

// `base` is the layout's own font description; font attributes equal to it are left out, since
// every attribute boundary costs Pango a font lookup while itemizing.
void addStyleAttrs(PangoAttrList* list, const TextStyle& s, const TextStyle& base, guint start,
                   guint end) {
  // Families are compared as whole lists. A run that differs gets the full comma-separated list,
  // with the defaults appended, from familyList.
  if (s.families != base.families) {
    std::string families = FontContext::familyList(s);
    addAttr(list, pango_attr_family_new(families.c_str()), start, end);
  }
  if (s.fontSize != base.fontSize) {
    addAttr(list, pango_attr_size_new_absolute(pu(s.fontSize)), start, end);
  }
  if (s.weight != base.weight) {
    // The weight is clamped to 100..1000 before being converted to PangoWeight.
    addAttr(list, pango_attr_weight_new(PangoWeight(std::clamp(int(s.weight), 100, 1000))), start,
            end);
  }
  if (s.italic != base.italic) {
    addAttr(list, pango_attr_style_new(s.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL), start,
            end);
  }
  // The foreground is added for every run, even one matching the base style, because the font
  // description set on the layout carries no colour.
  addAttr(list,
          pango_attr_foreground_new(channel16(s.color.red()), channel16(s.color.green()),
                                    channel16(s.color.blue())),
          start, end);
  // Alpha is added only when the colour is not opaque, and it uses the same 16-bit scale.
  if (s.color.alpha() < 255) {
    addAttr(list, pango_attr_foreground_alpha_new(channel16(s.color.alpha())), start, end);
  }
  // Underline and strikethrough use decorationColor when set and fall back to the text colour.
  Color deco = s.decorationColor.value_or(s.color);
  if (s.underline) {
    addAttr(list, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), start, end);
    addAttr(list,
            pango_attr_underline_color_new(channel16(deco.red()), channel16(deco.green()),
                                           channel16(deco.blue())),
            start, end);
  }
  if (s.lineThrough) {
    addAttr(list, pango_attr_strikethrough_new(TRUE), start, end);
    addAttr(list,
            pango_attr_strikethrough_color_new(channel16(deco.red()), channel16(deco.green()),
                                               channel16(deco.blue())),
            start, end);
  }
  if (s.letterSpacing != 0) {
    addAttr(list, pango_attr_letter_spacing_new(pu(s.letterSpacing)), start, end);
  }
  // height is a multiple of the font size, so 1.5 at 16 px asks for 24 px lines. A value of 0 or
  // less keeps Pango's natural line height.
  if (s.height > 0) {
    addAttr(list, pango_attr_line_height_new_absolute(pu(s.height * s.fontSize)), start, end);
  }
}

// This becomes the layout's base font, and addStyleAttrs only overrides it where a run differs.
PangoFontDescription* describe(const TextStyle& s) {
  PangoFontDescription* d = pango_font_description_new();
  std::string families = FontContext::familyList(s);
  pango_font_description_set_family(d, families.c_str());
  pango_font_description_set_absolute_size(d, pu(s.fontSize));
  pango_font_description_set_weight(d, PangoWeight(std::clamp(int(s.weight), 100, 1000)));
  pango_font_description_set_style(d, s.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  return d;
}

PangoAlignment alignmentFor(TextAlign a, TextDirection dir) {
  bool rtl = dir == TextDirection::rtl;
  switch (a) {
    case TextAlign::left:
      return PANGO_ALIGN_LEFT;
    case TextAlign::right:
      return PANGO_ALIGN_RIGHT;
    case TextAlign::center:
      return PANGO_ALIGN_CENTER;
    // Justify aligns like start here, because justification itself is switched on separately with
    // pango_layout_set_justify. Start and end follow the direction.
    case TextAlign::justify:
    case TextAlign::start:
      return rtl ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT;
    case TextAlign::end:
      return rtl ? PANGO_ALIGN_LEFT : PANGO_ALIGN_RIGHT;
  }
  return PANGO_ALIGN_LEFT;
}

// Characters that join emoji into a single glyph: ZWJ, the emoji variation selector, the keycap,
// skin-tone modifiers, regional indicators (flags) and tag characters (subdivision flags).
bool isEmojiJoiner(gunichar c) {
  return c == 0x200D || c == 0xFE0F || c == 0x20E3 || (c >= 0x1F3FB && c <= 0x1F3FF) ||
         (c >= 0x1F1E6 && c <= 0x1F1FF) || (c >= 0xE0020 && c <= 0xE007F);
}

// Scans every code point once per Content, so lay() knows whether shapeEmojiNeutral needs to run
// at all.
bool hasEmojiJoiner(const std::string& text) {
  for (const char* p = text.c_str(); *p; p = g_utf8_next_char(p)) {
    if (isEmojiJoiner(g_utf8_get_char(p))) return true;
  }
  return false;
}

// Emoji are script-neutral, so Pango gives them the script of the text before them. Shaped as
// Khmer, an emoji sequence falls apart: that shaper applies the font's ligatures one syllable at
// a time and every emoji code point is a syllable of its own, so a waving hand with a skin tone
// shows as the hand and a brown square, and flags as two letters. Such items hold nothing but
// script-neutral characters; they are shaped again as script-neutral text.
bool needsNeutralShaping(const PangoItem* item, const char* text) {
  const auto script = PangoScript(item->analysis.script);
  // An item that is already Common or Inherited needs no reshaping.
  if (script == PANGO_SCRIPT_COMMON || script == PANGO_SCRIPT_INHERITED) return false;
  bool joiner = false;
  const char* end = text + item->offset + item->length;
  for (const char* p = text + item->offset; p < end; p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    const GUnicodeScript s = g_unichar_get_script(c);
    // Every character must be script-neutral and at least one must be a joiner. Plain digits or
    // punctuation inside Khmer text therefore keep their normal shaping.
    if (s != G_UNICODE_SCRIPT_COMMON && s != G_UNICODE_SCRIPT_INHERITED) return false;
    joiner = joiner || isEmojiJoiner(c);
  }
  return joiner;
}

// Returns the value of the last letter-spacing attribute attached to the item, in Pango units, or
// 0 if there is none.
int letterSpacingOf(const PangoItem* item) {
  int spacing = 0;
  for (GSList* a = item->analysis.extra_attrs; a; a = a->next) {
    auto* attr = static_cast<PangoAttribute*>(a->data);
    if (attr->klass->type == PANGO_ATTR_LETTER_SPACING)
      spacing = reinterpret_cast<PangoAttrInt*>(attr)->value;
  }
  return spacing;
}

void reshapeNeutral(PangoLayout* layout, PangoGlyphItem* run, const char* text) {
  PangoItem* item = run->item;
  item->analysis.script = PANGO_SCRIPT_COMMON;
  // The glyphs are reshaped in place as Common script, with the whole text passed as context for
  // the shaper.
  pango_shape_with_flags(text + item->offset, item->length, text, int(strlen(text)),
                         &item->analysis, run->glyphs, PANGO_SHAPE_NONE);
  const int spacing = letterSpacingOf(item);
  if (spacing == 0 || run->glyphs->num_glyphs == 0) return;
  // Letter spacing is applied after shaping, so it is applied again: between clusters, and half
  // of it before the first and after the last one, as the rest of the line has it.
  int count = 0;
  const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(layout, &count);
  const glong start = g_utf8_pointer_to_offset(text, text + item->offset);
  // Log attrs hold one entry per character plus one, and the letter-space call reads num_chars + 1
  // of them starting at the item. A shorter array makes the function return here, leaving the
  // glyphs without spacing.
  if (start + item->num_chars >= count) return;
  pango_glyph_item_letter_space(run, text, const_cast<PangoLogAttr*>(attrs) + start, spacing);
  PangoGlyphInfo* g = run->glyphs->glyphs;
  // For example, a spacing of 1024 (1 px) adds 512 to the first glyph, shifted right by that much,
  // and 512 after the last glyph.
  const int before = spacing / 2;
  g[0].geometry.width += before;
  g[0].geometry.x_offset += before;
  g[run->glyphs->num_glyphs - 1].geometry.width += spacing - before;
}

// Reshapes, in the laid-out lines, the emoji items that took a neighbouring script.
void shapeEmojiNeutral(PangoLayout* layout) {
  const char* text = pango_layout_get_text(layout);
  const int lines = pango_layout_get_line_count(layout);
  for (int i = 0; i < lines; ++i) {
    bool needed = false;
    // This first pass uses read-only lines only to decide whether a line needs work, so lines
    // without such items are never made writable.
    for (GSList* r = pango_layout_get_line_readonly(layout, i)->runs; r && !needed; r = r->next) {
      needed = needsNeutralShaping(static_cast<PangoGlyphItem*>(r->data)->item, text);
    }
    if (!needed) continue;
    // The writable line: Pango then measures it afresh instead of trusting cached extents.
    for (GSList* r = pango_layout_get_line(layout, i)->runs; r; r = r->next) {
      auto* run = static_cast<PangoGlyphItem*>(r->data);
      if (needsNeutralShaping(run->item, text)) reshapeNeutral(layout, run, text);
    }
  }
}

}  // namespace

// What a paragraph shows, independent of its width.
struct Paragraph::Content {
  std::vector<TextRun> runs;
  std::string text;
  ParagraphStyle style;
  std::string key;              // identifies equal content for the layout cache
  bool emojiSequences = false;  // has characters that join emoji (see shapeEmojiNeutral)
  // The intrinsic widths do not depend on width, so they are cached once per Content and shared by
  // every Paragraph built from it.
  mutable std::optional<double> maxIntrinsic;
  mutable std::optional<double> minIntrinsic;
};

namespace {

template <typename T>
void appendRaw(std::string& key, const T& v) {
  // Appends the value's raw bytes. Doubles are therefore compared bitwise, so 0.0 and -0.0 give
  // different keys.
  key.append(reinterpret_cast<const char*>(&v), sizeof v);
}

void appendStyle(std::string& key, const TextStyle& s) {
  // Separator bytes end each family name and then the whole list, so the lists ["ab","c"] and
  // ["a","bc"] give different keys.
  for (const std::string& f : s.families) {
    key += f;
    key += '\x1f';
  }
  key += '\x1e';
  appendRaw(key, s.fontSize);
  appendRaw(key, s.weight);
  appendRaw(key, s.italic);
  appendRaw(key, s.color.value);
  appendRaw(key, s.underline);
  appendRaw(key, s.lineThrough);
  // Whether a value is present is stored as well as the colour, so an unset decoration differs
  // from one explicitly set to the default Color.
  appendRaw(key, s.decorationColor.has_value());
  appendRaw(key, s.decorationColor.value_or(Color()).value);
  appendRaw(key, s.letterSpacing);
  appendRaw(key, s.height);
}

std::string contentKey(const std::vector<TextRun>& runs, const ParagraphStyle& style) {
  std::string key;
  appendStyle(key, style.style);
  appendRaw(key, style.align);
  appendRaw(key, style.direction);
  appendRaw(key, style.maxLines);
  appendRaw(key, style.ellipsis);
  for (const TextRun& r : runs) {
    // Each run's text is preceded by its length, so run boundaries stay unambiguous: "ab" + "c"
    // and "a" + "bc" give different keys.
    appendRaw(key, r.text.size());
    key += r.text;
    appendStyle(key, r.style);
  }
  return key;
}

}  // namespace

// One layout of some content at one width. Shared by every paragraph with that content and
// width; never changed once laid out.
struct Paragraph::Impl {
  std::shared_ptr<const Content> content;
  double maxWidth = kInfinity;
  PangoLayout* layout = nullptr;
  // The number of lines that show, at most maxLines when it is set.
  int visibleLines = 0;
  bool exceeded = false;
  // The bottom of the last visible line and the width of the widest visible line, in pixels.
  double height = 0;
  double longest = 0;

  // Construction does all the layout work, and Impl is read-only afterwards, which is what lets
  // the cache share it.
  Impl(std::shared_ptr<const Content> c, double width) : content(std::move(c)), maxWidth(width) {
    build();
    lay();
  }
  ~Impl() {
    if (layout) g_object_unref(layout);
  }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  const std::string& text() const { return content->text; }
  const ParagraphStyle& style() const { return content->style; }

  // Sets text and attributes from the runs, cut at byte `cut` (with an ellipsis appended) when
  // cut is below the text's size.
  void setContent(size_t cut) {
    std::string shown;
    PangoAttrList* attrs = pango_attr_list_new();
    for (const TextRun& r : content->runs) {
      // Runs at or past the cut are dropped, and the run that crosses it is truncated. For
      // example, runs "Hello " and "world" cut at byte 8 give "Hello wo" followed by the ellipsis.
      if (shown.size() >= cut) break;
      guint start = guint(shown.size());
      shown += r.text.substr(0, cut - shown.size());
      addStyleAttrs(attrs, r.style, style().style, start, guint(shown.size()));
    }
    if (cut < text().size()) {
      // Trailing line breaks are removed, so the ellipsis stays on the last visible line instead
      // of starting a new one.
      while (!shown.empty() && (shown.back() == '\n' || shown.back() == '\r'))
        shown.pop_back();
      guint start = guint(shown.size());
      shown += kEllipsis;
      // The ellipsis takes the last run's style, or the paragraph style when there are no runs.
      const TextStyle& last = content->runs.empty() ? style().style : content->runs.back().style;
      addStyleAttrs(attrs, last, style().style, start, guint(shown.size()));
    }
    pango_layout_set_text(layout, shown.data(), int(shown.size()));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
  }

  void build() {
    const ParagraphStyle& ps = style();
    // The context is chosen by direction. Because auto-direction is turned off below, the base
    // direction set on that context governs the bidi layout.
    layout = pango_layout_new(FontContext::instance().context(ps.direction));
    PangoFontDescription* desc = describe(ps.style);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    pango_layout_set_auto_dir(layout, FALSE);
    pango_layout_set_alignment(layout, alignmentFor(ps.align, ps.direction));
    pango_layout_set_justify(layout, ps.align == TextAlign::justify);
    // WORD_CHAR breaks at word boundaries and splits inside a word only when that word alone is
    // wider than the line.
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    setContent(text().size());
  }

  void lay() {
    // An infinite width becomes -1, Pango's value for no wrapping, and negative finite widths
    // become 0.
    pango_layout_set_width(layout, std::isfinite(maxWidth) ? std::max(0, pu(maxWidth)) : -1);
    int maxLines = style().maxLines;
    bool ellipsis = style().ellipsis;
    bool cutting = maxLines > 0;
    if (cutting && ellipsis) {
      pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
      // Negative heights count lines per paragraph; that handles wrapping, and hard line breaks
      // are cut below.
      pango_layout_set_height(layout, -maxLines);
    }
    // total counts every laid-out line, including those past maxLines when ellipsis is off.
    int total = pango_layout_get_line_count(layout);
    exceeded = cutting && ellipsis && pango_layout_is_ellipsized(layout);
    // Hard line breaks can still leave more lines than maxLines. With ellipsis on, the text is set
    // again, cut at the end of line maxLines, so "a\nb\nc" with maxLines 2 becomes "a\nb" plus the
    // ellipsis.
    if (cutting && total > maxLines) {
      exceeded = true;
      if (ellipsis) {
        PangoLayoutLine* last = pango_layout_get_line_readonly(layout, maxLines - 1);
        setContent(size_t(last->start_index + last->length));
        total = pango_layout_get_line_count(layout);
      }
    }
    // Without ellipsis the extra lines stay in the layout, and visibleLines limits what metrics
    // and painting use.
    visibleLines = cutting ? std::min(total, maxLines) : total;
    // This runs after any cut, so the reshaping sees the final text.
    if (content->emojiSequences) shapeEmojiNeutral(layout);

    PangoLayoutIter* it = pango_layout_get_iter(layout);
    int n = 0;
    // The do/while visits at least the first line, even for empty text. height ends as the bottom
    // of the last visible line.
    do {
      PangoRectangle logical;
      pango_layout_iter_get_line_extents(it, nullptr, &logical);
      height = px(logical.y + logical.height);
      longest = std::max(longest, px(logical.width));
    } while (++n < visibleLines && pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
  }

  // Measures a throwaway copy, so the shared layout is never changed. A width of -1 gives the
  // longest unwrapped line (the max intrinsic width). A width of 0 wraps at every word break,
  // giving the widest word (the min intrinsic width), and WORD wrap never splits inside a word.
  double intrinsic(int widthUnits) const {
    PangoLayout* copy = pango_layout_copy(layout);
    pango_layout_set_width(copy, widthUnits);
    pango_layout_set_ellipsize(copy, PANGO_ELLIPSIZE_NONE);
    pango_layout_set_height(copy, -1);
    pango_layout_set_wrap(copy, PANGO_WRAP_WORD);
    // Measure the full text, not an ellipsized cut.
    pango_layout_set_text(copy, text().data(), int(text().size()));
    if (content->emojiSequences) shapeEmojiNeutral(copy);
    double widest = 0;
    PangoLayoutIter* it = pango_layout_get_iter(copy);
    do {
      PangoRectangle logical;
      pango_layout_iter_get_line_extents(it, nullptr, &logical);
      widest = std::max(widest, px(logical.width));
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
    g_object_unref(copy);
    return widest;
  }

  size_t clampIndex(size_t index) const {
    const std::string& t = text();
    index = std::min(index, t.size());
    // Steps back over UTF-8 continuation bytes (the 10xxxxxx pattern) to the start of a character.
    // For example, index 2 inside a three-byte character that starts at 1 becomes 1.
    while (index > 0 && index < t.size() && (static_cast<unsigned char>(t[index]) & 0xC0) == 0x80) {
      --index;
    }
    return index;
  }
};

namespace {

// Recently used layouts. Bounded: a long scrolling list does not keep every layout it showed.
class LayoutCache {
 public:
  // The key is the content key followed by the width's bytes. A hit moves the entry to the front;
  // a miss builds a new Impl, which lays out the text, and then evicts from the back. An evicted
  // Impl stays alive while some Paragraph still holds it in impl_.
  std::shared_ptr<Paragraph::Impl> get(const std::shared_ptr<const Paragraph::Content>& content,
                                       double width) {
    std::string key = content->key;
    appendRaw(key, width);
    auto it = index_.find(key);
    if (it != index_.end()) {
      // splice moves the node without invalidating the iterator stored in index_.
      lru_.splice(lru_.begin(), lru_, it->second);
      return it->second->second;
    }
    auto impl = std::make_shared<Paragraph::Impl>(content, width);
    lru_.emplace_front(key, impl);
    index_[std::move(key)] = lru_.begin();
    while (lru_.size() > kMaxEntries) {
      // The index entry is erased before the node is popped, because the key it is looked up by
      // lives in that node.
      index_.erase(lru_.back().first);
      lru_.pop_back();
    }
    return impl;
  }
  size_t size() const { return lru_.size(); }
  void clear() {
    index_.clear();
    lru_.clear();
  }

 private:
  static constexpr size_t kMaxEntries = 2048;
  using Entry = std::pair<std::string, std::shared_ptr<Paragraph::Impl>>;
  std::list<Entry> lru_;
  std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

LayoutCache& layoutCache() {
  // Allocated on the heap and never freed, so no destructor runs for it at exit.
  static LayoutCache* cache = new LayoutCache();  // main thread only; lives for the process
  return *cache;
}

}  // namespace

Paragraph::Paragraph(std::string text, ParagraphStyle style)
    : Paragraph(std::vector<TextRun>{TextRun{std::move(text), style.style}}, style) {}

Paragraph::Paragraph(std::vector<TextRun> runs, ParagraphStyle style) {
  auto content = std::make_shared<Content>();
  // The key is computed from the runs before they are moved into Content.
  content->key = contentKey(runs, style);
  for (const TextRun& r : runs)
    content->text += r.text;
  content->runs = std::move(runs);
  content->style = std::move(style);
  content->emojiSequences = hasEmojiJoiner(content->text);
  content_ = std::move(content);
}

Paragraph::Paragraph(const Paragraph&) = default;
Paragraph& Paragraph::operator=(const Paragraph&) = default;
Paragraph::Paragraph(Paragraph&&) noexcept = default;
Paragraph& Paragraph::operator=(Paragraph&&) noexcept = default;
Paragraph::~Paragraph() = default;

const Paragraph::Impl& Paragraph::impl() const {
  // The Impl is fetched again when there is none yet or when the width changed since the last
  // fetch. impl_ is assigned from const getters, so each query picks up the latest layout() width.
  if (!impl_ || impl_->maxWidth != maxWidth_) impl_ = layoutCache().get(content_, maxWidth_);
  return *impl_;
}

void Paragraph::layout(double maxWidth) {
  // NaN becomes infinity, meaning no wrapping, and negative widths become 0.
  if (std::isnan(maxWidth)) maxWidth = kInfinity;
  maxWidth_ = std::max(0.0, maxWidth);
}

const std::string& Paragraph::text() const {
  return content_->text;
}
const ParagraphStyle& Paragraph::style() const {
  return content_->style;
}
double Paragraph::maxWidth() const {
  return maxWidth_;
}

double Paragraph::width() const {
  // With a finite width the paragraph takes up the whole width, not just its text. With an
  // infinite width it is as wide as its longest line.
  return std::isfinite(maxWidth_) ? maxWidth_ : impl().longest;
}
double Paragraph::height() const {
  return impl().height;
}
double Paragraph::longestLine() const {
  return impl().longest;
}
double Paragraph::maxIntrinsicWidth() const {
  // Computed once and then cached in the shared Content.
  if (!content_->maxIntrinsic) content_->maxIntrinsic = impl().intrinsic(-1);
  return *content_->maxIntrinsic;
}
double Paragraph::minIntrinsicWidth() const {
  if (!content_->minIntrinsic) content_->minIntrinsic = impl().intrinsic(0);
  return *content_->minIntrinsic;
}
int Paragraph::lineCount() const {
  return impl().visibleLines;
}
bool Paragraph::didExceedMaxLines() const {
  return impl().exceeded;
}
double Paragraph::alphabeticBaseline() const {
  // This is the baseline of the first line, converted to pixels.
  return px(pango_layout_get_baseline(impl().layout));
}

std::vector<LineMetrics> Paragraph::lineMetrics() const {
  const Impl& im = impl();
  std::vector<LineMetrics> out;
  PangoLayoutIter* it = pango_layout_get_iter(im.layout);
  do {
    // Lines past visibleLines are laid out but not reported.
    if (int(out.size()) >= im.visibleLines) break;
    PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(it, nullptr, &logical);
    LineMetrics m;
    m.left = px(logical.x);
    m.top = px(logical.y);
    m.width = px(logical.width);
    m.height = px(logical.height);
    m.baseline = px(pango_layout_iter_get_baseline(it));
    // Both values are taken from the line's logical rect: with top 0, height 20 and baseline 15,
    // ascent is 15 and descent is 5.
    m.ascent = m.baseline - m.top;
    m.descent = m.top + m.height - m.baseline;
    // Indices are clamped to text(), because the layout text may end in an ellipsis that text()
    // does not contain.
    m.startIndex = std::min(size_t(line->start_index), im.text().size());
    m.endIndex = std::min(size_t(line->start_index + line->length), im.text().size());
    out.push_back(m);
  } while (pango_layout_iter_next_line(it));
  pango_layout_iter_free(it);
  return out;
}

int Paragraph::unknownGlyphCount() const {
  return pango_layout_get_unknown_glyphs_count(impl().layout);
}

size_t Paragraph::indexForOffset(Offset point) const {
  const Impl& im = impl();
  int index = 0, trailing = 0;
  // trailing counts the characters past index when the point falls in the trailing part of a
  // grapheme. Clicking the right half of a letter therefore gives the index after it.
  pango_layout_xy_to_index(im.layout, pu(point.dx), pu(point.dy), &index, &trailing);
  const char* text = pango_layout_get_text(im.layout);
  const char* p = text + index;
  // The walk stops at the string's terminating NUL, so it never runs past the end of the text.
  for (int i = 0; i < trailing && *p; ++i)
    p = g_utf8_next_char(p);
  return im.clampIndex(size_t(p - text));
}

Rect Paragraph::caretRect(size_t index) const {
  const Impl& im = impl();
  index = im.clampIndex(index);
  PangoRectangle strong;
  // Only the strong cursor is used, and the caret is returned as a zero-width rect.
  pango_layout_get_cursor_pos(im.layout, int(index), &strong, nullptr);
  double x = px(strong.x), y = px(strong.y);
  return {x, y, x, y + px(strong.height)};
}

std::vector<Rect> Paragraph::selectionRects(size_t start, size_t end) const {
  const Impl& im = impl();
  start = im.clampIndex(start);
  end = im.clampIndex(end);
  // The two ends can be given in either order, and an empty range gives no rects.
  if (start > end) std::swap(start, end);
  std::vector<Rect> out;
  if (start == end) return out;
  PangoLayoutIter* it = pango_layout_get_iter(im.layout);
  int n = 0;
  do {
    PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
    size_t ls = size_t(line->start_index), le = ls + size_t(line->length);
    // The selection is intersected with the line's byte range, and lines that do not overlap it
    // are skipped.
    size_t s = std::max(start, ls), e = std::min(end, le);
    if (s < e) {
      PangoRectangle logical;
      pango_layout_iter_get_line_extents(it, nullptr, &logical);
      int* ranges = nullptr;
      int count = 0;
      // The ranges come as start/end pairs in Pango units. A line that mixes directions can yield
      // several of them.
      pango_layout_line_get_x_ranges(line, int(s), int(e), &ranges, &count);
      for (int i = 0; i < count; ++i) {
        out.push_back({px(ranges[2 * i]), px(logical.y), px(ranges[2 * i + 1]),
                       px(logical.y + logical.height)});
      }
      g_free(ranges);
    }
  } while (++n < im.visibleLines && pango_layout_iter_next_line(it));
  pango_layout_iter_free(it);
  return out;
}

size_t paragraphCacheSize() {
  return layoutCache().size();
}

// Paragraphs that already hold an Impl keep using it until their width changes, because impl()
// only refetches on a width change.
void clearParagraphLayoutCache() {
  layoutCache().clear();
}

void paintParagraph(cairo_t* cr, const Paragraph& paragraph, Offset offset) {
  const Paragraph::Impl& impl = paragraph.impl();
  cairo_save(cr);
  int total = pango_layout_get_line_count(impl.layout);
  // Clipping is needed only when lines beyond visibleLines exist in the layout, which happens when
  // ellipsis is off.
  if (impl.visibleLines < total) {
    // Lines past maxLines (without ellipsis) are laid out but must not show.
    cairo_rectangle(cr, offset.dx - 1e5, offset.dy, 2e5, impl.height);
    cairo_clip(cr);
  }
  // The source is the paragraph's base colour. The foreground attributes that every run carries
  // set the colour of the text itself.
  Color c = impl.style().style.color;
  cairo_set_source_rgba(cr, c.red() / 255.0, c.green() / 255.0, c.blue() / 255.0, c.opacity());
  // The current point becomes the layout's top-left corner.
  cairo_move_to(cr, offset.dx, offset.dy);
  pango_cairo_show_layout(cr, impl.layout);
  cairo_restore(cr);
}

Rect paragraphInkBounds(const Paragraph& paragraph, Offset offset) {
  PangoRectangle ink;
  pango_layout_get_extents(paragraph.impl().layout, &ink, nullptr);
  // Converts from Pango units to pixels. The bounds are then grown by 1 on each side.
  const double s = 1.0 / PANGO_SCALE;
  return Rect::fromLTWH(offset.dx + ink.x * s, offset.dy + ink.y * s, ink.width * s, ink.height * s)
      .inflate(1);
}

}  // namespace toolkit

// Text boxes: a painting Paragraph laid out to the box's width; the layout is kept until the
// text, style or width changes.
#pragma once

#include <optional>
#include <vector>

#include "toolkit/painting/paragraph.h"
#include "toolkit/widgets/rendering/box.h"

namespace toolkit {

enum class TextOverflow { clip, ellipsis, visible };

class RenderParagraph final : public RenderBox {
 public:
  struct Config {
    std::vector<TextRun> runs{};
    ParagraphStyle style{};
    bool softWrap = true;
    TextOverflow overflow = TextOverflow::clip;
  };
  void setConfig(Config c);
  const Paragraph* paragraph() const { return paragraph_ ? &*paragraph_ : nullptr; }
  // The whole text, for finders.
  std::string plainText() const;
  void paint(PaintingContext& context, Offset offset) override;

 protected:
  void performLayout() override;
  bool hitTestSelf(Offset) override { return true; }
  double computeMinIntrinsicWidth(double h) const override;
  double computeMaxIntrinsicWidth(double h) const override;
  double computeMinIntrinsicHeight(double w) const override;
  double computeMaxIntrinsicHeight(double w) const override;

 private:
  Paragraph& ensureParagraph() const;
  Config config_{};
  mutable std::optional<Paragraph> paragraph_{};
  bool clipsContent_ = false;
};

}  // namespace toolkit

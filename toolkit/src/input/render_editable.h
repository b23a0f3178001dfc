// The render box of an editing surface: one paragraph with selection, composing underline and
// caret, scrolled so that the caret stays in view. Private to the input layer.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "toolkit/input/text_editing.h"
#include "toolkit/painting/paragraph.h"
#include "toolkit/widgets/framework/render_object_widget.h"
#include "toolkit/widgets/rendering/box.h"

namespace toolkit::input_detail {

struct EditableConfig {
  std::string text{};  // as shown (bullets when obscured); indices below refer to it
  TextStyle style{};
  TextAlign align = TextAlign::start;
  int minLines = 1;
  int maxLines = 1;  // 0: no limit; 1: one unwrapped line
  TextSelection selection{};
  TextRange composing{};
  bool focused = false;  // selection and caret are drawn only while focused
  bool caretOn = false;  // blink phase
  Color cursorColor = colors::black;
  Color selectionColor = colors::black;
  double cursorWidth = 2;
  bool operator==(const EditableConfig&) const = default;
};

class RenderEditable;

// Lets the editing state reach its render box; cleared when the box goes away.
struct EditableHandle {
  RenderEditable* box = nullptr;
};

class RenderEditable final : public RenderBox {
 public:
  explicit RenderEditable(std::shared_ptr<EditableHandle> handle);
  ~RenderEditable() override;

  void setConfig(EditableConfig config);
  const EditableConfig& config() const { return config_; }

  // Text index under a point in this box's coordinates.
  size_t indexAt(Offset local) const;
  // The index `lines` visual lines above (negative) or below the caret at `index`, keeping the
  // horizontal position; nullopt when there is no such line.
  std::optional<size_t> verticalMove(size_t index, int lines) const;
  // The visual (wrapped) line holding `index`, without its line break.
  TextRange visualLine(size_t index) const;
  // The caret rectangle in this box's coordinates (after scrolling).
  Rect caretRect(size_t index) const;
  double lineHeight() const;

  void paint(PaintingContext& context, Offset offset) override;

 protected:
  void performLayout() override;
  bool hitTestSelf(Offset) override { return true; }
  double computeMinIntrinsicWidth(double h) const override;
  double computeMaxIntrinsicWidth(double h) const override;
  double computeMinIntrinsicHeight(double w) const override;
  double computeMaxIntrinsicHeight(double w) const override;

 private:
  bool singleLine() const { return config_.maxLines == 1; }
  Paragraph& paragraph() const;
  double heightFor(double contentHeight) const;
  void keepCaretVisible();

  std::shared_ptr<EditableHandle> handle_;
  EditableConfig config_{};
  mutable std::optional<Paragraph> paragraph_{};
  Offset scroll_{};  // how far the content is moved up / left
};

// The leaf widget that owns a RenderEditable.
class EditableSurface final : public LeafRenderObjectWidget {
 public:
  EditableSurface(EditableConfig config, std::shared_ptr<EditableHandle> handle)
      : config_(std::move(config)), handle_(std::move(handle)) {}
  std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;
  void updateRenderObject(BuildContext& context, RenderObject& ro) const override;

 private:
  EditableConfig config_;
  std::shared_ptr<EditableHandle> handle_;
};

}  // namespace toolkit::input_detail

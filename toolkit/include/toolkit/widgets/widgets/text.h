// Text widgets: Text (with inherited default style), RichText, DefaultTextStyle.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "toolkit/painting/text_style.h"
#include "toolkit/widgets/framework/inherited.h"
#include "toolkit/widgets/framework/render_object_widget.h"
#include "toolkit/widgets/rendering/paragraph.h"

namespace toolkit {

// A style that changes only the fields it sets; everything else comes from the surrounding
// DefaultTextStyle (or the span's parent style).
struct TextStyleOverride {
  std::optional<std::vector<std::string>> families{};
  std::optional<double> fontSize{};
  std::optional<FontWeight> weight{};
  std::optional<bool> italic{};
  std::optional<Color> color{};
  std::optional<bool> underline{};
  std::optional<bool> lineThrough{};
  std::optional<Color> decorationColor{};
  std::optional<double> letterSpacing{};
  std::optional<double> height{};

  TextStyle applyTo(TextStyle base) const;
  // Every field set from a full style.
  static TextStyleOverride from(const TextStyle& s);
  bool operator==(const TextStyleOverride&) const = default;
};

// The style, alignment and wrapping that Text widgets below use unless they say otherwise.
class DefaultTextStyle final : public InheritedWidget {
 public:
  struct Props {
    KeyPtr key{};
    TextStyle style{};
    TextAlign textAlign = TextAlign::start;
    bool softWrap = true;
    TextOverflow overflow = TextOverflow::clip;
    int maxLines = 0;  // 0: unlimited
    WidgetPtr child{};
  };
  explicit DefaultTextStyle(Props p) : InheritedWidget(p.key, p.child), props(std::move(p)) {}
  const Props props;
  bool updateShouldNotify(const InheritedWidget& old) const override;
  // The nearest one (with a dependency), or the toolkit default (14 px, black) when none.
  static const Props& of(BuildContext& context);
};

struct TextSpan {
  std::string text{};
  TextStyleOverride style{};
};

class Text final : public StatelessWidget {
 public:
  struct Props {
    KeyPtr key{};
    std::string data{};
    TextStyleOverride style{};
    std::vector<TextSpan> spans{};  // when set, shown after data, each over the text's style
    std::optional<TextAlign> textAlign{};
    std::optional<bool> softWrap{};
    std::optional<TextOverflow> overflow{};
    std::optional<int> maxLines{};
  };
  explicit Text(Props p) : StatelessWidget(p.key), props(std::move(p)) {}
  const Props props;
  WidgetPtr build(BuildContext& context) const override;
  // data followed by the spans' texts.
  std::string plainText() const;
};

// Text with fully specified runs; no inherited style.
class RichText final : public LeafRenderObjectWidget {
 public:
  struct Props {
    KeyPtr key{};
    std::vector<TextRun> runs{};
    TextAlign textAlign = TextAlign::start;
    bool softWrap = true;
    TextOverflow overflow = TextOverflow::clip;
    int maxLines = 0;
  };
  explicit RichText(Props p) : LeafRenderObjectWidget(p.key), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;
  void updateRenderObject(BuildContext& context, RenderObject& ro) const override;
};

}  // namespace toolkit

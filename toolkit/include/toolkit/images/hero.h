// Marks a widget as the same picture across screens by a tag (a thumbnail and its full-screen
// view share the image's link). Shows its child unchanged; screens are not animated between.
#pragma once

#include <string>

#include "toolkit/widgets/framework/element.h"

namespace toolkit {

class Hero final : public StatelessWidget {
 public:
  struct Props {
    KeyPtr key{};
    std::string tag{};
    WidgetPtr child{};
  };
  explicit Hero(Props p) : StatelessWidget(p.key), props(std::move(p)) {}
  const Props props;
  WidgetPtr build(BuildContext&) const override { return props.child; }
};

}  // namespace toolkit

// Window facts for the subtree: size, pixel ratio, system insets, brightness.
#pragma once

#include "toolkit/widgets/framework/inherited.h"
#include "toolkit/widgets/rendering/edge_insets.h"

namespace toolkit {

enum class Brightness { light, dark };

struct MediaQueryData {
  Size size{};                  // logical pixels
  double devicePixelRatio = 1;  // device pixels per logical pixel
  EdgeInsets padding{};         // parts of the window covered by system UI
  EdgeInsets viewInsets{};      // parts covered by e.g. an on-screen keyboard
  Brightness platformBrightness = Brightness::light;
  double textScaleFactor = 1;

  bool operator==(const MediaQueryData&) const = default;
};

class MediaQuery final : public InheritedWidget {
 public:
  struct Props {
    KeyPtr key{};
    MediaQueryData data{};
    WidgetPtr child{};
  };
  explicit MediaQuery(Props p)
      : InheritedWidget(p.key, std::move(p.child)), data(std::move(p.data)) {}
  const MediaQueryData data;

  bool updateShouldNotify(const InheritedWidget& old) const override {
    return static_cast<const MediaQuery&>(old).data != data;
  }
  // The nearest data, registering a dependency; a default (empty) value when there is none.
  static const MediaQueryData& of(BuildContext& context);
  static const MediaQueryData* maybeOf(BuildContext& context);
};

}  // namespace toolkit

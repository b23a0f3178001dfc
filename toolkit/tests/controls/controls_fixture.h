// Shared set-up for the controls tests: an app around the widgets under test, finders for
// icons, and where rendered pictures go.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "toolkit/controls/controls.h"
#include "toolkit/testing/column_app.h"
#include "toolkit/testing/widget_tester.h"
#include "toolkit/widgets/widgets/basic.h"
#include "toolkit/widgets/widgets/text.h"

namespace toolkit::controls_test {

// Controls keep their own width in the column.
using ControlsApp = ColumnApp;

// Holds a value the way an app's state would, and rebuilds its child when the child sets it.
template <class T>
class ValueHost final : public StatefulWidget {
 public:
  using Builder = std::function<WidgetPtr(const T& value, std::function<void(T)> set)>;
  ValueHost(T initial, Builder builder)
      : StatefulWidget(nullptr), initial(std::move(initial)), builder(std::move(builder)) {}
  const T initial;
  const Builder builder;

  class HostState final : public State<ValueHost> {
   public:
    void initState() override { value = this->widget().initial; }
    WidgetPtr build(BuildContext&) override {
      return this->widget().builder(value,
                                    [this](T v) { this->setState([&] { value = std::move(v); }); });
    }
    T value{};
  };
  std::unique_ptr<StateBase> createState() const override { return std::make_unique<HostState>(); }
};

// Icon widgets showing `icon`.
inline Finder findIcon(IconData icon) {
  return find::byWidgetPredicate("icon " + std::to_string(uint32_t(icon.codepoint)),
                                 [icon](const Widget& w) {
                                   const auto* i = dynamic_cast<const Icon*>(&w);
                                   return i && i->props.icon == icon;
                                 });
}

// The colour of the last frame at a window point (device pixel ratio 1), as 0xAARRGGBB.
inline uint32_t pixelAt(const WidgetTester& tester, Offset p) {
  const Bitmap& frame = tester.frame();
  const auto* row = frame.data() + size_t(p.dy) * size_t(frame.stride());
  return reinterpret_cast<const uint32_t*>(row)[size_t(p.dx)];
}

inline std::string outPath(const std::string& name) {
  std::filesystem::create_directories(ORVELLA_CONTROLS_OUT_DIR);
  return std::string(ORVELLA_CONTROLS_OUT_DIR) + "/" + name;
}

}  // namespace toolkit::controls_test

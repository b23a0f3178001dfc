// Two-state controls: Switch, Checkbox, Radio and RadioListTile. Each shows the value it is
// given and reports the user's change through onChanged; without onChanged it is disabled
// (drawn faded, not focusable, taps ignored). Clicks, Enter and Space toggle; the thumb or mark
// moves over 150 ms on the loop's clock. Main thread only.
#pragma once

#include <functional>
#include <optional>

#include "toolkit/input/focus.h"
#include "toolkit/painting/color.h"
#include "toolkit/widgets/framework/state.h"

namespace toolkit {

class Switch final : public StatelessWidget {
 public:
  struct Props {
    KeyPtr key{};
    bool value = false;
    std::function<void(bool)> onChanged{};
    std::optional<Color> activeColor{};       // track when on; unset: primary
    std::optional<Color> activeThumbColor{};  // unset: on-primary
    std::optional<Color> inactiveTrackColor{};
    std::optional<Color> inactiveThumbColor{};
    FocusNodePtr focusNode{};
    bool autofocus = false;
  };
  explicit Switch(Props p) : StatelessWidget(p.key), props(std::move(p)) {}
  const Props props;
  WidgetPtr build(BuildContext& context) const override;
};

// An 18-pixel box with a check mark, in a 40-pixel press area (smaller when the parent says).
class Checkbox final : public StatelessWidget {
 public:
  struct Props {
    KeyPtr key{};
    bool value = false;
    std::function<void(bool)> onChanged{};
    std::optional<Color> activeColor{};  // fill when checked; unset: primary
    std::optional<Color> checkColor{};   // unset: on-primary
    std::optional<Color> borderColor{};  // when unchecked; unset: on-surface at 60 %
    FocusNodePtr focusNode{};
    bool autofocus = false;
  };
  explicit Checkbox(Props p) : StatelessWidget(p.key), props(std::move(p)) {}
  const Props props;
  WidgetPtr build(BuildContext& context) const override;
};

// The drawing and behaviour of a radio button, whatever its value type.
struct RadioLook {
  bool selected = false;
  std::function<void()> onSelect{};  // unset: disabled
  std::optional<Color> activeColor{};
  FocusNodePtr focusNode{};
  bool autofocus = false;
};
WidgetPtr buildRadio(RadioLook look);

// Selected when value equals groupValue; a press on an unselected radio reports its value.
template <class T>
class Radio final : public StatelessWidget {
 public:
  struct Props {
    KeyPtr key{};
    T value{};
    std::optional<T> groupValue{};
    std::function<void(const T&)> onChanged{};
    std::optional<Color> activeColor{};
    FocusNodePtr focusNode{};
    bool autofocus = false;
  };
  explicit Radio(Props p) : StatelessWidget(p.key), props(std::move(p)) {}
  const Props props;
  WidgetPtr build(BuildContext&) const override {
    RadioLook look{.selected = props.groupValue && *props.groupValue == props.value,
                   .activeColor = props.activeColor,
                   .focusNode = props.focusNode,
                   .autofocus = props.autofocus};
    if (props.onChanged) {
      look.onSelect = [cb = props.onChanged, v = props.value] { cb(v); };
    }
    return buildRadio(std::move(look));
  }
};

// The row of a radio list: the radio, then the title (and subtitle); the whole row selects.
struct RadioTileLook {
  RadioLook radio{};
  WidgetPtr title{};
  WidgetPtr subtitle{};
  bool dense = false;
  std::optional<Color> tileColor{};
};
WidgetPtr buildRadioTile(RadioTileLook look);

template <class T>
class RadioListTile final : public StatelessWidget {
 public:
  struct Props {
    KeyPtr key{};
    T value{};
    std::optional<T> groupValue{};
    std::function<void(const T&)> onChanged{};
    WidgetPtr title{};
    WidgetPtr subtitle{};
    std::optional<Color> activeColor{};
    std::optional<Color> tileColor{};
    bool dense = false;
    FocusNodePtr focusNode{};
    bool autofocus = false;
  };
  explicit RadioListTile(Props p) : StatelessWidget(p.key), props(std::move(p)) {}
  const Props props;
  WidgetPtr build(BuildContext&) const override {
    RadioTileLook look{.radio = {.selected = props.groupValue && *props.groupValue == props.value,
                                 .activeColor = props.activeColor,
                                 .focusNode = props.focusNode,
                                 .autofocus = props.autofocus},
                       .title = props.title,
                       .subtitle = props.subtitle,
                       .dense = props.dense,
                       .tileColor = props.tileColor};
    if (props.onChanged) {
      look.radio.onSelect = [cb = props.onChanged, v = props.value] { cb(v); };
    }
    return buildRadioTile(std::move(look));
  }
};

}  // namespace toolkit

/*
 * Builds a form-aware dropdown field whose value is an index into its item list. DropdownField
 * only carries the look, and DropdownFieldState holds the selection, the validation error, the
 * interaction flag and the focus flag. At start the state registers with an ancestor FormState,
 * follows its focus node so the decoration can show focus, and builds an InputDecorator row inside
 * an InkWell. A tap opens a popup menu anchored over the field. The chosen index is stored, passed
 * to onChanged, and then reported to the form when one is attached.
 */
#include "toolkit/controls/dropdown.h"

#include "toolkit/controls/icons.h"
#include "toolkit/controls/ink_well.h"
#include "toolkit/shell/theme.h"
#include "toolkit/widgets/rendering/box.h"
#include "toolkit/widgets/widgets/basic.h"
#include "toolkit/widgets/widgets/flex.h"
#include "toolkit/widgets/widgets/text.h"

namespace toolkit {

namespace {

// Immutable widget half: all configuration lives in `look`, which the state reads afresh on each
// build.
class DropdownField final : public StatefulWidget {
 public:
  DropdownField(KeyPtr key, DropdownLook look)
      : StatefulWidget(std::move(key)), look(std::move(look)) {}
  const DropdownLook look;
  std::unique_ptr<StateBase> createState() const override;
};

class DropdownFieldState final : public State<DropdownField>, public FormFieldStateBase {
 public:
  void initState() override {
    // Seeds the selected index from the look; later look values replace it only when they change
    // (see didUpdateWidget).
    value_ = widget().look.value;
    // A focus node is created only when the look supplies none; node() prefers the look's node
    // over this one.
    if (!widget().look.focusNode) ownNode_ = makeFocusNode({.debugLabel = "dropdown"});
    listenTo(node());
    if (FormState* form = context().findAncestorStateOfType<FormState>()) {
      form->registerField(*this);
    }
  }
  void didUpdateWidget(const DropdownField& old) override {
    if (old.look.focusNode != widget().look.focusNode) {
      if (!widget().look.focusNode && !ownNode_)
        ownNode_ = makeFocusNode({.debugLabel = "dropdown"});
      listenTo(node());
    }
    if (old.look.value != widget().look.value) value_ = widget().look.value;
    // Drops an index the current items can no longer hold, so the field shows the hint instead.
    // For example, a value of 4 is dropped when the items shrink from five to three.
    if (value_ && size_t(*value_) >= widget().look.items.size()) value_.reset();
  }
  void dispose() override {
    // Passing null removes the listener from the node last listened to and stops listening.
    listenTo(nullptr);
    if (form_) form_->unregisterField(*this);
  }

  bool validate() override {
    // Runs the validator inside setState so the error text is rebuilt; the result is true when
    // there is no error message.
    setState([&] { error_ = runValidator(); });
    return !error_;
  }
  void save() override {
    if (auto cb = widget().look.onSaved) cb(value_);
  }
  void reset() override {
    setState([&] {
      // Restores the look's value, clears the error and lowers the interaction flag, so
      // onUserInteraction autovalidation stays quiet until the next pick.
      value_ = widget().look.value;
      error_.reset();
      interacted_ = false;
    });
  }

  WidgetPtr build(BuildContext& context) override {
    // Makes the field rebuild whenever the enclosing FormScope changes.
    context.dependOnInherited<FormScope>();
    const DropdownLook& look = widget().look;
    const ThemeData& theme = Theme::of(context);
    const bool on = enabled();
    // Assigned directly, without setState, because build is already producing the frame that shows
    // it.
    if (autovalidating()) error_ = runValidator();

    TextStyle text = theme.textTheme.bodyLarge;
    text.color = theme.colorScheme.onSurface.withOpacity(on ? 1.0 : 0.38);
    TextStyle hint = text;
    hint.color = theme.hintColor;

    WidgetPtr shown;
    if (value_) {
      shown = look.items[size_t(*value_)].child;
    } else {
      // The disabled hint replaces the normal hint only while the field is disabled and a disabled
      // hint is given.
      WidgetPtr h = !on && look.disabledHint ? look.disabledHint : look.hint;
      // A label sitting inside the empty field takes the hint's place until focused.
      const bool labelInside = look.decoration.labelText && !focused_;
      if (h && !labelInside) shown = make<DefaultTextStyle>({.style = hint, .child = h});
    }
    InputDecoration decoration = look.decoration;
    if (error_) decoration.errorText = *error_;
    const Color iconColor = theme.colorScheme.onSurface.withOpacity(on ? 0.7 : 0.38);
    WidgetPtr row = make<Row>(
        {.children = {
             make<Expanded>(
                 {.child = make<DefaultTextStyle>({.style = text,
                                                   .softWrap = false,
                                                   .overflow = TextOverflow::ellipsis,
                                                   .maxLines = 1,
                                                   .child = shown ? shown : SizedBox::shrink()})}),
             make<IconTheme>(
                 {.data = {.color = iconColor},
                  .child = look.icon ? look.icon : make<Icon>({.icon = Icons::arrowDropDown})})}});
    // isEmpty holds when no item is selected and no hint is shown, which lets the decorator keep a
    // label inside the field.
    WidgetPtr field = make<InputDecorator>({.decoration = std::move(decoration),
                                            .isFocused = focused_,
                                            .isEmpty = !value_ && !shown,
                                            .enabled = on,
                                            .child = row});
    // A disabled field gets no tap handler, which makes the InkWell inactive. With a transparent
    // overlay base, the InkWell adds no hover or focus tint.
    return make<InkWell>({.onTap = on ? std::function<void()>([this] { open(); }) : nullptr,
                          .overlayColor = colors::transparent,
                          .focusNode = node(),
                          .autofocus = look.autofocus,
                          .child = field});
  }

 private:
  // The field is interactive only with an onChanged callback and at least one item; otherwise text
  // and icon are dimmed to 0.38 and taps do nothing.
  bool enabled() const { return bool(widget().look.onChanged) && !widget().look.items.empty(); }
  FocusNodePtr node() const { return widget().look.focusNode ? widget().look.focusNode : ownNode_; }

  std::optional<std::string> runValidator() const {
    return widget().look.validator ? widget().look.validator(value_) : std::nullopt;
  }
  bool autovalidating() const {
    AutovalidateMode mode = widget().look.autovalidateMode;
    // A field mode of disabled defers to the form's mode when form_ is set.
    if (mode == AutovalidateMode::disabled && form_) mode = form_->autovalidateMode();
    // onUserInteraction counts only after a menu pick has set interacted_.
    return mode == AutovalidateMode::always ||
           (mode == AutovalidateMode::onUserInteraction && interacted_);
  }

  // Follows the focus of `n` (the decoration shows a focused border), dropping the old node.
  void listenTo(FocusNodePtr n) {
    // Detaches from the previous node first, so a replaced node no longer drives this state.
    if (listened_) listened_->removeListener(listener_);
    listened_ = std::move(n);
    if (!listened_) return;
    listener_ = listened_->addListener([this] {
      const bool f = listened_->hasFocus();
      // Rebuilds only on a real change and only while mounted, because the node can outlive this
      // state.
      if (mounted() && f != focused_) setState([&] { focused_ = f; });
    });
  }

  void open() {
    // Focus moves to the field first, so its decoration shows as focused while the menu is open.
    node()->requestFocus();
    const RenderBox* box = context().findRenderObject();
    const Rect anchor = box ? box->globalRect() : Rect{};
    // The menu sits over the field's global rect and takes its width. Without a render box the
    // rect is empty and the width is left for the menu to choose.
    showMenuAt(context(), anchor, widget().look.items,
               {.initialIndex = value_,
                .color = widget().look.dropdownColor,
                .width = anchor.width() > 0 ? std::optional<double>(anchor.width()) : std::nullopt})
        .then(whenMounted([this](std::optional<int> chosen) {
          // A dismissed menu delivers no index and leaves the value untouched.
          if (!chosen) return;
          setState([&] {
            value_ = chosen;
            interacted_ = true;
          });
          if (auto cb = widget().look.onChanged) cb(chosen);
          // Mounting is checked again because onChanged may have removed this field.
          if (mounted() && form_) form_->fieldDidChange();
        }));
  }

  FocusNodePtr ownNode_;
  FocusNodePtr listened_;
  int listener_ = 0;
  // Index into look.items; empty when nothing is selected.
  std::optional<int> value_;
  std::optional<std::string> error_;
  bool interacted_ = false;
  bool focused_ = false;
};

std::unique_ptr<StateBase> DropdownField::createState() const {
  return std::make_unique<DropdownFieldState>();
}

}  // namespace

WidgetPtr buildDropdownFormField(KeyPtr key, DropdownLook look) {
  return std::make_shared<const DropdownField>(std::move(key), std::move(look));
}

}  // namespace toolkit

/*
 * Shows a bottom sheet with one scroll wheel per date part, in the order a format string gives,
 * plus cancel and confirm buttons. showWheelDatePicker first builds DatePickerSheet, whose
 * constructor checks the format and date bounds by letting them throw, and only then opens the
 * sheet. The sheet state parses the format into columns and keeps a DateWheels that holds the
 * current date. Each wheel turn goes through DateWheels::set, and every rebuild refills each wheel
 * from the ranges DateWheels reports at that moment. Confirm pops the route with the date, cancel
 * pops it with an empty result, and the opener's callbacks react to whichever arrives.
 */
#include "packages/pickers/date_picker.h"

#include <memory>

#include "toolkit/controls/buttons.h"
#include "toolkit/shell/theme.h"
#include "toolkit/widgets/widgets/basic.h"
#include "toolkit/widgets/widgets/container.h"
#include "toolkit/widgets/widgets/flex.h"
#include "wheel.h"

namespace packages::pickers {

using namespace toolkit;
using Part = DateColumn::Part;

namespace {

class DatePickerSheetState final : public State<DatePickerSheet> {
 public:
  // These calls repeat the constructor's checks on the same props, so they have already succeeded
  // once when the sheet state is created.
  void initState() override {
    const auto& o = widget().props.options;
    columns_ = parseDateFormat(o.format);
    wheels_ = std::make_unique<DateWheels>(o.minDate, o.maxDate, o.currentDate);
  }

  WidgetPtr build(BuildContext& context) override {
    const ThemeData& theme = Theme::of(context);
    const auto& bar = widget().props.options.titleBar;
    TextStyleOverride cancelStyle = bar.cancelStyle;
    // Title-bar style fields left unset fall back to the theme: muted onSurface for cancel,
    // primary for confirm, and size 16 for both.
    if (!cancelStyle.color) cancelStyle.color = theme.colorScheme.onSurface.withOpacity(0.6);
    if (!cancelStyle.fontSize) cancelStyle.fontSize = 16;
    TextStyleOverride confirmStyle = bar.confirmStyle;
    if (!confirmStyle.color) confirmStyle.color = theme.colorScheme.primary;
    if (!confirmStyle.fontSize) confirmStyle.fontSize = 16;

    WidgetList wheels;
    for (const DateColumn& column : columns_) {
      std::vector<std::string> items;
      // Ranges depend on the current date. For example, with minDate 2020-05-10 and the date in
      // May 2020, the day wheel runs 10..31, so items are rebuilt on every build.
      const int first = wheels_->first(column.part);
      for (int v = first; v <= wheels_->last(column.part); ++v) {
        items.push_back(columnText(column, v));
      }
      // A "MMMM" month column gets flex 3 and every other column flex 2. Wheel indices are offsets
      // from first, so day 15 with first 10 sits at index 5, and onSelected adds first back before
      // calling turn.
      wheels.push_back(make<Expanded>({
          // Full month names need more room than numbers.
          .flex = column.part == Part::month && column.pattern.size() == 4 ? 3 : 2,
          .child = make<detail::Wheel>({
              .items = std::move(items),
              .selected = wheels_->value(column.part) - first,
              .onSelected = [this, part = column.part,
                             first](int index) { turn(part, first + index); },
              .style = {.fontSize = 18},
          }),
      }));
    }

    return make<Container>({
        .color = theme.cardColor,
        .child = make<Column>({
            .mainAxisSize = MainAxisSize::min,
            .crossAxisAlignment = CrossAxisAlignment::stretch,
            .children =
                {
                    make<Container>({
                        .decoration = BoxDecoration{.border = Border{
                                                        .bottom = {theme.dividerColor, 1}}},
                        .height = 48,
                        .child = make<Row>({
                            .mainAxisAlignment = MainAxisAlignment::spaceBetween,
                            .children =
                                {
                                    make<TextButton>({
                                        .onPressed = [this] { cancel(); },
                                        .child = make<Text>(
                                            {.data = bar.cancelText, .style = cancelStyle}),
                                    }),
                                    make<TextButton>({
                                        .onPressed = [this] { confirm(); },
                                        .child = make<Text>(
                                            {.data = bar.confirmText, .style = confirmStyle}),
                                    }),
                                },
                        }),
                    }),
                    make<Padding>({.padding = EdgeInsets::symmetric(12, 8),
                                   .child = make<Row>({.children = std::move(wheels)})}),
                },
        }),
    });
  }

 private:
  // changed is read after setState has run the closure. So onChanged sees the updated date, and
  // fires only when set really moved it, not when clamping left it unchanged.
  void turn(Part part, int value) {
    bool changed = false;
    setState([&] { changed = wheels_->set(part, value); });
    const auto& cb = widget().props.options.callbacks;
    if (changed && cb.onChanged) cb.onChanged(wheels_->date());
  }

  // onConfirm runs before the route closes, with the same date that close passes on.
  void confirm() {
    const Date date = wheels_->date();
    if (const auto& cb = widget().props.options.callbacks.onConfirm) cb(date);
    close(date);
  }

  // An empty std::any carries no Date, so the opener's result has no value.
  void cancel() { close(std::any{}); }

  // After disposal there is no context to find a route from, so closing is skipped. Without a
  // route or navigator, nothing closes.
  void close(std::any result) {
    if (!mounted()) return;
    if (Route* route = routeOf(context()); route && route->navigator()) {
      route->navigator()->removeRoute(*route, std::move(result));
    }
  }

  std::vector<DateColumn> columns_;
  // Built in initState from props, since the bounds are only known once widget() is available.
  std::unique_ptr<DateWheels> wheels_;
};

}  // namespace

DatePickerSheet::DatePickerSheet(Props p) : StatefulWidget(p.key), props(std::move(p)) {
  // Both results are thrown away. These two lines exist only to throw on a bad format or bound
  // while the widget is being made.
  parseDateFormat(props.options.format);
  DateWheels check(props.options.minDate, props.options.maxDate, props.options.currentDate);
}

std::unique_ptr<StateBase> DatePickerSheet::createState() const {
  return std::make_unique<DatePickerSheetState>();
}

PushedRoute<Date> showWheelDatePicker(BuildContext& context, DatePickerOptions options) {
  auto sheet = make<DatePickerSheet>({.options = options});  // throws before anything opens
  // The callbacks are copied into the continuation, so it does not depend on options after this
  // function returns.
  const DatePickerCallbacks callbacks = options.callbacks;
  auto pushed = showModalBottomSheet<Date>(
      context, {.builder = [sheet](BuildContext&) -> WidgetPtr { return sheet; },
                .backgroundColor = colors::transparent});
  // Whatever closed the sheet, the opener hears of it once: cancel unless confirmed, then close.
  pushed.result.then([callbacks](const std::optional<Date>& date) {
    if (!date && callbacks.onCancel) callbacks.onCancel();
    // onClose fires after onCancel, whether or not a date came back.
    if (callbacks.onClose) callbacks.onClose();
  });
  return pushed;
}

}  // namespace packages::pickers

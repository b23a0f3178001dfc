// The wheel date picker: a modal bottom sheet with a title bar (cancel and confirm) over one
// wheel per field of a display format (year, month with English names, day), kept between a
// minimum and a maximum date. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "packages/pickers/date_wheels.h"
#include "toolkit/shell/dialogs.h"
#include "toolkit/widgets/widgets/text.h"

namespace packages::pickers {

struct DatePickerTitleBar {
  std::string cancelText = "Cancel";
  toolkit::TextStyleOverride cancelStyle{};  // unset colour: the on-surface colour at 60 %
  std::string confirmText = "Done";
  toolkit::TextStyleOverride confirmStyle{};  // unset colour: the primary colour
};

// What the picker tells its opener. Each may be unset.
struct DatePickerCallbacks {
  std::function<void(Date)> onChanged{};  // every time a wheel moves the date shown
  std::function<void(Date)> onConfirm{};  // the confirm button, with the date shown
  // Closed without confirming: the cancel button, a tap outside the sheet or the back request.
  std::function<void()> onCancel{};
  std::function<void()> onClose{};  // the sheet left the screen, however it closed (last call)
};

struct DatePickerOptions {
  Date minDate{std::chrono::year{1900} / 1 / 1};
  Date maxDate{std::chrono::year{2100} / 12 / 31};
  Date currentDate{std::chrono::year{2000} / 1 / 1};  // clamped into [minDate, maxDate]
  std::string format = "yyyy-MM-dd";                  // see parseDateFormat
  DatePickerTitleBar titleBar{};
  DatePickerCallbacks callbacks{};
};

// The sheet's content; showWheelDatePicker puts it on a bottom sheet. It closes its own route,
// with the date as the route's result on confirm.
class DatePickerSheet final : public toolkit::StatefulWidget {
 public:
  struct Props {
    toolkit::KeyPtr key{};
    DatePickerOptions options{};
  };
  // Throws toolkit::Error(format) for a bad format and (argument) for bad bounds, at once
  // rather than while building.
  explicit DatePickerSheet(Props p);
  const Props props;
  std::unique_ptr<toolkit::StateBase> createState() const override;
};

// Opens the picker on the navigator of `context`; the result is the confirmed date, empty when
// the picker closed otherwise. Throws as DatePickerSheet for bad options, before opening.
toolkit::PushedRoute<Date> showWheelDatePicker(toolkit::BuildContext& context,
                                               DatePickerOptions options);

}  // namespace packages::pickers

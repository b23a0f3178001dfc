/*
 * Shows a tappable dial-code label that, on tap, opens a dialog listing countries from a
 * CountryTable, filtered by a search box. CountryCodePickerState picks its table once in
 * initState, keeps the selected country, and opens CountrySelectDialog with that table and the
 * caller's texts. The dialog keeps the query in its own state and runs table->search again on
 * every rebuild. When a row is tapped, the dialog pops its route with that country's code as a
 * string. The picker looks that code up in the same table before it updates the selection and
 * calls onChanged.
 */
#include "packages/pickers/country_code_picker.h"

#include <algorithm>

#include "toolkit/controls/icons.h"
#include "toolkit/controls/list_tile.h"
#include "toolkit/foundation/debug_log.h"
#include "toolkit/input/text_field.h"
#include "toolkit/scrolling/scroll_view.h"
#include "toolkit/shell/dialogs.h"
#include "toolkit/shell/theme.h"
#include "toolkit/widgets/gestures/detector.h"
#include "toolkit/widgets/widgets/basic.h"
#include "toolkit/widgets/widgets/flex.h"
#include "toolkit/widgets/widgets/media_query.h"

namespace packages::pickers {

using namespace toolkit;

namespace {

class CountryLocalizationsDelegate final : public LocalizationsDelegate<CountryLocalizations> {
 public:
  // Every locale is accepted, so CountryLocalizations can be loaded under this delegate for any
  // app locale.
  bool isSupported(const Locale&) const override { return true; }
  Future<std::shared_ptr<const CountryLocalizations>> load(const Locale& locale) const override {
    // The future is already complete when returned. It holds localizations built from the locale's
    // language code alone, so any region part of the locale is not used.
    return Future<std::shared_ptr<const CountryLocalizations>>::value(
        std::make_shared<const CountryLocalizations>(locale.languageCode));
  }
};

// Returns a reference to the name. With no CountryLocalizations in this context, it falls back to
// the English name stored on the country, so the list still has text.
const std::string& nameIn(BuildContext& context, const Country& c) {
  if (const CountryLocalizations* l = CountryLocalizations::of(context)) return l->countryName(c);
  return c.nameEn;
}

// Holds only the search text. The table, texts and showFlag are read from the widget props on each
// build.
class CountrySelectDialogState final : public State<CountrySelectDialog> {
 public:
  WidgetPtr build(BuildContext& context) override {
    const auto& p = widget().props;
    const ThemeData& theme = Theme::of(context);
    // The search runs inside build, so every keystroke that changes query_ searches the table
    // again.
    const auto found = p.table->search(query_);
    const MediaQueryData* media = MediaQuery::maybeOf(context);
    // The dialog height is the screen height minus 160, kept within 200..520. For example, an
    // 800-high screen gives 640, clamped to 520, and a 300-high screen gives 140, raised to 200.
    // Without MediaQuery, 700 is assumed, which gives 540, clamped to 520.
    const double height = std::clamp((media ? media->size.height : 700) - 160, 200.0, 520.0);

    WidgetPtr list;
    // An empty result shows the caller's emptySearchText in place of the list.
    if (found.empty()) {
      list = make<Padding>(
          {.padding = EdgeInsets::all(24),
           .child = make<Text>({.data = p.emptySearchText,
                                .style = {.color = theme.colorScheme.onSurface.withOpacity(0.6)},
                                .textAlign = TextAlign::center})});
    } else {
      // Every row is exactly 52 pixels high.
      list = make<ListView>({
          .itemExtent = 52,
          .itemCount = static_cast<int>(found.size()),
          .itemBuilder = [this, found, showFlag = p.showFlag](BuildContext& ctx,
                                                              int i) -> WidgetPtr {
            // The builder captures the result vector by value, so indices 0..itemCount-1 always
            // refer to this build's search result.
            const Country* c = found[static_cast<std::size_t>(i)];
            // The leading flag is built only when showFlag is set. Each row's tap captures only
            // its country code, which is all choose needs.
            return make<ListTile>({
                .leading =
                    showFlag ? make<Text>({.data = c->flag, .style = {.fontSize = 24}}) : nullptr,
                .title = make<Text>(
                    {.data = nameIn(ctx, *c), .overflow = TextOverflow::ellipsis, .maxLines = 1}),
                .trailing = make<Text>({.data = c->dialCode}),
                .onTap = [this, code = c->code] { choose(code); },
            });
          },
      });
    }

    return make<Dialog>(
        {
            .borderRadius = BorderRadius::circular(12),
            .child =
                make<SizedBox>(
                    {
                        .width = 380,
                        .height = height,
                        .child =
                            make<Column>(
                                {
                                    .crossAxisAlignment = CrossAxisAlignment::stretch,
                                    .children =
                                        {
                                            make<
                                                Padding>({.padding =
                                                              EdgeInsets::fromLTRB(20, 20, 20, 8),
                                                          .child = make<Text>({.data = p.headerText,
                                                                               .style = {.fontSize =
                                                                                             20,
                                                                                         .weight = FontWeight::bold}})}),
                                            make<Padding>(
                                                {
                                                    .padding = EdgeInsets::symmetric(16, 4),
                                                    .child =
                                                        make<TextField>(
                                                            {
                                                                .decoration =
                                                                    InputDecoration{
                                                                        .hintText = p.searchHint,
                                                                        .prefixIcon =
                                                                            make<Icon>(
                                                                                {.icon = Icons::search}),
                                                                        .border =
                                                                            InputBorderStyle{
                                                                                .kind = InputBorderStyle::
                                                                                    Kind::outline,
                                                                                .radius = 8},
                                                                        .isDense = true,
                                                                    },
                                                                .autofocus = true,
                                                                .onChanged =
                                                                    [this](
                                                                        const std::string& text) {
                                                                      // The rebuild that setState causes runs the search
                                                                      // at the top of build with the new text.
                                                                      setState(
                                                                          [&] { query_ = text; });
                                                                    },
                                                            }),
                                                }),
                                            make<Expanded>({.child = list}),
                                        },
                                }),
                    }),
        });
  }

 private:
  // Pops this dialog's route with the code, which becomes the string result that open() receives.
  // With no route or navigator, the tap does nothing and the dialog stays open.
  void choose(const std::string& code) {
    if (Route* route = routeOf(context()); route && route->navigator()) {
      route->navigator()->removeRoute(*route, code);
    }
  }

  // Starts empty, so the first build searches with an empty query.
  std::string query_;
};

class CountryCodePickerState final : public State<CountryCodePicker> {
 public:
  // Runs once. table_ comes from props when given, otherwise from the shared system table, whose
  // lookup may throw.
  void initState() override {
    try {
      table_ = widget().props.table ? widget().props.table : &CountryTable::system();
    } catch (const std::exception& e) {
      // The field stays usable without a prefix choice; the reason goes to the log.
      debugLog(std::string("Country code picker: ") + e.what());
      // Returning here leaves table_ and selected_ null. The label then shows just "+", and open()
      // does nothing.
      return;
    }
    // The starting country is found by its code. An unknown code falls back to the table's first
    // country, and an empty table leaves no selection.
    selected_ = table_->findByCode(widget().props.initialSelection);
    if (!selected_ && !table_->countries().empty()) selected_ = &table_->countries().front();
  }

  WidgetPtr build(BuildContext&) override {
    const auto& p = widget().props;
    // For example, a dial code of "+33" with showFlag set and a non-empty flag gives the flag, a
    // space, then "+33".
    std::string label = selected_ ? selected_->dialCode : "+";
    if (selected_ && p.showFlag && !selected_->flag.empty()) label = selected_->flag + " " + label;
    // Opaque hit testing lets taps on the padding around the text open the dialog too.
    return make<GestureDetector>({
        .onTap = [this] { open(); },
        .behavior = HitTestBehavior::opaque,
        .child = make<Padding>({
            .padding = EdgeInsets::symmetric(8, 6),
            .child = make<Row>({
                .mainAxisSize = MainAxisSize::min,
                .spacing = 2,
                .children = {make<Text>({.data = label, .style = p.textStyle}),
                             make<Icon>({.icon = Icons::arrowDropDown, .size = 20})},
            }),
        }),
    });
  }

 private:
  void open() {
    if (!table_) return;
    const auto& p = widget().props;
    // The dialog is given the same table_, so any code it returns can be resolved here.
    auto dialog = make<CountrySelectDialog>({.table = table_,
                                             .headerText = p.headerText,
                                             .searchHint = p.searchHint,
                                             .emptySearchText = p.emptySearchText,
                                             .showFlag = p.showFlag});
    auto pushed = showDialog<std::string>(
        context(), {.builder = [dialog](BuildContext&) -> WidgetPtr { return dialog; }});
    pushed.result.then(whenMounted([this](const std::optional<std::string>& code) {
      // An empty result means the dialog closed without a country being tapped, so nothing
      // changes.
      if (!code) return;
      // The code is looked up again in table_. A code the table does not know is ignored.
      const Country* c = table_->findByCode(*code);
      if (!c) return;
      setState([&] { selected_ = c; });
      // onChanged fires after the state update. It also fires when the same country is picked
      // again, because nothing compares the pick with selected_.
      if (widget().props.onChanged) widget().props.onChanged(*c);
    }));
  }

  // Not owned. It points either at props.table or at the system table, and stays null if the
  // system lookup threw.
  const CountryTable* table_ = nullptr;
  // Null only when no table was found or the table is empty. Otherwise it points at a country
  // inside table_.
  const Country* selected_ = nullptr;
};

}  // namespace

// Returns null when no CountryLocalizations was loaded above this context. nameIn relies on that
// null to fall back to English.
const CountryLocalizations* CountryLocalizations::of(BuildContext& context) {
  return Localizations::of<CountryLocalizations>(context);
}

// Each call makes a new delegate. It holds no data, so any two instances behave the same.
LocalizationsDelegatePtr CountryLocalizations::delegate() {
  return std::make_shared<const CountryLocalizationsDelegate>();
}

std::unique_ptr<StateBase> CountryCodePicker::createState() const {
  return std::make_unique<CountryCodePickerState>();
}

std::unique_ptr<StateBase> CountrySelectDialog::createState() const {
  return std::make_unique<CountrySelectDialogState>();
}

}  // namespace packages::pickers

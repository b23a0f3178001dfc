/*
 * Builds a snack bar from the text and options, filling an unset colour or duration with its
 * default, and hands it to the app-wide messenger key, dropping the returned handle.
 */
#include "dialogs/scaffold_message.h"

#include "app_root.h"
#include "toolkit/shell/snack_bar.h"
#include "toolkit/widgets/widgets/text.h"

namespace app {

using namespace toolkit;

void showScaffoldMessage(std::string text, ScaffoldMessageOptions options) {
  auto bar = make<SnackBar>({
      .content = make<Text>({.data = std::move(text), .style = {.fontSize = 18}}),
      .backgroundColor = options.bgcolor.value_or(kMessageDefaultColor),
      .duration = options.duration.value_or(std::chrono::seconds(5)),
  });
  (void)toolkit::showSnackBar(scaffoldMessengerKey, std::move(bar));
}

}  // namespace app

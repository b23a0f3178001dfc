// What the scroll benchmarks scroll: a list of two-line rows and a grid of cards.
#pragma once

#include "toolkit/widgets/framework/widget.h"

namespace bench {

// 10,000 rows (or `count`): a coloured disc, a bold title and a grey second line.
toolkit::WidgetPtr buildRowList(int count);
// `count` cards in 3 columns at aspect 0.6: a tinted panel with a name and a place at the foot.
toolkit::WidgetPtr buildCardGrid(int count);

}  // namespace bench

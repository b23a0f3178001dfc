/*
 * Returns the child only when showsChild() holds and a child is set; otherwise returns a box that
 * takes no room.
 */
#include "widgets/debug_widget.h"

#include "toolkit/widgets/widgets/basic.h"

namespace app {

using namespace toolkit;

DebugWidget::DebugWidget() : DebugWidget(Props{}) {}

WidgetPtr DebugWidget::build(BuildContext&) const {
  if (showsChild() && props.child) return props.child;
  return make<SizedBox>({.width = 0, .height = 0});
}

}  // namespace app

/*
 * Lays user cells out in a fixed three-column grid, passing the caller's controller, count and
 * builder straight through.
 */
#include "widgets/users_grid.h"

namespace app {

using namespace toolkit;

WidgetPtr UsersGrid::build(BuildContext&) const {
  return make<GridView>({
      .controller = props.controller,
      .crossAxisCount = kColumns,
      .childAspectRatio = kCellAspectRatio,
      .itemCount = props.itemCount,
      .itemBuilder = props.itemBuilder,
  });
}

}  // namespace app

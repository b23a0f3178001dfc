// Everything of the controls layer.
#pragma once

#include "toolkit/controls/buttons.h"
#include "toolkit/controls/card.h"
#include "toolkit/controls/circle_avatar.h"
#include "toolkit/controls/dropdown.h"
#include "toolkit/controls/icons.h"
#include "toolkit/controls/ink_well.h"
#include "toolkit/controls/list_tile.h"
#include "toolkit/controls/popup_menu.h"
#include "toolkit/controls/progress.h"
#include "toolkit/controls/slider.h"
#include "toolkit/controls/toggles.h"

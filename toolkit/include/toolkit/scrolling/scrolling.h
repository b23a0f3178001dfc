// Everything the scrolling layer offers.
#pragma once

#include "toolkit/scrolling/async_builders.h"
#include "toolkit/scrolling/page_view.h"
#include "toolkit/scrolling/refresh_indicator.h"
#include "toolkit/scrolling/scroll_controller.h"
#include "toolkit/scrolling/scroll_view.h"
#include "toolkit/scrolling/scrollable.h"
#include "toolkit/scrolling/scrollbar.h"

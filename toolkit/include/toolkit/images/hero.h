// The shared-element widget lives with the navigator that flies it (toolkit/shell/hero.h).
#pragma once

#include "toolkit/shell/hero.h"

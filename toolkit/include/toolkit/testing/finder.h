// The finders moved to the driving library, which the test driver shares; tests keep including
// them from here.
#pragma once

#include "toolkit/driving/finder.h"

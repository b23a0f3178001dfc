// Everything of the painting layer.
#pragma once

#include "toolkit/painting/bitmap.h"
#include "toolkit/painting/canvas.h"
#include "toolkit/painting/color.h"
#include "toolkit/painting/errors.h"
#include "toolkit/painting/fonts.h"
#include "toolkit/painting/geometry.h"
#include "toolkit/painting/image.h"
#include "toolkit/painting/matrix.h"
#include "toolkit/painting/paint.h"
#include "toolkit/painting/paragraph.h"
#include "toolkit/painting/path.h"
#include "toolkit/painting/shadow.h"
#include "toolkit/painting/text_style.h"

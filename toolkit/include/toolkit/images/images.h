// The images layer in one include.
#pragma once

#include "toolkit/images/asset_bundle.h"
#include "toolkit/images/hero.h"
#include "toolkit/images/image_loader.h"
#include "toolkit/images/image_source.h"
#include "toolkit/images/image_view.h"
#include "toolkit/images/raw_image.h"
#include "toolkit/images/shimmer.h"
#include "toolkit/images/svg_image.h"

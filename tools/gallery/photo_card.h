// A photo card as the people screens show them: a rounded, shadowed surface with a photo (or a
// flat placeholder) on top and a name and a second line under it. One builder for the scenes
// whose pixels and frame times are watched (the golden images and the frame benchmark).
#pragma once

#include <string>

#include "toolkit/painting/image.h"
#include "toolkit/widgets/framework/widget.h"

namespace gallery {

struct PhotoCard {
  double width = 180;
  double height = 200;
  double photoHeight = 120;
  double radius = 12;
  double elevation = 3;
  toolkit::Color surface = toolkit::colors::white;
  toolkit::Color titleColor = toolkit::Color(0xFF202124);
  toolkit::Color subtitleColor = toolkit::Color(0xFF5F6368);
  double titleSize = 16;
  double subtitleSize = 13;
  std::string title{};
  std::string subtitle{};  // one line, ellipsised
  // Null: a flat placeholder of placeholderColor takes the photo's place.
  toolkit::Image photo{};
  toolkit::Color placeholderColor = toolkit::Color(0xFFCFD8DC);
  // Shown over a darkening scrim at the photo's foot; empty: neither.
  std::string badge{};
};

toolkit::WidgetPtr photoCard(const PhotoCard& card);

// A photo stand-in with detail in it (a diagonal gradient with a light disc, 300 x 200), so
// that scaling and clipping show in the pixels; three colourings by seed.
toolkit::Image samplePhoto(int seed);

}  // namespace gallery

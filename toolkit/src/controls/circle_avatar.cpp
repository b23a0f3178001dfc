/*
 * Draws a circular avatar made of a fill colour, an optional cover-fitted image loaded
 * asynchronously, and a centred child in a contrasting colour. Also draws a Badge that overlays a
 * dot or a small label on a child's corner. The avatar state reloads whenever the image source
 * appears, disappears or changes key. A generation counter lets only the newest load set the image
 * or report an error.
 */
#include "toolkit/controls/circle_avatar.h"

#include "paint_box.h"
#include "toolkit/controls/icons.h"
#include "toolkit/shell/theme.h"
#include "toolkit/widgets/widgets/basic.h"
#include "toolkit/widgets/widgets/stack.h"
#include "toolkit/widgets/widgets/text.h"

namespace toolkit {

namespace {

// Colour for text over `background`: white over dark colours, black over light ones.
Color contrastOn(Color background) {
  // A weighted channel sum scaled to 0..1. Pure red gives 0.299, so white text; pure yellow gives
  // 0.886, so black.
  const double luminance =
      (0.299 * background.red() + 0.587 * background.green() + 0.114 * background.blue()) / 255;
  return luminance > 0.6 ? colors::black : colors::white;
}

class CircleAvatarState final : public State<CircleAvatar> {
 public:
  void initState() override { startLoad(); }

  void didUpdateWidget(const CircleAvatar& old) override {
    const auto& was = old.props.backgroundImage;
    const auto& now = widget().props.backgroundImage;
    // An equal key counts as the same picture, so rebuilding with it keeps the loaded image.
    if (was.has_value() != now.has_value() || (now && was->key != now->key)) {
      // Cleared so the old picture does not show while the new one loads. With no new source, only
      // the fill remains.
      image_ = Image();
      startLoad();
    }
  }

  WidgetPtr build(BuildContext& context) override {
    const auto& p = widget().props;
    const ThemeData& theme = Theme::of(context);
    const Color background = p.backgroundColor.value_or(theme.colorScheme.primary.withOpacity(0.3));
    // Contrast is computed only for a background the caller chose. The default translucent primary
    // gets primary as its foreground.
    const Color foreground = p.foregroundColor.value_or(
        p.backgroundColor ? contrastOn(background) : theme.colorScheme.primary);
    const double side = p.radius * 2;

    WidgetList layers;
    // A null image means nothing has loaded yet, the load failed, or there is no source.
    if (!image_.isNull()) {
      layers.push_back(make<controls_detail::PaintBox>(
          {.size = {side, side}, .painter = [image = image_](Canvas& canvas, Size size) {
             const Size source{double(image.width()), double(image.height())};
             const Size fitted = applyBoxFit(BoxFit::cover, source, size);
             // The centred part of the picture that cover-fits the circle's square.
             const double sw = source.width * size.width / fitted.width;
             const double sh = source.height * size.height / fitted.height;
             const Rect src =
                 Rect::fromLTWH((source.width - sw) / 2, (source.height - sh) / 2, sw, sh);
             canvas.save();
             canvas.clipOval(Rect::fromOffsetSize({}, size));
             canvas.drawImageRect(image, src, Rect::fromOffsetSize({}, size),
                                  FilterQuality::medium);
             canvas.restore();
           }}));
    }
    if (p.child) {
      TextStyle text = theme.textTheme.titleMedium;
      text.color = foreground;
      // Text scales with the radius but never drops below 10. Radius 20 gives 16, and radius 10
      // gives 10 rather than 8.
      text.fontSize = std::max(10.0, p.radius * 0.8);
      layers.push_back(make<Center>(
          {.child = make<IconTheme>(
               {.data = {.color = foreground, .size = p.radius},
                .child = make<DefaultTextStyle>({.style = text, .child = p.child})})}));
    }
    return make<SizedBox>(
        {.width = side,
         .height = side,
         .child = make<DecoratedBox>(
             {.decoration = {.color = background, .shape = BoxShape::circle},
              .child = make<Stack>({.fit = StackFit::expand, .children = std::move(layers)})})});
  }

 private:
  void startLoad() {
    // Incremented even when there is no source, so any load still in flight becomes outdated.
    const int generation = ++generation_;
    const auto& source = widget().props.backgroundImage;
    if (!source || !source->load) return;
    Future<Image> future;
    // A synchronous throw from load is reported the same way as an asynchronous failure.
    try {
      future = source->load();
    } catch (...) {
      failed(std::current_exception());
      return;
    }
    future
        .then(whenMounted([this, generation](Image image) {
          // A result from a load that a newer startLoad has superseded is dropped.
          if (generation != generation_) return;
          setState([&] { image_ = std::move(image); });
        }))
        .catchError(whenMounted([this, generation](std::exception_ptr error) {
          if (generation == generation_) failed(error);
        }));
  }

  void failed(std::exception_ptr error) {
    // Errors reach only the caller's callback when one is set. Otherwise the plain circle stays
    // without notice.
    if (auto cb = widget().props.onBackgroundImageError) cb(error);
  }

  Image image_;
  int generation_ = 0;
};

}  // namespace

std::unique_ptr<StateBase> CircleAvatar::createState() const {
  return std::make_unique<CircleAvatarState>();
}

WidgetPtr Badge::build(BuildContext& context) const {
  // The child keeps one place in the tree whether or not the badge shows, so showing or
  // hiding the badge does not rebuild the child's state from scratch.
  if (!props.isLabelVisible) {
    // Hidden with no child, the badge takes no space.
    if (!props.child) return SizedBox::shrink();
    return make<Stack>({.clip = false, .children = {props.child}});
  }
  const ColorScheme& scheme = Theme::of(context).colorScheme;
  const Color background = props.backgroundColor.value_or(scheme.error);
  const Color foreground = props.textColor.value_or(scheme.onError);

  // Without a label the badge is a dot of smallSize. With one, it is a pill largeSize tall that
  // widens with the label.
  const bool dot = props.label == nullptr;
  const double height = dot ? props.smallSize : props.largeSize;
  WidgetPtr badge;
  if (dot) {
    badge = make<SizedBox>({.width = height,
                            .height = height,
                            .child = make<DecoratedBox>(
                                {.decoration = {.color = background, .shape = BoxShape::circle}})});
  } else {
    badge = make<ConstrainedBox>(
        {.constraints = {.minWidth = height, .minHeight = height, .maxHeight = height},
         .child = make<DecoratedBox>(
             {.decoration = {.color = background,
                             .borderRadius = BorderRadius::circular(height / 2)},
              .child = make<Padding>(
                  {.padding = EdgeInsets::symmetric(4, 0),
                   .child = make<Center>(
                       {.widthFactor = 1.0,
                        .child = make<DefaultTextStyle>({.style = {.fontSize = 11,
                                                                   .weight = FontWeight::medium,
                                                                   .color = foreground},
                                                         .softWrap = false,
                                                         .maxLines = 1,
                                                         .child = props.label})})})})});
  }
  // With no child, the badge is returned alone and unpositioned.
  if (!props.child) return badge;

  // The badge straddles the child's edge: half of its height sticks out.
  const double overlap = height / 2;
  Positioned::Props place{.child = badge};
  const Alignment a = props.alignment;
  // Each nonzero alignment axis pins the badge past that edge by half its height, while a zero
  // axis leaves it unpinned. offset moves it by dx rightward and dy downward whichever edge is
  // used. For example, largeSize 16 at the top end gives top and right of -8.
  if (a.x > 0) place.right = -overlap - props.offset.dx;
  if (a.x < 0) place.left = -overlap + props.offset.dx;
  if (a.y < 0) place.top = -overlap + props.offset.dy;
  if (a.y > 0) place.bottom = -overlap - props.offset.dy;
  // Turning clipping off keeps the overhanging half visible.
  return make<Stack>(
      {.clip = false, .children = {props.child, make<Positioned>(std::move(place))}});
}

}  // namespace toolkit

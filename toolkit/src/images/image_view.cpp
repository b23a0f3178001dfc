/*
 * Turns an image source into a widget. ImageView loads a raster source through the ImageLoader
 * found in scope. SvgImage asks the same loader for an SVG asset rendered at the device pixel
 * size. Both states keep a LoadResult and a generation counter: startLoad writes the result
 * through setState, and build shows a RawImage, a failure widget or a placeholder, depending on
 * which part of the result is set. A synchronous cache hit skips the future. CachedNetworkImage
 * only renames its props onto an ImageView with a network source.
 */
#include "toolkit/images/image_view.h"

#include "toolkit/foundation/debug_log.h"
#include "toolkit/images/svg_image.h"
#include "toolkit/widgets/widgets/basic.h"
#include "toolkit/widgets/widgets/media_query.h"

namespace toolkit {

namespace {

// What an image state shows: nothing yet, the image, or the failure.
struct LoadResult {
  // A set image means loaded. No image but an error means failed. Both empty means still pending.
  std::optional<Image> image;
  std::exception_ptr error;
};

// Runs one load at a time for a state; a result that arrives after a newer load started (the
// source changed) or after the state went away is dropped.
template <class S>
void startLoad(S& state, LoadResult& result, int& generation, Future<Image> future,
               std::function<void(std::exception_ptr)> onError) {
  // Each load takes the next number, and its callbacks compare that number with the shared
  // counter. Example: load A gets 1, the source changes and load B gets 2; when A finishes later
  // it sees 1 != 2 and returns without touching the result.
  const int mine = ++generation;
  future
      .then(state.whenMounted([&state, &result, &generation, mine](Image image) {
        if (mine != generation) return;
        state.setState([&] { result = {image, nullptr}; });
      }))
      .catchError([weak = state.whenMounted([&state, &result, &generation, mine,
                                             onError](std::exception_ptr error) {
        // The failure path drops stale results by the same rule before storing the error.
        if (mine != generation) return;
        state.setState([&] { result = {std::nullopt, error}; });
        // The callback runs after the error is stored. Anything it throws is logged and swallowed,
        // so the future chain never sees it.
        if (onError) {
          try {
            onError(error);
          } catch (...) {
            debugLog("image error callback failed: " + describeException(std::current_exception()));
          }
        }
      })](std::exception_ptr error) { weak(error); });
}

// Uses the builder's widget when the builder returns one without throwing. A null widget or a
// throw falls back to a MissingImageBox of the requested size.
WidgetPtr failureWidget(BuildContext& context, const ImageErrorBuilder& builder,
                        std::exception_ptr error, std::optional<double> width,
                        std::optional<double> height) {
  if (builder) {
    try {
      if (WidgetPtr w = builder(context, error)) return w;
    } catch (...) {
      debugLog("image error builder failed: " + describeException(std::current_exception()));
    }
  }
  return make<MissingImageBox>({.width = width, .height = height});
}

// Wrapping the placeholder in a SizedBox keeps the final width and height reserved while loading.
// With no builder, the box is empty.
WidgetPtr pendingWidget(BuildContext& context, const ImagePlaceholderBuilder& builder,
                        std::optional<double> width, std::optional<double> height) {
  WidgetPtr inner = builder ? builder(context) : nullptr;
  return make<SizedBox>({.width = width, .height = height, .child = inner});
}

class ImageViewState final : public State<ImageView> {
 public:
  // Loader and bundle are re-read on every dependency change, but only the first call starts a
  // load. Later loads come from didUpdateWidget, so a changed loader scope alone does not reload.
  void didChangeDependencies() override {
    loader_ = ImageLoaderScope::of(context());
    bundle_ = DefaultAssetBundle::of(context());
    if (!started_) {
      started_ = true;
      load();
    }
  }

  // Only the source and the decode size trigger a reload. Fit, colour and the other props only
  // affect build.
  void didUpdateWidget(const ImageView& old) override {
    const auto& p = widget().props;
    if (!(old.props.source == p.source) || old.props.cacheWidth != p.cacheWidth ||
        old.props.cacheHeight != p.cacheHeight) {
      load();
    }
  }

  WidgetPtr build(BuildContext& context) override {
    const auto& p = widget().props;
    if (result_.image) {
      return make<RawImage>({.image = *result_.image,
                             .width = p.width,
                             .height = p.height,
                             .fit = p.fit,
                             .alignment = p.alignment,
                             .color = p.color});
    }
    if (result_.error)
      return failureWidget(context, p.errorBuilder, result_.error, p.width, p.height);
    return pendingWidget(context, p.placeholder, p.width, p.height);
  }

  // Bumping the counter makes any load still in flight see a mismatch and drop its result.
  void dispose() override { ++generation_; }

 private:
  void load() {
    const auto& p = widget().props;
    ImageSource source = p.source;
    // An asset source without its own bundle uses the inherited DefaultAssetBundle captured in
    // didChangeDependencies.
    if (source.kind == ImageSource::Kind::asset && !source.bundle) source.bundle = bundle_;
    // Negative cache sizes are clamped to 0 before they reach the loader.
    const DecodeSize size{std::max(0, p.cacheWidth), std::max(0, p.cacheHeight)};
    // On a hit the result is set synchronously, and the counter is bumped so an older load still
    // running is ignored.
    if (auto hit = loader_->cached(source, size)) {
      ++generation_;
      result_ = {*hit, nullptr};
      return;
    }
    // Clearing the result shows the placeholder for the new source instead of the old image.
    result_ = {};
    startLoad(*this, result_, generation_, loader_->load(source, size), p.onError);
  }

  std::shared_ptr<ImageLoader> loader_;
  std::shared_ptr<const AssetBundle> bundle_;
  LoadResult result_;
  int generation_ = 0;
  bool started_ = false;
};

class SvgImageState final : public State<SvgImage> {
 public:
  void didChangeDependencies() override {
    loader_ = ImageLoaderScope::of(context());
    bundle_ = DefaultAssetBundle::of(context());
    const MediaQueryData* mq = MediaQuery::maybeOf(context());
    // Falls back to 1 when there is no MediaQuery or its ratio is not positive.
    dpr_ = mq && mq->devicePixelRatio > 0 ? mq->devicePixelRatio : 1.0;
    // Runs on every dependency change. The cache-key check in load makes a repeat call with
    // unchanged inputs return at once.
    load();
  }

  // Every widget update calls load, and the cache-key comparison filters out updates that change
  // nothing.
  void didUpdateWidget(const SvgImage&) override { load(); }

  WidgetPtr build(BuildContext& context) override {
    const auto& p = widget().props;
    if (result_.image) {
      return make<RawImage>({.image = *result_.image,
                             .width = p.width,
                             .height = p.height,
                             .scale = dpr_,
                             .fit = BoxFit::contain});
    }
    if (result_.error)
      return failureWidget(context, p.errorBuilder, result_.error, p.width, p.height);
    return pendingWidget(context, p.placeholder, p.width, p.height);
  }

  void dispose() override { ++generation_; }

 private:
  void load() {
    const auto& p = widget().props;
    SvgRequest request{.assetPath = p.assetPath,
                       .bundle = p.bundle ? p.bundle : bundle_,
                       .pixelWidth = int(std::ceil(std::max(0.0, p.width) * dpr_)),
                       .pixelHeight = int(std::ceil(std::max(0.0, p.height) * dpr_)),
                       .tint = p.color};
    // An unchanged key means the same picture is already shown or loading.
    if (requested_ && request.cacheKey() == requested_->cacheKey()) return;
    // The request is recorded before loading, so a repeated call with the same key during the load
    // does not start a second one.
    requested_ = request;
    if (request.pixelWidth == 0 || request.pixelHeight == 0) {
      // Nothing to draw in an empty box; not a failure.
      ++generation_;
      // An empty Image counts as loaded, so build returns a RawImage that paints nothing instead
      // of the placeholder.
      result_ = {Image{}, nullptr};
      return;
    }
    if (auto hit = loader_->cachedSvg(request)) {
      ++generation_;
      result_ = {*hit, nullptr};
      return;
    }
    // The previous picture stays up while a resized or re-tinted one renders.
    if (result_.error) result_ = {};
    // SVG loads report no error callback.
    startLoad(*this, result_, generation_, loader_->loadSvg(request), nullptr);
  }

  std::shared_ptr<ImageLoader> loader_;
  std::shared_ptr<const AssetBundle> bundle_;
  std::optional<SvgRequest> requested_;
  double dpr_ = 1;
  LoadResult result_;
  int generation_ = 0;
};

}  // namespace

std::unique_ptr<StateBase> ImageView::createState() const {
  return std::make_unique<ImageViewState>();
}

std::unique_ptr<StateBase> SvgImage::createState() const {
  return std::make_unique<SvgImageState>();
}

// Maps this widget's prop names onto ImageView: memCache sizes become cache sizes, errorWidget
// becomes errorBuilder, and errorListener becomes onError.
WidgetPtr CachedNetworkImage::build(BuildContext&) const {
  return make<ImageView>({.source = ImageSource::network(props.imageUrl),
                          .width = props.width,
                          .height = props.height,
                          .fit = props.fit,
                          .alignment = props.alignment,
                          .color = props.color,
                          .cacheWidth = props.memCacheWidth,
                          .cacheHeight = props.memCacheHeight,
                          .placeholder = props.placeholder,
                          .errorBuilder = props.errorWidget,
                          .onError = props.errorListener});
}

}  // namespace toolkit

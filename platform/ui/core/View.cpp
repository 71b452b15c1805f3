#include "platform/ui/core/View.h"

#include "platform/ui/core/Application.h"
#include "platform/ui/animation/ViewAnimationBlock.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/core/Window.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace platform {

namespace {
// Views this transparent are not drawn and not hit, like on the phone.
constexpr double kMinimumHitAlpha = 0.01;
// How far the eye is from the screen for transitions turned in depth, in points.
constexpr double kTransitionEyeDistance = 1000;

// A transform that squeezes the plane to a line (or a point) shows nothing, and cairo
// refuses to draw through it.
// A transform that squeezes a view to (almost) nothing along some direction: drawing through
// it shows nothing, and cairo, which inverts it into fixed point, would fail for good on it.
// `image` filling `rect` as seen through `projection`, perspective included: thin vertical
// strips, each mapped affinely to where its corners project, so the edge nearer the eye comes
// out taller than the far one. Strips about kStripPixels device pixels wide keep the bend of the
// picture invisible, and each reaches half a strip under the next so no seam shows.
void drawImageInPerspective(GraphicsContext& context, const Image& image, const Rect& rect,
                            const Transform3D& projection) {
    constexpr double kStripPixels = 6;
    constexpr int kMaximumStrips = 64;
    if (image.isNull() || rect.isEmpty()) return;
    auto project = [&](double x, double y, Point& out) {
        double w = x * projection.m14 + y * projection.m24 + projection.m44;
        if (!(w > 1e-6)) return false; // behind the eye
        out = {(x * projection.m11 + y * projection.m21 + projection.m41) / w,
               (x * projection.m12 + y * projection.m22 + projection.m42) / w};
        return std::isfinite(out.x) && std::isfinite(out.y);
    };
    Point topLeft, topRight, bottomLeft, bottomRight;
    if (!project(rect.minX(), rect.minY(), topLeft) || !project(rect.maxX(), rect.minY(), topRight) ||
        !project(rect.minX(), rect.maxY(), bottomLeft) || !project(rect.maxX(), rect.maxY(), bottomRight))
        return;
    cairo_t* cr = context.cairo();
    double dx = std::max(std::fabs(topRight.x - topLeft.x), std::fabs(bottomRight.x - bottomLeft.x));
    double dy = std::max(std::fabs(topRight.y - topLeft.y), std::fabs(bottomRight.y - bottomLeft.y));
    cairo_user_to_device_distance(cr, &dx, &dy);
    int strips = std::clamp(static_cast<int>(std::ceil(std::hypot(dx, dy) / kStripPixels)), 1, kMaximumStrips);

    cairo_path_t* path = cairo_copy_path(cr); // drawing keeps the path being built
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(image.surface());
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    // Bilinear: the default filter shrinks the double-resolution picture of the old content
    // with a costly box filter in every strip, for no visible gain while it turns.
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
    cairo_matrix_t toPixels; // rect space to the image's pixels
    double sx = image.pixelWidth() / rect.width(), sy = image.pixelHeight() / rect.height();
    cairo_matrix_init(&toPixels, sx, 0, 0, sy, -rect.minX() * sx, -rect.minY() * sy);
    const double stripWidth = rect.width() / strips, top = rect.minY(), bottom = rect.maxY();
    for (int i = 0; i < strips; ++i) {
        double x0 = rect.minX() + stripWidth * i, x1 = x0 + stripWidth;
        double reach = i + 1 < strips ? x1 + stripWidth / 2 : x1;
        Point a, b, c, farTop, farBottom;
        if (!project(x0, top, a) || !project(x1, top, b) || !project(x0, bottom, c) || !project(reach, top, farTop) ||
            !project(reach, bottom, farBottom))
            continue;
        // The affine map through the strip's top-left, top-right and bottom-left corners;
        // cairo wants it the other way, from user space to the picture.
        cairo_matrix_t toUser;
        cairo_matrix_init(&toUser, (b.x - a.x) / stripWidth, (b.y - a.y) / stripWidth, (c.x - a.x) / (bottom - top),
                          (c.y - a.y) / (bottom - top), 0, 0);
        toUser.x0 = a.x - toUser.xx * x0 - toUser.xy * top;
        toUser.y0 = a.y - toUser.yx * x0 - toUser.yy * top;
        if (cairo_matrix_invert(&toUser) != CAIRO_STATUS_SUCCESS) continue; // edge on
        cairo_matrix_t toPattern;
        cairo_matrix_multiply(&toPattern, &toUser, &toPixels);
        cairo_pattern_set_matrix(pattern, &toPattern);
        cairo_set_source(cr, pattern);
        cairo_move_to(cr, a.x, a.y);
        cairo_line_to(cr, farTop.x, farTop.y);
        cairo_line_to(cr, farBottom.x, farBottom.y);
        cairo_line_to(cr, c.x, c.y);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
    cairo_pattern_destroy(pattern);
    cairo_restore(cr);
    cairo_append_path(cr, path);
    cairo_path_destroy(path);
}

bool isDegenerate(const AffineTransform& t) {
    double determinant = std::fabs(t.a * t.d - t.b * t.c);
    if (!std::isfinite(determinant) || !(determinant > 0)) return true;
    // Nor can it place anything at an infinite (or undefined) offset.
    if (!std::isfinite(t.tx) || !std::isfinite(t.ty)) return true;
    double longest = std::max(std::hypot(t.a, t.b), std::hypot(t.c, t.d));
    // The shortest axis of the unit square's image is about determinant / longest.
    return determinant / longest < 1e-4;
}

void callDidMoveToWindow(View& view, const std::function<void(View&)>& notify) {
    notify(view);
    for (const auto& subview : view.subviews()) callDidMoveToWindow(*subview, notify);
}
} // namespace

View::View(const Rect& frame) : layer_(std::make_unique<Layer>(*this)) {
    Rect standard = frame.standardized();
    bounds_ = Rect(0, 0, standard.width(), standard.height());
    center_ = standard.center();
}

View::~View() {
    // Subviews outlive us only if someone else holds them; they must not point back.
    for (auto& subview : subviews_) subview->superview_.reset();
}

// ---- geometry ----

Rect View::frame() const { return transformToSuperview().apply(bounds_); }

void View::setFrame(const Rect& frame) {
    Rect standard = frame.standardized();
    Size oldSize = bounds_.size;
    willChange(ViewProperty::Geometry);
    center_ = standard.center();
    bounds_.size = standard.size;
    if (oldSize != bounds_.size) resizeSubviews(oldSize);
    didChange(ViewProperty::Geometry);
}

void View::setBounds(const Rect& bounds) {
    Rect standard = bounds.standardized();
    Size oldSize = bounds_.size;
    willChange(ViewProperty::Geometry);
    bounds_ = standard;
    if (oldSize != bounds_.size) resizeSubviews(oldSize);
    didChange(ViewProperty::Geometry);
}

void View::setCenter(Point center) {
    willChange(ViewProperty::Geometry);
    center_ = center;
    didChange(ViewProperty::Geometry);
}

void View::setTransform(const AffineTransform& transform) {
    willChange(ViewProperty::Transform);
    transform_ = transform;
    didChange(ViewProperty::Transform);
}

void View::resizeSubviews(Size oldSize) {
    setNeedsLayout();
    didChangeSize(oldSize);
    if (!autoresizesSubviews_) return;
    for (auto& subview : subviews_) subview->applyAutoresizing(oldSize, bounds_.size);
}

// Shares the change in the superview's size among the flexible parts of each axis, in
// proportion to their current lengths (evenly when they are all zero).
void View::applyAutoresizing(Size oldSuperSize, Size newSuperSize) {
    if (autoresizingMask_ == AutoresizingNone) return;
    auto resizeAxis = [](double& start, double& length, double oldTotal, double newTotal, bool flexStart,
                         bool flexLength, bool flexEnd) {
        double delta = newTotal - oldTotal;
        int flexibleCount = int(flexStart) + int(flexLength) + int(flexEnd);
        if (delta == 0 || flexibleCount == 0) return;
        double end = oldTotal - (start + length);
        double sum = (flexStart ? start : 0) + (flexLength ? length : 0) + (flexEnd ? end : 0);
        auto share = [&](bool flexible, double value) {
            if (!flexible) return 0.0;
            return sum > 0 ? delta * value / sum : delta / flexibleCount;
        };
        double startShare = share(flexStart, start);
        double lengthShare = share(flexLength, length);
        start += startShare;
        length = std::max(0.0, length + lengthShare);
    };
    Rect f = frame();
    double x = f.origin.x, width = f.size.width, y = f.origin.y, height = f.size.height;
    resizeAxis(x, width, oldSuperSize.width, newSuperSize.width, autoresizingMask_ & AutoresizingFlexibleLeftMargin,
               autoresizingMask_ & AutoresizingFlexibleWidth, autoresizingMask_ & AutoresizingFlexibleRightMargin);
    resizeAxis(y, height, oldSuperSize.height, newSuperSize.height, autoresizingMask_ & AutoresizingFlexibleTopMargin,
               autoresizingMask_ & AutoresizingFlexibleHeight, autoresizingMask_ & AutoresizingFlexibleBottomMargin);
    setFrame(Rect(x, y, width, height));
}

// ---- appearance ----

void View::setAlpha(double alpha) {
    alpha = std::clamp(alpha, 0.0, 1.0);
    if (alpha == alpha_) return;
    willChange(ViewProperty::Alpha);
    alpha_ = alpha;
    didChange(ViewProperty::Alpha);
}

void View::setHidden(bool hidden) {
    if (hidden == hidden_) return;
    willChange(ViewProperty::Hidden);
    hidden_ = hidden;
    didChange(ViewProperty::Hidden);
}

void View::setBackgroundColor(std::optional<Color> color) {
    willChange(ViewProperty::BackgroundColor);
    backgroundColor_ = color;
    didChange(ViewProperty::BackgroundColor);
}

void View::setClipsToBounds(bool clips) {
    if (clips == clipsToBounds_) return;
    clipsToBounds_ = clips;
    didChange(ViewProperty::Other);
}

void View::willChange(ViewProperty property) {
    // An open named animation remembers what was shown before the change.
    if (ViewAnimationBlock::current()) ViewAnimationBlock::viewWillChange(*this, property);
}

void View::didChange(ViewProperty property) {
    if (property == ViewProperty::Content) needsDisplay_ = true;
    // Only a change inside a window can alter the screen.
    if (dynamic_cast<const Window*>(root())) Application::shared().setNeedsDisplay();
}

void View::setNeedsDisplay() { didChange(ViewProperty::Content); }

// ---- the tree ----

const View* View::root() const {
    const View* view = this;
    while (auto parent = view->superview_.lock()) view = parent.get();
    return view;
}

std::shared_ptr<Window> View::window() const {
    const View* top = root();
    if (auto* window = dynamic_cast<const Window*>(top)) {
        return std::const_pointer_cast<Window>(window->sharedAs<Window>());
    }
    return nullptr;
}

void View::addSubview(const std::shared_ptr<View>& view) { insertSubview(view, subviews_.size()); }

void View::insertSubview(const std::shared_ptr<View>& view, size_t index) {
    if (!view || view.get() == this || isDescendantOf(view.get())) return;
    auto self = sharedAs<View>();
    auto oldWindow = view->window();
    if (view->superview().get() == this) {
        // Moving within this view: no superview change to announce.
        auto it = std::find(subviews_.begin(), subviews_.end(), view);
        size_t from = size_t(it - subviews_.begin());
        subviews_.erase(it);
        if (index > from) --index;
        subviews_.insert(subviews_.begin() + long(std::min(index, subviews_.size())), view);
        didChange(ViewProperty::Subviews);
        return;
    }
    view->willMoveToSuperview(self);
    if (auto previous = view->superview()) {
        auto it = std::find(previous->subviews_.begin(), previous->subviews_.end(), view);
        previous->detachSubview(size_t(it - previous->subviews_.begin()));
    }
    attach(view, std::min(index, subviews_.size()));
    if (oldWindow != view->window()) callDidMoveToWindow(*view, [](View& v) { v.didMoveToWindow(); });
}

void View::attach(const std::shared_ptr<View>& view, size_t index) {
    subviews_.insert(subviews_.begin() + long(index), view);
    view->superview_ = weakAs<View>();
    view->setNeedsLayout();
    didAddSubview(view);
    view->didMoveToSuperview();
    didChange(ViewProperty::Subviews);
}

void View::detachSubview(size_t index) {
    auto view = subviews_[index];
    willRemoveSubview(view);
    subviews_.erase(subviews_.begin() + long(index));
    view->superview_.reset();
    didChange(ViewProperty::Subviews);
}

void View::insertSubviewAbove(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling) {
    auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
    insertSubview(view, it == subviews_.end() ? subviews_.size() : size_t(it - subviews_.begin()) + 1);
}

void View::insertSubviewBelow(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling) {
    auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
    insertSubview(view, it == subviews_.end() ? 0 : size_t(it - subviews_.begin()));
}

void View::removeFromSuperview() {
    auto parent = superview();
    if (!parent) return;
    auto self = sharedAs<View>(); // the superview may hold the last reference
    auto oldWindow = window();
    willMoveToSuperview(nullptr);
    auto it = std::find(parent->subviews_.begin(), parent->subviews_.end(), self);
    parent->detachSubview(size_t(it - parent->subviews_.begin()));
    didMoveToSuperview();
    if (oldWindow) callDidMoveToWindow(*this, [](View& v) { v.didMoveToWindow(); });
}

void View::bringSubviewToFront(const std::shared_ptr<View>& view) {
    if (view && view->superview().get() == this) insertSubview(view, subviews_.size());
}

void View::sendSubviewToBack(const std::shared_ptr<View>& view) {
    if (view && view->superview().get() == this) insertSubview(view, 0);
}

bool View::isDescendantOf(const View* view) const {
    for (const View* v = this; v; v = v->superview_.lock().get()) {
        if (v == view) return true;
    }
    return false;
}

std::shared_ptr<View> View::viewWithTag(int tag) {
    if (tag_ == tag) return sharedAs<View>();
    for (auto& subview : subviews_) {
        if (auto found = subview->viewWithTag(tag)) return found;
    }
    return nullptr;
}

// ---- coordinates ----

AffineTransform View::transformToSuperview() const {
    double boundsMidX = bounds_.origin.x + bounds_.size.width / 2;
    double boundsMidY = bounds_.origin.y + bounds_.size.height / 2;
    return AffineTransform::translation(-boundsMidX, -boundsMidY)
        .concat(transform_)
        .concat(AffineTransform::translation(center_.x, center_.y));
}

AffineTransform View::transformToScreen() const {
    AffineTransform result = transformToSuperview();
    for (auto parent = superview(); parent; parent = parent->superview()) {
        result = result.concat(parent->transformToSuperview());
    }
    return result;
}

Point View::convertPoint(Point point, const View* view) const {
    if (view == this) return point;
    const View* target = view ? view : root();
    return target->transformToScreen().inverted().apply(transformToScreen().apply(point));
}

Point View::convertPointFromView(Point point, const View* view) const {
    const View* source = view ? view : root();
    return source->convertPoint(point, this);
}

Rect View::convertRect(const Rect& rect, const View* view) const {
    if (view == this) return rect;
    const View* target = view ? view : root();
    AffineTransform t = transformToScreen().concat(target->transformToScreen().inverted());
    return t.apply(rect);
}

Rect View::convertRectFromView(const Rect& rect, const View* view) const {
    const View* source = view ? view : root();
    return source->convertRect(rect, this);
}

// ---- touches ----

std::shared_ptr<View> View::hitTest(Point point, const Event* event) {
    if (hidden_ || !userInteractionEnabled_ || alpha_ < kMinimumHitAlpha) return nullptr;
    if (!pointInside(point, event)) return nullptr;
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        const auto& subview = *it;
        Point local = subview->transformToSuperview().inverted().apply(point);
        if (auto hit = subview->hitTest(local, event)) return hit;
    }
    return sharedAs<View>();
}

bool View::pointInside(Point point, const Event*) const { return bounds_.contains(point); }

std::shared_ptr<Responder> View::nextResponder() const {
    if (auto controller = viewController_.lock()) return controller;
    return superview();
}

// ---- layout ----

void View::setNeedsLayout() { needsLayout_ = true; }

void View::layoutIfNeeded() {
    if (needsLayout_) {
        needsLayout_ = false;
        layoutSubviews();
    }
    // Copy: layout may add or remove subviews.
    auto subviews = subviews_;
    for (auto& subview : subviews) subview->layoutIfNeeded();
}

void View::sizeToFit() {
    Size size = sizeThatFits(bounds_.size);
    Rect f = frame();
    setFrame(Rect(f.origin, size));
}

// ---- drawing ----

View::PresentationState View::presentationState(double time) const {
    if (!layer_->hasAnimations()) return {center_, bounds_, transform_, alpha_, hidden_, backgroundColor_};
    LayerState layer = layer_->presentationState(time);
    // The layer's transform acts about the centre of the bounds.
    Rect centred(-layer.bounds.width() / 2, -layer.bounds.height() / 2, layer.bounds.width(), layer.bounds.height());
    AffineTransform transform =
        layer.transform.isAffine() ? layer.transform.affine() : layer.transform.affineApproximation(centred);
    return {layer.position, layer.bounds, transform, std::clamp(layer.opacity, 0.0, 1.0), hidden_,
            layer.backgroundColor};
}

void View::renderAsSubview(GraphicsContext& context, double time) {
    // A running animation needs the next frame too.
    if (layer_->hasAnimations() && layer_->isAnimating(time)) didChange(ViewProperty::Other);
    PresentationState state = presentationState(time);
    if (state.hidden || state.alpha <= 0) return;
    double boundsMidX = state.bounds.origin.x + state.bounds.size.width / 2;
    double boundsMidY = state.bounds.origin.y + state.bounds.size.height / 2;
    AffineTransform toSuperview = AffineTransform::translation(-boundsMidX, -boundsMidY)
                                      .concat(state.transform)
                                      .concat(AffineTransform::translation(state.center.x, state.center.y));
    if (isDegenerate(toSuperview)) return;
    context.save();
    context.concat(toSuperview);
    // A translucent view is blended once over what lies below, not subview by subview.
    bool translucent = state.alpha < 1;
    if (translucent) context.beginTransparencyLayer();
    if (auto transition = layer_->hasAnimations() ? layer_->transitionAt(time) : std::nullopt) {
        renderTransition(context, time, state, *transition);
    } else {
        renderContent(context, time, state);
    }
    if (translucent) context.endTransparencyLayer(state.alpha);
    context.restore();
}

void View::renderContent(GraphicsContext& context, double time) { renderContent(context, time, presentationState(time)); }

void View::renderContent(GraphicsContext& context, double time, const PresentationState& state) {
    // A view's own drawing never leaves its bounds (as a layer's backing store would hold it);
    // clipsToBounds is about its subviews.
    context.save();
    context.clipToRect(state.bounds);
    if (state.backgroundColor && state.backgroundColor->alpha > 0) {
        context.setFillColor(*state.backgroundColor);
        context.fillRect(state.bounds);
    }
    drawRect(context, state.bounds);
    context.restore();
    needsDisplay_ = false;
    context.save();
    if (clipsToBounds_) context.clipToRect(state.bounds);
    auto subviews = subviews_; // drawing code may change the tree
    for (auto& subview : subviews) subview->renderAsSubview(context, time);
    context.restore();
}

// The old content (a picture) gives way to the live content. A flip turns the first half
// of the way about the vertical axis with the old content, then the second half with the
// new; a curl uncovers (up) or covers (down) from one edge.
void View::renderTransition(GraphicsContext& context, double time, const PresentationState& state,
                            const Layer::TransitionFrame& frame) {
    const Rect& bounds = state.bounds;
    const double p = frame.progress;
    const Image& oldContent = frame.transition->oldContent;
    auto drawOld = [&] {
        if (!oldContent.isNull()) context.drawImage(oldContent, bounds);
    };
    auto drawNew = [&] { renderContent(context, time, state); };
    // Turned in depth about the vertical axis through the middle, in perspective: the edge
    // coming towards the eye grows, the one going away shrinks.
    auto turned = [&](double angle, const Image& content) {
        Point c = bounds.center();
        Transform3D perspective;
        perspective.m34 = -1.0 / kTransitionEyeDistance;
        Transform3D t = Transform3D::makeTranslation(-c.x, -c.y, 0)
                            .concat(Transform3D::makeRotation(angle, 0, 1, 0))
                            .concat(perspective)
                            .concat(Transform3D::makeTranslation(c.x, c.y, 0));
        if (isDegenerate(t.affineApproximation(bounds))) return; // edge on: nothing to see
        drawImageInPerspective(context, content, bounds, t);
    };
    switch (frame.transition->type) {
    case TransitionType::FlipFromRight:
    case TransitionType::FlipFromLeft: {
        // From the right: the right edge swings away from the viewer and over to the left.
        double sign = frame.transition->type == TransitionType::FlipFromRight ? 1 : -1;
        if (p < 0.5) {
            turned(sign * p * std::numbers::pi, oldContent);
        } else {
            // The live content, pictured at the context's resolution, then turned.
            GraphicsContext picture(bounds.size, std::max(1.0, context.scale()));
            picture.translate(-bounds.origin.x, -bounds.origin.y);
            renderContent(picture, time, state);
            turned(sign * (p - 1) * std::numbers::pi, picture.makeImage());
        }
        break;
    }
    case TransitionType::CurlUp:
        drawNew();
        context.save();
        context.clipToRect(Rect(bounds.origin.x, bounds.origin.y, bounds.width(), bounds.height() * (1 - p)));
        drawOld();
        context.restore();
        break;
    case TransitionType::CurlDown:
        drawOld();
        context.save();
        context.clipToRect(Rect(bounds.origin.x, bounds.origin.y, bounds.width(), bounds.height() * p));
        drawNew();
        context.restore();
        break;
    case TransitionType::None:
        drawNew();
        break;
    }
}

void View::renderInContext(GraphicsContext& context, double time) {
    context.save();
    context.translate(-bounds_.origin.x, -bounds_.origin.y);
    renderContent(context, time);
    context.restore();
}

Image View::snapshot(double scale, double time) {
    layoutIfNeeded();
    GraphicsContext context(bounds_.size, scale);
    renderInContext(context, time);
    return context.makeImage();
}

} // namespace platform

// ---- named view animations ----

namespace platform {

void View::beginAnimations(const std::string& animationID, std::any context) {
    ViewAnimationBlock::begin(animationID, std::move(context));
}

void View::commitAnimations() { ViewAnimationBlock::commit(); }

void View::setAnimationDelegate(std::weak_ptr<void> delegate) {
    if (auto* block = ViewAnimationBlock::current()) block->delegate = std::move(delegate);
}

void View::setAnimationWillStartSelector(AnimationWillStartCallback callback) {
    if (auto* block = ViewAnimationBlock::current()) block->willStart = std::move(callback);
}

void View::setAnimationDidStopSelector(AnimationDidStopCallback callback) {
    if (auto* block = ViewAnimationBlock::current()) block->didStop = std::move(callback);
}

void View::setAnimationDuration(double seconds) {
    if (auto* block = ViewAnimationBlock::current()) block->duration = seconds;
}

void View::setAnimationDelay(double seconds) {
    if (auto* block = ViewAnimationBlock::current()) block->delay = seconds;
}

void View::setAnimationCurve(ViewAnimationCurve curve) {
    if (auto* block = ViewAnimationBlock::current()) block->curve = curve;
}

void View::setAnimationRepeatCount(double count) {
    if (auto* block = ViewAnimationBlock::current()) block->repeatCount = count;
}

void View::setAnimationRepeatAutoreverses(bool autoreverses) {
    if (auto* block = ViewAnimationBlock::current()) block->autoreverses = autoreverses;
}

void View::setAnimationBeginsFromCurrentState(bool fromCurrentState) {
    if (auto* block = ViewAnimationBlock::current()) block->beginsFromCurrentState = fromCurrentState;
}

void View::setAnimationTransition(ViewAnimationTransition transition, const std::shared_ptr<View>& view, bool cache) {
    if (auto* block = ViewAnimationBlock::current()) block->setTransition(transition, view, cache);
}

void View::setAnimationsEnabled(bool enabled) { ViewAnimationBlock::enabled = enabled; }

bool View::areAnimationsEnabled() { return ViewAnimationBlock::enabled; }

} // namespace platform

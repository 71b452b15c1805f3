/*
 * Wraps a cairo context together with a stack of drawing states. Fill, stroke, line width and
 * alpha live in states_ rather than in cairo. Each save or transparency layer pushes a copy of the
 * current State alongside a cairo_save or cairo_push_group, and popState unwinds both together.
 * One constructor creates and owns an ARGB32 image surface at a given scale, which makeImage
 * copies out. The other borrows a caller's cairo context and unwinds its own saves when destroyed.
 * Transforms go straight to cairo, and currentTransform removes the base matrix using
 * baseInverse_. The convenience drawing calls use PathKeeper, so a path being built survives them.
 */
#include "platform/graphics/GraphicsContext.h"

#include "platform/graphics/TextLayout.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {
namespace {

// Keeps the current path across an operation that builds a path of its own.
class PathKeeper {
public:
    // The path is copied, then cleared, so the operation starts from an empty path. The destructor
    // drops whatever the operation left and puts the copy back; a copy whose status is an error is
    // not appended but is still destroyed.
    explicit PathKeeper(cairo_t* cr) : cr_(cr), path_(cairo_copy_path(cr)) { cairo_new_path(cr); }
    ~PathKeeper() {
        cairo_new_path(cr_);
        if (path_->status == CAIRO_STATUS_SUCCESS)
            cairo_append_path(cr_, path_);
        cairo_path_destroy(path_);
    }
    PathKeeper(const PathKeeper&) = delete;
    PathKeeper& operator=(const PathKeeper&) = delete;

private:
    cairo_t* cr_;
    cairo_path_t* path_;
};

// cairo's matrix order (xx, yx, xy, yy, x0, y0) matches a, b, c, d, tx, ty, so fromCairo is its
// exact reverse.
cairo_matrix_t toCairo(const AffineTransform& t) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    return m;
}

AffineTransform fromCairo(const cairo_matrix_t& m) {
    return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

// The image surface an owning context draws into, kept with the cairo context.
const cairo_user_data_key_t kImageSurfaceKey{};

// cairo_destroy runs when the last holder of the pointer goes.
std::shared_ptr<cairo_t> adoptCairo(cairo_t* cr) {
    return std::shared_ptr<cairo_t>(cr, cairo_destroy);
}

} // namespace

GraphicsContext::GraphicsContext(Size size, double scale)
    : size_(size), scale_(scale > 0 ? scale : 1.0), ownsImage_(true), states_(1) {
    // Pixels are the point size times the scale, rounded up, with a 1e-9 slack. For example, 10
    // points at scale 1.1 computes to 11.000000000000002, which gives 11 pixels rather than 12.
    // Negative sizes give 0 pixels.
    int width = std::max(0, static_cast<int>(std::ceil(size.width * scale_ - 1e-9)));
    int height = std::max(0, static_cast<int>(std::ceil(size.height * scale_ - 1e-9)));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_ = adoptCairo(cairo_create(surface));
    // The surface is attached to the cairo context with a reference of its own, released by
    // cairo_surface_destroy when the context is destroyed. makeImage reads it back through this
    // key.
    cairo_set_user_data(cairo_.get(), &kImageSurfaceKey, cairo_surface_reference(surface),
                        reinterpret_cast<cairo_destroy_func_t>(cairo_surface_destroy));
    cairo_surface_destroy(surface);  // the context holds it
    // Drawing coordinates are points: at scale 2, a 10-point square covers 20×20 pixels.
    // baseInverse_ undoes this scale, so currentTransform starts at identity.
    cairo_scale(cairo_.get(), scale_, scale_);
    baseInverse_ = AffineTransform::scale(1 / scale_, 1 / scale_);
}

GraphicsContext::GraphicsContext(cairo_t* cairo) : states_(1) {
    cairo_ = adoptCairo(cairo_reference(cairo));
    double x1, y1, x2, y2;
    // The size is the clip extent in the given user space. The scale is the square root of the
    // matrix's absolute determinant: a matrix scaling 2 in x and 3 in y gives about 2.449. A
    // singular matrix gives 0, which becomes 1.
    cairo_clip_extents(cairo, &x1, &y1, &x2, &y2);
    size_ = {x2 - x1, y2 - y1};
    cairo_matrix_t m;
    cairo_get_matrix(cairo, &m);
    scale_ = std::sqrt(std::fabs(m.xx * m.yy - m.xy * m.yx));
    if (scale_ == 0)
        scale_ = 1.0;
    // The inverse of the matrix as given. For a singular matrix, inverted() returns the matrix
    // itself.
    baseInverse_ = fromCairo(m).inverted();
}

// Every entry above the base one is unwound, and an open layer is painted onto what lies beneath
// it at full alpha.
GraphicsContext::~GraphicsContext() {
    // Leaves a borrowed cairo context as it was given.
    while (states_.size() > 1)
        popState();
}

void GraphicsContext::popState() {
    // A layer entry ends by painting its group at full alpha; a save entry ends with
    // cairo_restore. The vector entry goes afterwards, so state() then answers the entry beneath.
    if (states_.back().opensLayer) {
        cairo_pop_group_to_source(cairo_.get());
        cairo_paint(cairo_.get());
    } else {
        cairo_restore(cairo_.get());
    }
    states_.pop_back();
}

Image GraphicsContext::makeImage() const {
    // A context built on a borrowed cairo context gives an empty Image.
    if (!ownsImage_)
        return {};
    // Our own surface, not cairo_get_target(): once a drawing has put the context in an error
    // state (a non-finite or singular transform), the target it answers is an empty stand-in,
    // while the pixels drawn before are still there.
    auto* target = static_cast<cairo_surface_t*>(cairo_get_user_data(cairo_.get(), &kImageSurfaceKey));
    if (!target)
        return {};
    // The flush comes before the pixel data is read directly.
    cairo_surface_flush(target);
    int width = cairo_image_surface_get_width(target), height = cairo_image_surface_get_height(target);
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    int stride = cairo_image_surface_get_stride(target);
    unsigned char* from = cairo_image_surface_get_data(target);
    unsigned char* to = cairo_image_surface_get_data(copy);
    // Pixels are copied only when the new surface is valid, both strides agree and both data
    // pointers exist. Otherwise the new surface is passed on as created.
    if (cairo_surface_status(copy) == CAIRO_STATUS_SUCCESS && cairo_image_surface_get_stride(copy) == stride && from &&
        to) {
        // stride × height covers whole rows, padding included. mark_dirty tells cairo the data
        // changed outside its own drawing.
        std::memcpy(to, from, static_cast<size_t>(stride) * height);
        cairo_surface_mark_dirty(copy);
    }
    Image image = Image::fromSurface(copy, scale_);
    // Drops the reference this function created with cairo_image_surface_create.
    cairo_surface_destroy(copy);
    return image;
}

void GraphicsContext::save() {
    cairo_save(cairo_.get());
    // The copy keeps the current colours and widths, so changes made after save are undone by
    // restore. Because a copy of a layer entry must not itself count as a layer, opensLayer is
    // cleared.
    states_.push_back(state());
    state().opensLayer = false;
}

void GraphicsContext::restore() {
    // An unbalanced restore, or one that would cross an open layer, is ignored.
    if (states_.size() <= 1 || state().opensLayer)
        return;
    popState();
}

void GraphicsContext::translate(double tx, double ty) { cairo_translate(cairo_.get(), tx, ty); }
void GraphicsContext::scaleBy(double sx, double sy) { cairo_scale(cairo_.get(), sx, sy); }
void GraphicsContext::rotate(double angle) { cairo_rotate(cairo_.get(), angle); }

void GraphicsContext::concat(const AffineTransform& transform) {
    cairo_matrix_t m = toCairo(transform);
    cairo_transform(cairo_.get(), &m);
}

// The cairo matrix is followed by baseInverse_. At scale 2, after translate(5, 0), cairo maps x to
// 2x + 10, and halving that gives a plain translation by (5, 0).
AffineTransform GraphicsContext::currentTransform() const {
    cairo_matrix_t m;
    cairo_get_matrix(cairo_.get(), &m);
    return fromCairo(m).concat(baseInverse_);
}

// Out-of-range values are clamped, so 1.5 becomes 1 and -1 becomes 0.
void GraphicsContext::setAlpha(double alpha) { state().alpha = std::clamp(alpha, 0.0, 1.0); }
double GraphicsContext::alpha() const { return state().alpha; }
void GraphicsContext::setFillColor(const Color& color) { state().fill = color; }
void GraphicsContext::setStrokeColor(const Color& color) { state().stroke = color; }
void GraphicsContext::setLineWidth(double width) { state().lineWidth = width; }
Color GraphicsContext::fillColor() const { return state().fill; }
Color GraphicsContext::strokeColor() const { return state().stroke; }
double GraphicsContext::lineWidth() const { return state().lineWidth; }

void GraphicsContext::setSource(const Color& color) {
    // The colour's alpha is multiplied by the context alpha: 0.5 at a context alpha of 0.5 paints
    // at 0.25. The source is set at each fill or stroke, so later colour changes don't alter what
    // is already drawn.
    cairo_set_source_rgba(cairo_.get(), color.red, color.green, color.blue, color.alpha * state().alpha);
}

void GraphicsContext::beginPath() { cairo_new_path(cairo_.get()); }
void GraphicsContext::moveTo(Point p) { cairo_move_to(cairo_.get(), p.x, p.y); }

void GraphicsContext::lineTo(Point p) {
    // With no current point, the path starts at p instead of drawing a line.
    if (!hasCurrentPoint())
        cairo_move_to(cairo_.get(), p.x, p.y);
    else
        cairo_line_to(cairo_.get(), p.x, p.y);
}

void GraphicsContext::curveTo(Point c1, Point c2, Point end) {
    // With no current point, the curve starts from the first control point.
    if (!hasCurrentPoint())
        cairo_move_to(cairo_.get(), c1.x, c1.y);
    cairo_curve_to(cairo_.get(), c1.x, c1.y, c2.x, c2.y, end.x, end.y);
}

// Rounds the corner between the current point and `towards`: a line runs to the tangent point on
// the first leg, then an arc runs to the tangent point on the second, where the path ends. For
// example, from (0,0), corner (10,0), towards (10,10) and radius 2: the angle is 90°, the tangent
// points are (8,0) and (10,2), and the centre is (8,2). The cross product is 100, so the arc runs
// from -π/2 to 0.
void GraphicsContext::addArcToPoint(Point corner, Point towards, double radius) {
    cairo_t* cr = cairo_.get();
    if (!hasCurrentPoint()) {
        cairo_move_to(cr, corner.x, corner.y);
        return;
    }
    Point from = currentPoint();
    Point in = from - corner, out = towards - corner;
    double inLength = std::hypot(in.x, in.y), outLength = std::hypot(out.x, out.y);
    // A non-positive radius or a zero-length leg gives a straight line to the corner, with no arc.
    if (radius <= 0 || inLength == 0 || outLength == 0) {
        cairo_line_to(cr, corner.x, corner.y);
        return;
    }
    Point u1{in.x / inLength, in.y / inLength}, u2{out.x / outLength, out.y / outLength};
    // The clamp keeps rounding from pushing the dot product past ±1, where acos would return NaN.
    double cosine = std::clamp(u1.x * u2.x + u1.y * u2.y, -1.0, 1.0);
    double angle = std::acos(cosine);  // between the two legs, seen from the corner
    if (angle < 1e-9 || std::fabs(angle - M_PI) < 1e-9) {
        // The legs are one line: no arc fits, the path goes straight to the corner.
        cairo_line_to(cr, corner.x, corner.y);
        return;
    }
    // Each tangent point lies r / tan(θ/2) from the corner. The centre lies on the bisector of the
    // unit legs, r / sin(θ/2) away.
    double tangentDistance = radius / std::tan(angle / 2);
    Point t1{corner.x + u1.x * tangentDistance, corner.y + u1.y * tangentDistance};
    Point t2{corner.x + u2.x * tangentDistance, corner.y + u2.y * tangentDistance};
    Point bisector{u1.x + u2.x, u1.y + u2.y};
    double bisectorLength = std::hypot(bisector.x, bisector.y);
    double centreDistance = radius / std::sin(angle / 2);
    Point centre{corner.x + bisector.x / bisectorLength * centreDistance,
                 corner.y + bisector.y / bisectorLength * centreDistance};
    double start = std::atan2(t1.y - centre.y, t1.x - centre.x);
    double end = std::atan2(t2.y - centre.y, t2.x - centre.x);
    // Travelling from→corner→towards turns towards increasing angles when the cross product
    // of the two directions is positive.
    Point d1 = corner - from, d2 = towards - corner;
    double cross = d1.x * d2.y - d1.y * d2.x;
    cairo_line_to(cr, t1.x, t1.y);
    if (cross > 0)
        cairo_arc(cr, centre.x, centre.y, radius, start, end);
    else
        cairo_arc_negative(cr, centre.x, centre.y, radius, start, end);
}

void GraphicsContext::addArc(Point center, double radius, double startAngle, double endAngle, ArcDirection direction) {
    if (direction == ArcDirection::IncreasingAngle)
        cairo_arc(cairo_.get(), center.x, center.y, radius, startAngle, endAngle);
    else
        cairo_arc_negative(cairo_.get(), center.x, center.y, radius, startAngle, endAngle);
}

void GraphicsContext::addRect(const Rect& rect) {
    // The rect goes to cairo as given, negative sizes included.
    cairo_rectangle(cairo_.get(), rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
}

void GraphicsContext::addEllipseInRect(const Rect& rect) {
    // An empty rect adds nothing.
    Rect r = rect.standardized();
    if (r.isEmpty())
        return;
    cairo_t* cr = cairo_.get();
    // A new sub-path keeps a line from joining the current point to the ellipse. The scale is
    // wrapped in save/restore, so it shapes only the path, and a later stroke uses the restored
    // matrix.
    cairo_new_sub_path(cr);
    cairo_save(cr);
    cairo_translate(cr, r.midX(), r.midY());
    cairo_scale(cr, r.width() / 2, r.height() / 2);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_close_path(cr);
}

void GraphicsContext::closePath() { cairo_close_path(cairo_.get()); }

bool GraphicsContext::hasCurrentPoint() const { return cairo_has_current_point(cairo_.get()); }

Point GraphicsContext::currentPoint() const {
    Point p;
    cairo_get_current_point(cairo_.get(), &p.x, &p.y);
    return p;
}

void GraphicsContext::fillPath() {
    // The nonzero winding rule is set on each fill. cairo_fill consumes the path.
    setSource(state().fill);
    cairo_set_fill_rule(cairo_.get(), CAIRO_FILL_RULE_WINDING);
    cairo_fill(cairo_.get());
}

void GraphicsContext::strokePath() {
    setSource(state().stroke);
    // The line width comes from the state and is applied in the current user space, so it scales
    // with the transform.
    cairo_set_line_width(cairo_.get(), state().lineWidth);
    cairo_stroke(cairo_.get());
}

void GraphicsContext::clip() {
    cairo_set_fill_rule(cairo_.get(), CAIRO_FILL_RULE_WINDING);
    // The new clip is intersected with the current one. Only a restore of an earlier save() widens
    // it again, through cairo_restore.
    cairo_clip(cairo_.get());
}

void GraphicsContext::clipToRect(const Rect& rect) {
    // PathKeeper keeps the path in progress, since cairo_clip consumes the path.
    PathKeeper keep(cairo_.get());
    addRect(rect);
    cairo_clip(cairo_.get());
}

// The extents are in current user coordinates, so they change with the transform.
Rect GraphicsContext::clipBoundingBox() const {
    double x1, y1, x2, y2;
    cairo_clip_extents(cairo_.get(), &x1, &y1, &x2, &y2);
    return {x1, y1, x2 - x1, y2 - y1};
}

void GraphicsContext::fillRect(const Rect& rect) {
    // PathKeeper keeps the caller's path, because fillPath consumes the path.
    PathKeeper keep(cairo_.get());
    addRect(rect);
    fillPath();
}

void GraphicsContext::strokeRect(const Rect& rect) {
    // Same as fillRect: strokePath consumes the path, so PathKeeper keeps the caller's.
    PathKeeper keep(cairo_.get());
    addRect(rect);
    strokePath();
}

void GraphicsContext::clearRect(const Rect& rect) {
    cairo_t* cr = cairo_.get();
    PathKeeper keep(cr);
    // The CLEAR operator makes the area transparent whatever the fill colour and alpha;
    // save/restore puts the previous operator back.
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    addRect(rect);
    cairo_fill(cr);
    cairo_restore(cr);
}

void GraphicsContext::drawLinearGradient(const Color& startColor, const Color& endColor, Point startPoint,
                                         Point endPoint, unsigned extension) {
    cairo_t* cr = cairo_.get();
    PathKeeper keep(cr);
    double dx = endPoint.x - startPoint.x, dy = endPoint.y - startPoint.y;
    double length = std::hypot(dx, dy);
    // A zero-length axis paints the whole clip in one colour: the end colour if drawing after the
    // end is asked for, else the start colour if drawing before the start is asked for, else
    // nothing.
    if (length == 0) {
        if (extension & GradientDrawsAfterEnd)
            setSource(endColor);
        else if (extension & GradientDrawsBeforeStart)
            setSource(startColor);
        else
            return;
        cairo_paint(cr);
        return;
    }
    // Work along the gradient's axis: x runs from the start (0) to the end (length). The pad
    // extension paints both sides, so the band is cut to the sides asked for.
    cairo_save(cr);
    // Rotating makes the gradient axis the +x axis. The clip extents are then read in that space,
    // giving the band the fill must cover.
    cairo_translate(cr, startPoint.x, startPoint.y);
    cairo_rotate(cr, std::atan2(dy, dx));
    double x1, y1, x2, y2;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    // For example, start (0,0), end (100,0), a clip 300 wide and only GradientDrawsAfterEnd: from
    // is 0 and to is 300. The pad extension fills 100 to 300 with the end colour, and nothing left
    // of the start is painted.
    double from = (extension & GradientDrawsBeforeStart) ? std::min(x1, 0.0) : 0.0;
    double to = (extension & GradientDrawsAfterEnd) ? std::max(x2, length) : length;
    // A clip with no area along the axis or across it draws nothing.
    if (to > from && y2 > y1) {
        cairo_pattern_t* pattern = cairo_pattern_create_linear(0, 0, length, 0);
        // The stop alphas are scaled by the context alpha, as setSource does for plain colours.
        double alpha = state().alpha;
        cairo_pattern_add_color_stop_rgba(pattern, 0, startColor.red, startColor.green, startColor.blue,
                                          startColor.alpha * alpha);
        cairo_pattern_add_color_stop_rgba(pattern, 1, endColor.red, endColor.green, endColor.blue,
                                          endColor.alpha * alpha);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        cairo_set_source(cr, pattern);
        // The source keeps its own reference, so the pattern can be released here.
        cairo_pattern_destroy(pattern);
        cairo_rectangle(cr, from, y1, to - from, y2 - y1);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

void GraphicsContext::drawImage(const Image& image, Point at) {
    drawImage(image, Rect{at, image.size()});
}

void GraphicsContext::drawImage(const Image& image, const Rect& rect) {
    if (image.isNull() || rect.isEmpty())
        return;
    cairo_t* cr = cairo_.get();
    PathKeeper keep(cr);
    cairo_save(cr);
    cairo_translate(cr, rect.origin.x, rect.origin.y);
    // The scale maps image pixels onto the rect: a 200×100-pixel image in a 100×50 rect uses 0.5
    // both ways. A negative rect size mirrors the image.
    cairo_scale(cr, rect.size.width / image.pixelWidth(), rect.size.height / image.pixelHeight());
    cairo_set_source_surface(cr, image.surface(), 0, 0);
    // Padding keeps a scaled image's edges from fading into the transparency outside it.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_rectangle(cr, 0, 0, image.pixelWidth(), image.pixelHeight());
    // The clip limits the padded source to the image's own area. Painting then applies the context
    // alpha.
    cairo_clip(cr);
    cairo_paint_with_alpha(cr, state().alpha);
    cairo_restore(cr);
}

// `at` is the top-left of the layout, not the baseline. The returned size is measured as
// Font::sizeOf measures one line.
Size GraphicsContext::drawText(const std::string& text, Point at, const Font& font) {
    if (text.empty())
        return {};
    cairo_t* cr = cairo_.get();
    PathKeeper keep(cr);
    // The pango context comes from this cairo context, so the text follows the current transform.
    auto pangoContext = adoptGObject(pango_cairo_create_context(cr));
    text::configureContext(pangoContext.get());
    auto layout = text::makeLayout(pangoContext.get(), text, font, -1, LineBreakMode::WordWrap, TextAlignment::Left);
    setSource(state().fill);
    cairo_move_to(cr, at.x, at.y);
    pango_cairo_show_layout(cr, layout.get());
    PangoRectangle logical;
    pango_layout_get_extents(layout.get(), nullptr, &logical);
    return {text::roundUp(static_cast<double>(logical.width) / PANGO_SCALE),
            text::roundUp(static_cast<double>(logical.height) / PANGO_SCALE)};
}

Size GraphicsContext::drawText(const std::string& text, const Rect& rect, const Font& font, LineBreakMode mode,
                               TextAlignment alignment) {
    if (text.empty())
        return {};
    cairo_t* cr = cairo_.get();
    PathKeeper keep(cr);
    auto pangoContext = adoptGObject(pango_cairo_create_context(cr));
    text::configureContext(pangoContext.get());
    double width = std::max(0.0, rect.size.width);
    auto layout = text::makeLayout(pangoContext.get(), text, font, width, mode, alignment, rect.size.height);
    // Line fitting is done before drawing, and only the fit.lines lines that fit the rect's height
    // are shown.
    text::Fit fit = text::fitLines(layout.get(), rect.size.height);

    cairo_save(cr);
    setSource(state().fill);
    if (mode == LineBreakMode::Clip) {
        cairo_rectangle(cr, rect.origin.x, rect.origin.y, width, rect.size.height);
        cairo_clip(cr);
    }
    // The layout has no width in clip mode, so alignment is applied by hand there.
    double shift = 0;
    if (mode == LineBreakMode::Clip && alignment != TextAlignment::Left)
        shift = (width - fit.width) * (alignment == TextAlignment::Center ? 0.5 : 1.0);
    PangoLayoutIter* iter = pango_layout_get_iter(layout.get());
    // Each line is placed at its own logical x, which holds the layout's alignment offset, and at
    // its baseline measured from the rect's top.
    for (int line = 0; line < fit.lines; ++line) {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        double baseline = static_cast<double>(pango_layout_iter_get_baseline(iter)) / PANGO_SCALE;
        cairo_move_to(cr, rect.origin.x + shift + static_cast<double>(logical.x) / PANGO_SCALE, rect.origin.y + baseline);
        pango_cairo_show_layout_line(cr, pango_layout_iter_get_line_readonly(iter));
        if (!pango_layout_iter_next_line(iter))
            break;
    }
    pango_layout_iter_free(iter);
    cairo_restore(cr);
    // The same size Font::sizeOf(text, constraint, mode) reports for this text.
    return {text::roundUp(std::min(fit.width, width)), text::roundUp(fit.height)};
}

void GraphicsContext::beginTransparencyLayer() {
    // The group collects all drawing until endTransparencyLayer. The pushed entry is marked as a
    // layer, so restore() stops at it.
    cairo_push_group(cairo_.get());
    states_.push_back(state());
    state().opensLayer = true;
}

void GraphicsContext::endTransparencyLayer(double alpha) {
    // The newest layer is searched from the top of the stack. With no open layer, the call does
    // nothing.
    auto layer = std::find_if(states_.rbegin(), states_.rend(), [](const State& s) { return s.opensLayer; });
    if (layer == states_.rend())
        return;
    // Saves left open inside the layer end with it.
    while (!state().opensLayer)
        popState();
    // Only the layer's own entry is removed here, because cairo_pop_group_to_source does the cairo
    // side. Painting with one alpha makes the whole layer, for example, half transparent as a
    // single image, rather than each overlapping shape separately.
    states_.pop_back();
    cairo_pop_group_to_source(cairo_.get());
    cairo_paint_with_alpha(cairo_.get(), std::clamp(alpha, 0.0, 1.0));
}

} // namespace platform

#pragma once
// GraphicsContext: a drawing state over a cairo context, in points with y growing downwards.
// It either owns an image it draws into (made with a size and a scale; `makeImage()` takes a
// snapshot) or draws into a cairo context it is given (the window shell's). Main thread only,
// one user at a time.
//
// Path operations build the current path; `fillPath()`, `strokePath()` and `clip()` consume
// it. The rect fills, images, text and gradients leave it alone. `save()` / `restore()` cover
// the transform, clip, colours, line width and alpha, but not the current path.
//
// Images and text are drawn upright in the current user space: no flipping is needed.
// Text is drawn in the fill colour.

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

#include <memory>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;

namespace platform {

// Which way a centred arc runs. With y growing downwards, increasing angles turn clockwise on
// the screen: 0 points right, π/2 down, π left, 3π/2 up.
enum class ArcDirection { IncreasingAngle, DecreasingAngle };

// Where a linear gradient paints beyond its two points (flags, may be combined).
enum GradientExtension : unsigned {
    GradientExtendNone = 0,
    GradientDrawsBeforeStart = 1,  // the start colour continues before the start point
    GradientDrawsAfterEnd = 2,     // the end colour continues past the end point
};

class GraphicsContext {
public:
    // Draws into a new, transparent image of `size` points at `scale` pixels per point.
    explicit GraphicsContext(Size size, double scale = 1.0);
    // Draws into `cairo` (a reference is taken), whose user space must already be in points.
    explicit GraphicsContext(cairo_t* cairo);
    ~GraphicsContext();
    GraphicsContext(const GraphicsContext&) = delete;
    GraphicsContext& operator=(const GraphicsContext&) = delete;

    // A copy of what was drawn so far; null when this context does not draw into an image.
    Image makeImage() const;
    Size size() const { return size_; }
    double scale() const { return scale_; }

    // State.
    void save();
    void restore();
    void translate(double tx, double ty);
    void scaleBy(double sx, double sy);
    void rotate(double angle);
    void concat(const AffineTransform& transform);
    // The transform from user space to the context's base space (points of the image).
    AffineTransform currentTransform() const;
    // Multiplies everything drawn from now on (colours, gradients, images, text).
    void setAlpha(double alpha);
    double alpha() const;
    void setFillColor(const Color& color);
    void setStrokeColor(const Color& color);
    void setLineWidth(double width);
    Color fillColor() const;
    Color strokeColor() const;
    double lineWidth() const;

    // Paths.
    void beginPath();
    void moveTo(Point p);
    void lineTo(Point p);
    void curveTo(Point control1, Point control2, Point end);
    // A tangent arc as PostScript's arct: a line from the current point towards `corner`,
    // then an arc of `radius` tangent to the lines current→corner and corner→towards, ending
    // on the second line. Degenerate cases (no turn, zero radius) draw a line to `corner`;
    // without a current point the path starts at `corner`.
    void addArcToPoint(Point corner, Point towards, double radius);
    // An arc around `center` from `startAngle` to `endAngle` (radians); with a current point a
    // line joins it to the arc's start.
    void addArc(Point center, double radius, double startAngle, double endAngle, ArcDirection direction);
    void addRect(const Rect& rect);
    void addEllipseInRect(const Rect& rect);
    void closePath();
    bool hasCurrentPoint() const;
    Point currentPoint() const;

    // Painting the path (non-zero winding), consuming it.
    void fillPath();
    void strokePath();
    // Intersects the clip with the current path, consuming it.
    void clip();
    void clipToRect(const Rect& rect);
    // The clip's bounding box in user space.
    Rect clipBoundingBox() const;

    void fillRect(const Rect& rect);
    void strokeRect(const Rect& rect);
    // Makes the rect transparent, ignoring colours and alpha.
    void clearRect(const Rect& rect);

    // A two-colour linear gradient from `startPoint` (startColor) to `endPoint` (endColor),
    // over the whole clip. Without extension flags only the band between the two points'
    // perpendicular lines is painted. When the points coincide there is no band: with
    // GradientDrawsAfterEnd the clip is filled with endColor, else with GradientDrawsBeforeStart
    // with startColor, else nothing.
    void drawLinearGradient(const Color& startColor, const Color& endColor, Point startPoint, Point endPoint,
                            unsigned extension);

    // Images at their own size in points, or scaled to fill `rect`.
    void drawImage(const Image& image, Point at);
    void drawImage(const Image& image, const Rect& rect);

    // Text in the fill colour. At a point: one line, its top-left at `at`. In a rect: laid
    // out in the rect's width, broken by `mode`, aligned by `alignment`, only the lines that
    // fit the rect's height (at least one). Both answer the size used.
    Size drawText(const std::string& text, Point at, const Font& font);
    Size drawText(const std::string& text, const Rect& rect, const Font& font,
                  LineBreakMode mode = LineBreakMode::WordWrap, TextAlignment alignment = TextAlignment::Left);

    // Draws what follows into a separate group, then blends it onto the context with
    // `alpha` once (a translucent view over its subviews). Pair each begin with an end.
    void beginTransparencyLayer();
    void endTransparencyLayer(double alpha);

    // The cairo context, for platform code that needs more than this class offers.
    cairo_t* cairo() const { return cairo_.get(); }

private:
    struct State {
        Color fill = Color::black();
        Color stroke = Color::black();
        double lineWidth = 1.0;
        double alpha = 1.0;
        bool opensLayer = false;  // pushed by beginTransparencyLayer rather than save
    };
    const State& state() const { return states_.back(); }
    State& state() { return states_.back(); }
    void setSource(const Color& color);
    void popState();

    std::shared_ptr<cairo_t> cairo_;
    Size size_;
    double scale_ = 1.0;
    bool ownsImage_ = false;
    AffineTransform baseInverse_;  // undoes the transform the context started with
    std::vector<State> states_;
};

} // namespace platform

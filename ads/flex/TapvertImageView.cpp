#include "ads/flex/TapvertImageView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tapvert {

using namespace platform;

namespace {

constexpr double pi = std::numbers::pi;

// Markup may give any number; a bevel wider or rounder than the view has no shape to draw.
double bounded(float value, double fallback, double largest) {
    if (!std::isfinite(value)) return fallback;
    return std::clamp(double(value), 0.0, std::max(0.0, largest));
}

} // namespace

TapvertImageView::TapvertImageView(const Rect& frame) : View(frame) {
    setBackgroundColor(Color::clear());
    setOpaque(false);
    setUserInteractionEnabled(true);
}

void TapvertImageView::setImage(Image image) {
    image_ = std::move(image);
    setNeedsDisplay();
}

void TapvertImageView::viewDidAppear() { startAnimation(layer()); }

void TapvertImageView::drawRect(GraphicsContext& context, const Rect&) {
    const Rect& bounds = this->bounds();
    if (!beveled_) {
        context.save();
        context.drawImage(image_, bounds);
        context.restore();
        return;
    }
    const double smallerSide = std::min(bounds.width(), bounds.height());
    const double b = bounded(bevelWidth_, 0.5, smallerSide / 2);
    const double r = bounded(bevelRadius_, 6.5, smallerSide / 2);
    const double m = bounded(bevelCornerMeetingPoint_, 0.5, 1.0);

    // The picture, clipped to the inner rect with corners of radius b + r.
    Rect inner(bounds.minX() + b, bounds.minY() + b, bounds.width() - 2 * b, bounds.height() - 2 * b);
    const double R = b + r;
    context.save();
    context.beginPath();
    context.moveTo({inner.minX(), inner.minY() + R});
    context.addArcToPoint({inner.minX(), inner.maxY()}, {inner.minX() + R, inner.maxY()}, R);
    context.addArcToPoint({inner.maxX(), inner.maxY()}, {inner.maxX(), inner.maxY() - R}, R);
    context.addArcToPoint({inner.maxX(), inner.minY()}, {inner.maxX() - R, inner.minY()}, R);
    context.addArcToPoint({inner.minX(), inner.minY()}, {inner.minX(), inner.minY() + R}, R);
    context.clip();
    context.save();
    context.drawImage(image_, inner);
    context.restore();
    context.restore();

    drawBevel(context, b, r, m);
}

void TapvertImageView::drawBevel(GraphicsContext& context, double b, double r, double m) {
    const Rect& bounds = this->bounds();
    const double sx = bounds.minX() + b / 2, sy = bounds.minY() + b / 2;
    const double ex = bounds.maxX() - b / 2, ey = bounds.maxY() - b / 2;
    // Where the dark and light strokes meet on the top-right and bottom-left corners.
    const double a1 = (1 - m) * 3 * pi / 2 + m * 2 * pi;
    const double a2 = (1 - m) * pi / 2 + m * pi;
    context.setLineWidth(b);

    // Left edge and top-left corner, top edge, top-right corner up to the meeting point.
    context.setStrokeColor(bevelDarkColor_);
    context.beginPath();
    context.moveTo({sx, ey - r});
    context.addArcToPoint({sx, sy}, {sx + r, sy}, r);
    context.addArc({ex - r, sy + r}, r, 3 * pi / 2, a1, ArcDirection::IncreasingAngle);
    context.strokePath();

    // The rest of the top-right corner, right edge, bottom-right corner, bottom edge, and the
    // bottom-left corner up to the meeting point.
    context.setStrokeColor(bevelLightColor_);
    context.beginPath();
    context.addArc({ex - r, sy + r}, r, a1, 2 * pi, ArcDirection::IncreasingAngle);
    context.addArcToPoint({ex, ey}, {ex - r, ey}, r);
    context.addArc({sx + r, ey - r}, r, pi / 2, a2, ArcDirection::IncreasingAngle);
    context.strokePath();

    // The rest of the bottom-left corner.
    context.setStrokeColor(bevelDarkColor_);
    context.beginPath();
    context.addArc({sx + r, ey - r}, r, a2, pi, ArcDirection::IncreasingAngle);
    context.strokePath();
}

void TapvertImageView::touchesBegan(const TouchSet& touches, const Event& event) {
    touches_.record(touches, false, *this);
    View::touchesBegan(touches, event);
}

void TapvertImageView::touchesEnded(const TouchSet& touches, const Event& event) {
    touches_.record(touches, true, *this);
    View::touchesEnded(touches, event);
}

} // namespace tapvert

/*
 * Draws the twelve-spoke spinner and turns it with a repeating discrete rotation animation on its
 * layer. Start and stop both check animating_, so a repeated call does nothing. Visibility follows
 * animating_ together with hidesWhenStopped_, and both constructors start hidden because nothing
 * is animating yet.
 */
#include "platform/ui/controls/ActivityIndicatorView.h"

#include "platform/ui/animation/Animation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorViewStyle style)
    : View(Rect({0, 0}, sizeForStyle(style))), style_(style) {
    setOpaque(false);
    setUserInteractionEnabled(false);
    setHidden(true);
}

ActivityIndicatorView::ActivityIndicatorView(const Rect& frame)
    : View(frame), style_(ActivityIndicatorViewStyle::White) {
    setOpaque(false);
    setUserInteractionEnabled(false);
    setHidden(true);
}

Size ActivityIndicatorView::sizeForStyle(ActivityIndicatorViewStyle style) {
    return style == ActivityIndicatorViewStyle::WhiteLarge ? Size{37, 37} : Size{20, 20};
}

void ActivityIndicatorView::setStyle(ActivityIndicatorViewStyle style) {
    style_ = style;
    setNeedsDisplay();
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides) {
    hidesWhenStopped_ = hides;
    // While animating, the view stays shown; the new setting only shows at the next stop.
    if (!animating_) setHidden(hides);
}

void ActivityIndicatorView::startAnimating() {
    if (animating_) return;
    animating_ = true;
    setHidden(false);
    // One step of the twelve per 1/12 s: a discrete turn through the twelve angles each second.
    auto spin = KeyframeAnimation::create("transform.rotation");
    spin->calculationMode = KeyframeCalculationMode::Discrete;
    // The values are 0, π/6, … 11π/6, so the twelve keyframes share the 1.0 s duration.
    for (int step = 0; step < kSpokeCount; ++step) spin->values.push_back(2 * std::numbers::pi * step / kSpokeCount);
    spin->duration = 1.0;
    spin->repeatCount = Animation::kRepeatForever;
    // stopAnimating removes the animation by this same key.
    layer().addAnimation(spin, kSpinAnimationKey);
}

void ActivityIndicatorView::stopAnimating() {
    if (!animating_) return;
    animating_ = false;
    layer().removeAnimation(kSpinAnimationKey);
    if (hidesWhenStopped_) setHidden(true);
}

void ActivityIndicatorView::drawRect(GraphicsContext& context, const Rect&) {
    const Rect& b = bounds();
    // The radius is half the smaller side. A 20 x 20 view gives radius 10: spokes run from 5 to 9
    // out from the centre and are 2 wide.
    double radius = std::min(b.width(), b.height()) / 2;
    // Empty or zero-sized bounds draw nothing.
    if (radius <= 0) return;
    double shade = style_ == ActivityIndicatorViewStyle::Gray ? 0.5 : 1.0;
    Point c = b.center();
    context.setLineWidth(radius * 0.2);
    // Spoke 0 points up and is the brightest; the others fade anticlockwise behind it, so the
    // turn (clockwise on the screen) leads with the bright end.
    for (int i = 0; i < kSpokeCount; ++i) {
        double angle = -std::numbers::pi / 2 + 2 * std::numbers::pi * i / kSpokeCount;
        // i = 0 gives alpha 1.0; i = 11 gives about 0.93; i = 1 (just clockwise of the top) gives
        // about 0.22, the dimmest.
        double alpha = 1.0 - 0.85 * double((kSpokeCount - i) % kSpokeCount) / kSpokeCount;
        double dx = std::cos(angle), dy = std::sin(angle);
        context.setStrokeColor(Color::white(shade, alpha));
        context.beginPath();
        context.moveTo({c.x + dx * radius * 0.5, c.y + dy * radius * 0.5});
        context.lineTo({c.x + dx * radius * 0.9, c.y + dy * radius * 0.9});
        context.strokePath();
    }
}

} // namespace platform

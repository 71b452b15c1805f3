#include "ads/flex/TapvertGradientView.h"

#include <cmath>

namespace tapvert {

using namespace platform;

TapvertGradientView::TapvertGradientView(const Rect& frame, const Color& baseColor, float initialAlpha,
                                         float endPointY)
    : View(frame), baseGradientColor_(baseColor), initialAlpha_(initialAlpha), endPointY_(endPointY) {
    setOpaque(true);
}

void TapvertGradientView::viewDidAppear() { startAnimation(layer()); }

void TapvertGradientView::drawRect(GraphicsContext& context, const Rect&) {
    const double w = bounds().width(), h = bounds().height();
    Rect whole(0, 0, w, h);
    context.clipToRect(whole);
    context.setFillColor(Color::white());
    context.fillRect(whole);
    // An end point that is not a number cannot place the gradient: show the colour as it is.
    double endY = std::isfinite(endPointY_) ? endPointY_ * h : 0.0;
    context.drawLinearGradient(baseGradientColor_.withAlpha(initialAlpha_), baseGradientColor_, Point{w / 2, 0},
                               Point{w / 2, endY}, GradientDrawsAfterEnd);
}

} // namespace tapvert

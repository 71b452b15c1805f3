/*
 * Paints the shared bar background. The style picks four colours and an alpha, then a gradient
 * fills the top half, a flat colour fills the bottom half and a highlight line sits on the top
 * edge, all inside a saved and restored context state.
 */
#include "platform/ui/controls/BarStyle.h"

namespace platform {

void drawBarBackground(GraphicsContext& context, const Rect& rect, BarStyle style) {
    Color top, middle, bottom, highlight;
    double alpha = 1.0;
    switch (style) {
    case BarStyle::Default:
        top = Color::rgba(0.69, 0.74, 0.80);
        middle = Color::rgba(0.53, 0.61, 0.70);
        bottom = Color::rgba(0.43, 0.52, 0.62);
        highlight = Color::rgba(0.80, 0.84, 0.88);
        break;
    case BarStyle::BlackTranslucent:
        // The translucent style uses the black colours at half the alpha.
        alpha = 0.5;
        [[fallthrough]];
    case BarStyle::Black:
        top = Color::white(0.30, 1);
        middle = Color::white(0.12, 1);
        bottom = Color::white(0.0, 1);
        highlight = Color::white(0.40, 1);
        break;
    }
    context.save();
    // Multiplies rather than replaces, so any alpha already set is kept; for example 0.8 with the
    // translucent style gives 0.4.
    context.setAlpha(context.alpha() * alpha);
    context.clipToRect(rect);
    // For example, a rect at y 20 that is 44 tall gives midY 42.
    double midY = rect.minY() + rect.height() / 2;
    // A glossy bar: the upper half fades, the lower half is flat and darker.
    context.drawLinearGradient(top, middle, {rect.minX(), rect.minY()}, {rect.minX(), midY}, GradientExtendNone);
    context.setFillColor(bottom);
    context.fillRect(Rect(rect.minX(), midY, rect.width(), rect.maxY() - midY));
    context.setFillColor(highlight);
    // Drawn last, so the one-point line lies over the gradient.
    context.fillRect(Rect(rect.minX(), rect.minY(), rect.width(), 1));
    context.restore();
}

} // namespace platform

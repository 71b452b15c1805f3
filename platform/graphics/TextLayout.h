#pragma once
// Internal to platform/graphics: the one way text is laid out with pango, shared by Font
// (measuring) and GraphicsContext (drawing) so that both agree to the point. Main thread only.

#include "platform/foundation/GLibPtr.h"
#include "platform/graphics/Font.h"

#include <pango/pangocairo.h>

#include <string>

namespace platform::text {

// Settings every layout uses: unhinted metrics and unrounded glyph positions, so a layout
// measures the same at any scale and with or without a display.
void configureContext(PangoContext* context);

// A context for measuring off any surface (one per thread, never freed).
PangoContext* measuringContext();

// `width` < 0 means unconstrained. One-line modes never wrap; truncating modes ellipsize at
// `width`; WordWrapTruncatingTail ellipsizes the last line that fits `height` (< 0: one line).
GObjectPtr<PangoLayout> makeLayout(PangoContext* context, const std::string& text, const Font& font, double width,
                                   LineBreakMode mode, TextAlignment alignment, double height = -1);

// The lines of `layout` that fit in `maxHeight` (at least one), with the size they cover in
// points: the widest kept line's logical width and the bottom of the last kept line.
struct Fit {
    int lines = 0;
    double width = 0;
    double height = 0;
};
Fit fitLines(PangoLayout* layout, double maxHeight);

// Sizes in points rounded up, forgiving the tiny excess of floating-point sums.
double roundUp(double points);

} // namespace platform::text

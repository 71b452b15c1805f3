#include "platform/ui/controls/Toolbar.h"

namespace platform {

Toolbar::Toolbar(const Rect& frame) : View(frame) {}

void Toolbar::setBarStyle(BarStyle style) {
    barStyle_ = style;
    setNeedsDisplay();
}

void Toolbar::drawRect(GraphicsContext& context, const Rect&) { drawBarBackground(context, bounds(), barStyle_); }

} // namespace platform

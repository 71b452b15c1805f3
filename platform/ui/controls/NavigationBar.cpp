#include "platform/ui/controls/NavigationBar.h"

namespace platform {

NavigationBar::NavigationBar(const Rect& frame) : View(frame) {
    setAutoresizingMask(AutoresizingFlexibleWidth);
}

void NavigationBar::setBarStyle(BarStyle style) {
    barStyle_ = style;
    setNeedsDisplay();
}

void NavigationBar::setTitle(const std::string& title) {
    title_ = title;
    setNeedsDisplay();
}

void NavigationBar::drawRect(GraphicsContext& context, const Rect& rect) {
    drawBarBackground(context, bounds(), barStyle_);
    if (title_.empty()) return;
    Font font = Font::boldSystemFont(20);
    Size size = font.sizeOf(title_);
    Rect area(bounds().minX() + 8, bounds().minY() + (bounds().height() - size.height) / 2, bounds().width() - 16,
              size.height);
    context.setFillColor(barStyle_ == BarStyle::Default ? Color::white() : Color::white(0.9, 1));
    context.drawText(title_, area, font, LineBreakMode::TruncateTail, TextAlignment::Center);
}

} // namespace platform

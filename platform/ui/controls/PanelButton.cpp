/*
 * Draws a button for the modal panels. It fills and outlines a rounded face in colours chosen by
 * its style, then draws the title centred and truncated in the middle, in bold when the button is
 * the default. The pressed look follows the Control's highlighted state. addRoundedRectPath is
 * declared in the header, so it is available to other drawing code as well.
 */
#include "platform/ui/controls/PanelButton.h"

#include <algorithm>

namespace platform {

void addRoundedRectPath(GraphicsContext& context, const Rect& rect, double radius) {
    // The radius is held within half the shorter side, so the corners never overlap. A 20 by 10
    // rect asked for radius 6 gets 5.
    radius = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
    // The path starts just past the top-left corner. Each addArcToPoint rounds the corner it
    // names, heading towards the next corner.
    context.moveTo({rect.minX() + radius, rect.minY()});
    context.addArcToPoint({rect.maxX(), rect.minY()}, {rect.maxX(), rect.maxY()}, radius);
    context.addArcToPoint({rect.maxX(), rect.maxY()}, {rect.minX(), rect.maxY()}, radius);
    context.addArcToPoint({rect.minX(), rect.maxY()}, {rect.minX(), rect.minY()}, radius);
    context.addArcToPoint({rect.minX(), rect.minY()}, {rect.maxX(), rect.minY()}, radius);
    context.closePath();
}

PanelButton::PanelButton(const std::string& title, PanelButtonStyle style) : title_(title), style_(style) {
    setOpaque(false);
}

void PanelButton::setDefault(bool isDefault) {
    default_ = isDefault;
    setNeedsDisplay();
}

void PanelButton::drawRect(GraphicsContext& context, const Rect&) {
    struct Look {
        Color face, pressedFace, border, title;
    };
    Look look;
    switch (style_) {
    case PanelButtonStyle::AlertButton:
        // Alert buttons are translucent white over the panel, and brighter while pressed.
        look = {Color::white(1, 0.22), Color::white(1, 0.5), Color::white(1, 0.55), Color::white()};
        break;
    case PanelButtonStyle::SheetButton:
        look = {Color::white(0.94, 1), Color::rgba(0.2, 0.4, 0.85), Color::white(0.3, 1), Color::white(0.1, 1)};
        break;
    case PanelButtonStyle::SheetCancel:
        look = {Color::white(0.22, 1), Color::rgba(0.2, 0.4, 0.85), Color::white(0.05, 1), Color::white()};
        break;
    case PanelButtonStyle::SheetDestructive:
        look = {Color::rgba(0.8, 0.1, 0.1), Color::rgba(0.55, 0.05, 0.05), Color::rgba(0.4, 0, 0), Color::white()};
        break;
    }
    bool pressed = isHighlighted();
    // Insetting by half a point keeps the 1-point outline inside the bounds.
    Rect face = bounds().insetBy(0.5, 0.5);
    context.beginPath();
    addRoundedRectPath(context, face, kCornerRadius);
    context.setFillColor(pressed ? look.pressedFace : look.face);
    context.fillPath();
    context.beginPath();
    addRoundedRectPath(context, face, kCornerRadius);
    context.setStrokeColor(look.border);
    context.setLineWidth(1);
    context.strokePath();

    Font font = default_ ? Font::boldSystemFont(18) : Font::systemFont(18);
    // The title is measured with 6 points kept clear on each side, the same width the titleRect
    // below is given.
    Size size = font.sizeOf(title_, bounds().width() - 12, LineBreakMode::TruncateMiddle);
    Rect titleRect(bounds().minX() + 6, bounds().minY() + (bounds().height() - size.height) / 2, bounds().width() - 12,
                   size.height);
    // A pressed SheetButton gets a blue face, so its dark title switches to white. Every other
    // case uses the style's title colour.
    context.setFillColor(pressed && style_ == PanelButtonStyle::SheetButton ? Color::white() : look.title);
    context.drawText(title_, titleRect, font, LineBreakMode::TruncateMiddle, TextAlignment::Center);
}

} // namespace platform

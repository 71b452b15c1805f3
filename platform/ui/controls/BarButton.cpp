/*
 * Shows one BarButtonItem as a control. Its width comes from the item's image, symbol or label,
 * and drawing picks among those three looks in the same order. Touch up inside performs the item.
 * Spaces and a null item take zero width and draw nothing. The button copies the item's enabled
 * state only in refresh, so refresh must follow any change to it.
 */
#include "platform/ui/controls/BarButton.h"

#include "platform/graphics/Font.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

namespace {
constexpr double kTextPadding = 10;
constexpr double kImagePadding = 8;
constexpr double kSymbolWidth = 40;
constexpr double kDisabledAlpha = 0.4;

Font itemFont() { return Font::boldSystemFont(12); }
} // namespace

// refresh runs before sizing so the enabled state is set. The width then comes from the content
// and the height is fixed at 30.
BarButton::BarButton(std::shared_ptr<BarButtonItem> item) : Control(Rect{}), item_(std::move(item)) {
    setOpaque(false);
    refresh();
    setFrame({0, 0, sizeThatFits({}).width, kHeight});
    // The item rides along: its action may drop the bar, and this button with it.
    addAction(ControlEventTouchUpInside, [item = item_](Control&) {
        // perform also checks the item's own enabled flag, so a button left enabled still won't
        // run a disabled item's action.
        if (item) item->perform();
    });
}

void BarButton::refresh() {
    // A null item leaves the button disabled.
    setEnabled(item_ && item_->isEnabled());
    setNeedsDisplay();
}

// Only these four system items draw a symbol. Others, such as Done or Edit, fall through to the
// text capsule with their words from label().
bool BarButton::drawsSymbol() const {
    if (!item_ || !item_->systemItem()) return false;
    switch (*item_->systemItem()) {
    case BarButtonSystemItem::Refresh:
    case BarButtonSystemItem::Stop:
    case BarButtonSystemItem::Action:
    case BarButtonSystemItem::Add: return true;
    default: return false;
    }
}

Size BarButton::sizeThatFits(Size) const {
    if (!item_ || item_->isSpace()) return {0, kHeight};
    if (!item_->image().isNull())
        return {std::max(kHeight, item_->image().size().width + 2 * kImagePadding), kHeight};
    if (drawsSymbol()) return {kSymbolWidth, kHeight};
    // The text width is rounded up, plus 10 on each side: a label measuring 31.4 gives 32 + 20 =
    // 52.
    return {std::ceil(itemFont().sizeOf(item_->label()).width) + 2 * kTextPadding, kHeight};
}

void BarButton::drawRect(GraphicsContext& context, const Rect&) {
    if (!item_ || item_->isSpace()) return;
    context.save();
    // Multiplying keeps any alpha the caller already lowered and dims it to 40% of that.
    // save/restore keeps this and later colour changes from leaking out.
    if (!isEnabled()) context.setAlpha(context.alpha() * kDisabledAlpha);
    const Rect box = bounds();
    // The highlight is filled before the content, so it sits underneath it.
    if (isHighlighted()) {
        context.setFillColor(Color::white(1, 0.25));
        context.fillRect(box);
    }
    // Same precedence as sizeThatFits, so the drawn look matches the measured width.
    if (!item_->image().isNull()) {
        Size size = item_->image().size();
        context.drawImage(item_->image(), Rect(box.midX() - size.width / 2, box.midY() - size.height / 2, size.width,
                                               size.height));
    } else if (drawsSymbol()) {
        drawSymbol(context, box);
    } else {
        // A capsule with the text: blue for Done, the bar's grey otherwise.
        const bool done = item_->style() == BarButtonItemStyle::Done;
        const Rect capsule = box.insetBy(1, 1);
        context.beginPath();
        // Four arcs of radius 5 through the corners of the box inset by 1 trace a rounded
        // rectangle.
        context.addArcToPoint({capsule.minX(), capsule.minY()}, {capsule.maxX(), capsule.minY()}, 5);
        context.addArcToPoint({capsule.maxX(), capsule.minY()}, {capsule.maxX(), capsule.maxY()}, 5);
        context.addArcToPoint({capsule.maxX(), capsule.maxY()}, {capsule.minX(), capsule.maxY()}, 5);
        context.addArcToPoint({capsule.minX(), capsule.maxY()}, {capsule.minX(), capsule.minY()}, 5);
        context.closePath();
        context.setFillColor(done ? Color::rgba(0.20, 0.42, 0.86) : Color::rgba(0.36, 0.45, 0.57));
        context.fillPath();
        context.setFillColor(Color::white());
        Font font = itemFont();
        Size size = font.sizeOf(item_->label());
        // The text spans the full width, centred vertically by its measured height; a label wider
        // than the box is cut at the tail.
        context.drawText(item_->label(), Rect(box.minX(), box.midY() - size.height / 2, box.width(), size.height), font,
                         LineBreakMode::TruncateTail, TextAlignment::Center);
    }
    context.restore();
}

// Reached only when drawsSymbol() is true, so systemItem() holds a value when dereferenced.
void BarButton::drawSymbol(GraphicsContext& context, const Rect& box) const {
    const Point c{box.midX(), box.midY()};
    context.setStrokeColor(Color::white());
    context.setFillColor(Color::white());
    context.setLineWidth(2.5);
    switch (*item_->systemItem()) {
    case BarButtonSystemItem::Refresh: {
        // Most of a circle, with an arrowhead at its open end.
        const double r = 8;
        context.beginPath();
        // From −60° round to 270° is 330° of arc, leaving a 30° opening.
        context.addArc(c, r, -std::numbers::pi / 3, 1.5 * std::numbers::pi, ArcDirection::IncreasingAngle);
        context.strokePath();
        // The tip is the arc's start point: (c.x + 4, c.y − 6.93) for r = 8.
        const Point tip{c.x + r * std::cos(-std::numbers::pi / 3), c.y + r * std::sin(-std::numbers::pi / 3)};
        context.beginPath();
        context.moveTo({tip.x - 5, tip.y - 4});
        context.lineTo({tip.x + 4, tip.y - 4});
        context.lineTo({tip.x + 1, tip.y + 5});
        context.closePath();
        context.fillPath();
        break;
    }
    // Two 14-point diagonals crossing at the centre.
    case BarButtonSystemItem::Stop:
        context.beginPath();
        context.moveTo({c.x - 7, c.y - 7});
        context.lineTo({c.x + 7, c.y + 7});
        context.moveTo({c.x + 7, c.y - 7});
        context.lineTo({c.x - 7, c.y + 7});
        context.strokePath();
        break;
    case BarButtonSystemItem::Action:
        // A tray with an arrow leaving it.
        context.setLineWidth(2);
        context.beginPath();
        context.moveTo({c.x - 4, c.y - 6});
        context.lineTo({c.x - 10, c.y - 6});
        context.lineTo({c.x - 10, c.y + 9});
        context.lineTo({c.x + 8, c.y + 9});
        context.lineTo({c.x + 8, c.y + 3});
        context.strokePath();
        context.beginPath();
        context.moveTo({c.x - 4, c.y + 4});
        context.curveTo({c.x - 3, c.y - 4}, {c.x + 2, c.y - 6}, {c.x + 6, c.y - 6});
        context.strokePath();
        context.beginPath();
        context.moveTo({c.x + 11, c.y - 6});
        context.lineTo({c.x + 5, c.y - 11});
        context.lineTo({c.x + 5, c.y - 1});
        context.closePath();
        context.fillPath();
        break;
    // A plus with 16-point arms.
    case BarButtonSystemItem::Add:
        context.beginPath();
        context.moveTo({c.x - 8, c.y});
        context.lineTo({c.x + 8, c.y});
        context.moveTo({c.x, c.y - 8});
        context.lineTo({c.x, c.y + 8});
        context.strokePath();
        break;
    default: break;
    }
}

} // namespace platform

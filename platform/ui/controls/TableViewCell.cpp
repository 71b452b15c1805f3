/*
 * Draws one table row. The label is inset 10 points on each side and stops one point short of the
 * bottom, where drawRect() paints a light grey separator line. setSelected() swaps a blue
 * background with white text for a white background with black text.
 */
#include "platform/ui/controls/TableViewCell.h"

namespace platform {

namespace {
constexpr double kTextInset = 10.0;
const Color kSelectedColor{0.02, 0.45, 0.92, 1.0};
} // namespace

TableViewCell::TableViewCell(const std::string& reuseIdentifier, const Rect& frame)
    : View(frame), reuseIdentifier_(reuseIdentifier), textLabel_(std::make_shared<Label>()) {
    setBackgroundColor(Color::white());
    textLabel_->setBackgroundColor(std::nullopt);
    textLabel_->setFont(Font("Helvetica-Bold", 20));
}

const std::shared_ptr<Label>& TableViewCell::textLabel() {
    // Not in the constructor: a view can take subviews only once it is shared.
    if (!textLabel_->superview()) {
        addSubview(textLabel_);
        setNeedsLayout();
    }
    return textLabel_;
}

void TableViewCell::setSelected(bool selected) {
    // Repeated calls with the same state leave the colours alone.
    if (selected == selected_) return;
    selected_ = selected;
    setBackgroundColor(selected ? kSelectedColor : Color::white());
    textLabel_->setTextColor(selected ? Color::white() : Color::black());
}

void TableViewCell::layoutSubviews() {
    Rect area = bounds();
    // Leaving the bottom point out keeps the label off the separator; the width is clamped to 0
    // for cells narrower than 20 points.
    textLabel_->setFrame(Rect(kTextInset, 0, std::max(0.0, area.width() - 2 * kTextInset), std::max(0.0, area.height() - 1)));
}

void TableViewCell::drawRect(GraphicsContext& context, const Rect&) {
    context.setFillColor(Color::white(0.88, 1.0));
    context.fillRect(Rect(0, bounds().height() - 1, bounds().width(), 1));
}

} // namespace platform

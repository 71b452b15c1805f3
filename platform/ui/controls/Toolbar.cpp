/*
 * Lays out a toolbar's items. setItems() makes one BarButton per item, spaces included, so
 * buttons_ stays index-aligned with items_, but only buttons for non-space items become subviews.
 * layoutSubviews() adds up the widths of everything but flexible spaces, splits the remaining
 * width equally among the flexible spaces, and places buttons left to right, centred vertically.
 */
#include "platform/ui/controls/Toolbar.h"

namespace platform {

Toolbar::Toolbar(const Rect& frame) : View(frame) {}

void Toolbar::setBarStyle(BarStyle style) {
    barStyle_ = style;
    setNeedsDisplay();
}

void Toolbar::setTintColor(std::optional<Color> color) {
    tintColor_ = color;
    setNeedsDisplay();
}

void Toolbar::setItems(std::vector<std::shared_ptr<BarButtonItem>> items) {
    for (auto& button : buttons_) button->removeFromSuperview();
    buttons_.clear();
    items_ = std::move(items);
    for (const auto& item : items_) {
        auto button = std::make_shared<BarButton>(item);
        buttons_.push_back(button);
        // A space still gets a button so that indexes line up; that button is measured for width
        // but never shown.
        if (!item->isSpace()) addSubview(button);
    }
    setNeedsLayout();
    setNeedsDisplay();
}

std::shared_ptr<BarButton> Toolbar::buttonForItem(const BarButtonItem& item) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == &item && !item.isSpace()) return buttons_[i];
    return nullptr;
}

void Toolbar::layoutSubviews() {
    const Rect area = bounds().insetBy(kMargin, 0);
    double fixed = 0;
    int flexible = 0;
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i]->isFlexibleSpace()) ++flexible;
        else fixed += buttons_[i]->sizeThatFits({}).width;
    }
    // With a 308-point area, 100 points fixed and two flexible spaces, each space takes 104; if
    // the fixed widths exceed the area, the spaces get 0.
    const double share = flexible > 0 ? std::max(0.0, area.width() - fixed) / flexible : 0;
    double x = area.minX();
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i]->isFlexibleSpace()) {
            x += share;
            continue;
        }
        const double width = buttons_[i]->sizeThatFits({}).width;
        buttons_[i]->refresh();
        buttons_[i]->setFrame(Rect(x, bounds().midY() - BarButton::kHeight / 2, width, BarButton::kHeight));
        x += width;
    }
}

void Toolbar::drawRect(GraphicsContext& context, const Rect&) {
    drawBarBackground(context, bounds(), barStyle_);
    if (tintColor_) {
        // A tint washes the bar in its colour, keeping the sheen.
        context.save();
        // Half the tint's alpha lets the bar's background show through.
        context.setFillColor(Color{tintColor_->red, tintColor_->green, tintColor_->blue, 0.5 * tintColor_->alpha});
        context.fillRect(bounds());
        context.restore();
    }
}

} // namespace platform

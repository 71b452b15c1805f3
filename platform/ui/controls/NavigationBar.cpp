/*
 * Draws the bar along the top of a screen and turns its top navigation item into a centred title
 * and left and right BarButton subviews. setItems moves the change handler from the old items to
 * the new top item and calls showTopItem. showTopItem rebuilds both buttons and copies the item's
 * title. layoutSubviews places the buttons at the ends of the bar, and drawRect fits the title
 * between them. Every setter only marks the view for redisplay or relayout, so painting happens
 * later in drawRect.
 */
#include "platform/ui/controls/NavigationBar.h"

namespace platform {

NavigationBar::NavigationBar(const Rect& frame) : View(frame) {
    setAutoresizingMask(AutoresizingFlexibleWidth);
}

void NavigationBar::setBarStyle(BarStyle style) {
    barStyle_ = style;
    setNeedsDisplay();
}

void NavigationBar::setTintColor(std::optional<Color> color) {
    tintColor_ = color;
    setNeedsDisplay();
}

void NavigationBar::setTitle(const std::string& title) {
    title_ = title;
    setNeedsDisplay();
}

void NavigationBar::setItems(std::vector<std::shared_ptr<NavigationItem>> items) {
    // Handlers are cleared on every old item, so an item that is dropped or no longer on top stops
    // redrawing this bar. An item that stays on top gets a new handler just below.
    for (auto& item : items_) item->setChangeHandler({});
    items_ = std::move(items);
    if (auto top = topItem()) {
        // The item is owned by the bar through items_, so a handler holding the bar strongly would
        // make a cycle that keeps both alive.
        std::weak_ptr<NavigationBar> weak = sharedAs<NavigationBar>();
        top->setChangeHandler([weak] {
            if (auto bar = weak.lock()) bar->showTopItem();
        });
    }
    // This runs even for an empty list, so the old buttons are removed. The title stays at
    // whatever was last set, because setTitle is only called when there is a top item.
    showTopItem();
}

void NavigationBar::showTopItem() {
    auto top = topItem();
    // The buttons are never reused. Any change to the top item, even to its title alone, throws
    // both away and builds new ones from the item's current bar button items.
    for (auto* button : {&leftButton_, &rightButton_}) {
        if (*button) (*button)->removeFromSuperview();
        button->reset();
    }
    if (top) {
        if (top->leftBarButtonItem()) leftButton_ = std::make_shared<BarButton>(top->leftBarButtonItem());
        if (top->rightBarButtonItem()) rightButton_ = std::make_shared<BarButton>(top->rightBarButtonItem());
        for (auto* button : {&leftButton_, &rightButton_})
            if (*button) addSubview(*button);
        setTitle(top->title());
    }
    setNeedsLayout();
}

void NavigationBar::layoutSubviews() {
    // This centres the buttons vertically; on a 44-point bar, y is 22 - BarButton::kHeight / 2.
    const double y = bounds().midY() - BarButton::kHeight / 2;
    if (leftButton_) {
        // refresh runs before sizeThatFits, so the width is measured after the button has
        // refreshed.
        leftButton_->refresh();
        leftButton_->setFrame(
            Rect(bounds().minX() + kButtonMargin, y, leftButton_->sizeThatFits({}).width, BarButton::kHeight));
    }
    if (rightButton_) {
        rightButton_->refresh();
        const double width = rightButton_->sizeThatFits({}).width;
        rightButton_->setFrame(Rect(bounds().maxX() - kButtonMargin - width, y, width, BarButton::kHeight));
    }
}

void NavigationBar::drawRect(GraphicsContext& context, const Rect& rect) {
    drawBarBackground(context, bounds(), barStyle_);
    if (tintColor_) {
        context.save();
        // The tint is laid over the bar style's background at half its alpha, so an opaque tint is
        // drawn at 0.5.
        context.setFillColor(Color{tintColor_->red, tintColor_->green, tintColor_->blue, 0.5 * tintColor_->alpha});
        context.fillRect(bounds());
        context.restore();
    }
    if (title_.empty()) return;
    Font font = Font::boldSystemFont(20);
    Size size = font.sizeOf(title_);
    // The title keeps clear of the buttons at either end.
    double inset = 8;
    // The same inset is used on both sides, so the title stays centred on the bar. For example, a
    // 60-wide left button and no right button gives max(8, 60 + 10) = 70, which leaves 180 points
    // of a 320-wide bar for the title. The inset uses the frames set by the last layoutSubviews.
    for (const auto* button : {&leftButton_, &rightButton_})
        if (*button) inset = std::max(inset, (*button)->frame().width() + 2 * kButtonMargin);
    Rect area(bounds().minX() + inset, bounds().minY() + (bounds().height() - size.height) / 2,
              bounds().width() - 2 * inset, size.height);
    context.setFillColor(barStyle_ == BarStyle::Default ? Color::white() : Color::white(0.9, 1));
    context.drawText(title_, area, font, LineBreakMode::TruncateTail, TextAlignment::Center);
}

} // namespace platform

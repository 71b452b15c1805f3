/*
 * Builds an action sheet's buttons in a fixed order, gives each button a style from the
 * destructive and cancel indices, and stacks them full width at the bottom of the screen under an
 * optional title. A press ends in notifyDelegate, which reaches the delegate only while it is
 * still alive.
 */
#include "platform/ui/controls/ActionSheet.h"

#include <algorithm>

namespace platform {

namespace {
constexpr double kMargin = 20;
constexpr double kGap = 8;
const Font& titleFont() {
    static const Font font = Font::systemFont(14);
    return font;
}
} // namespace

std::shared_ptr<ActionSheet> ActionSheet::create(const std::string& title, std::weak_ptr<ActionSheetDelegate> delegate,
                                                 const std::optional<std::string>& cancelButtonTitle,
                                                 const std::optional<std::string>& destructiveButtonTitle,
                                                 const std::vector<std::string>& otherButtonTitles) {
    std::shared_ptr<ActionSheet> sheet(new ActionSheet());
    sheet->setTitle(title);
    sheet->delegate_ = std::move(delegate);
    if (destructiveButtonTitle) {
        sheet->destructiveButtonIndex_ = 0; // before the button is made: its look depends on it
        sheet->addButtonWithTitle(*destructiveButtonTitle);
    }
    for (const auto& other : otherButtonTitles) sheet->addButtonWithTitle(other);
    // The cancel button is added after every other button, so it always comes last in the order.
    if (cancelButtonTitle) sheet->setCancelButtonIndex(sheet->addButtonWithTitle(*cancelButtonTitle));
    // Return takes the first ordinary choice, never the destructive one.
    if (!otherButtonTitles.empty()) sheet->setDefaultButtonIndex(destructiveButtonTitle ? 1 : 0);
    return sheet;
}

PanelButtonStyle ActionSheet::styleForButtonAtIndex(int index) const {
    // Cancel is tested first, so it wins if both indices ever match.
    if (index == cancelButtonIndex()) return PanelButtonStyle::SheetCancel;
    if (index == destructiveButtonIndex_) return PanelButtonStyle::SheetDestructive;
    return PanelButtonStyle::SheetButton;
}

void ActionSheet::layoutPanel(const Rect& screen) {
    const double inner = screen.width() - 2 * kMargin;
    double y = kMargin;
    Size titleSize{};
    if (!title().empty()) {
        // The title is measured at the inner width (screen width minus 40) and its height is
        // capped at a third of the screen height.
        titleSize = titleFont().sizeOf(title(), Size{inner, screen.height() / 3});
        auto& titleView = titleLabel();
        titleView->setFont(titleFont());
        titleView->setTextColor(Color::white(0.85, 1));
        titleView->setFrame(Rect(kMargin, y - 4, inner, titleSize.height));
        y += titleSize.height + kGap;
    } else {
        titleLabel()->setFrame({});
    }
    bool first = true;
    for (int i = 0; i < numberOfButtons(); ++i) {
        // There is no gap before the first button, 8 between buttons and 16 before the cancel
        // button. With no title and three buttons, cancel last: 20..64, 72..116, 132..176, giving
        // a height of 196.
        if (!first) y += i == cancelButtonIndex() ? 2 * kGap : kGap;
        buttonAtIndex(i)->setFrame(Rect(kMargin, y, inner, kButtonHeight));
        y += kButtonHeight;
        first = false;
    }
    // The height is clamped to the screen. Because the frame is anchored at the bottom, buttons
    // placed past that height fall outside it.
    double height = std::min(screen.height(), y + kMargin);
    setFrame(Rect(screen.minX(), screen.maxY() - height, screen.width(), height));
}

void ActionSheet::drawRect(GraphicsContext& context, const Rect&) {
    Rect area = bounds();
    context.setFillColor(Color::rgba(0.1, 0.1, 0.12, 0.9));
    context.fillRect(area);
    context.setFillColor(Color::white(1, 0.35));
    context.fillRect(Rect(area.minX(), area.minY(), area.width(), 1));
}

void ActionSheet::notifyDelegate(int index) {
    // The delegate is held weakly; if it is gone, the press is dropped.
    if (auto delegate = delegate_.lock()) delegate->actionSheet(*this, index);
}

} // namespace platform

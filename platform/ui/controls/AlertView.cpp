/*
 * Builds an alert with the cancel button first, lays out title, message and buttons in a
 * fixed-width panel centred across the screen and set slightly above its middle, and draws a
 * rounded, outlined panel. The text height is budgeted from what the buttons leave, so long text
 * is measured within that room instead of pushing the buttons down.
 */
#include "platform/ui/controls/AlertView.h"

#include <algorithm>

namespace platform {

namespace {
constexpr double kPadding = 16;
constexpr double kGap = 8;
const Font& titleFont() {
    static const Font font = Font::boldSystemFont(18);
    return font;
}
const Font& messageFont() {
    static const Font font = Font::systemFont(16);
    return font;
}
} // namespace

std::shared_ptr<AlertView> AlertView::create(const std::string& title, const std::string& message,
                                             std::weak_ptr<AlertViewDelegate> delegate,
                                             const std::optional<std::string>& cancelButtonTitle,
                                             const std::vector<std::string>& otherButtonTitles) {
    std::shared_ptr<AlertView> alert(new AlertView());
    alert->setTitle(title);
    alert->setMessage(message);
    alert->delegate_ = std::move(delegate);
    if (cancelButtonTitle) alert->setCancelButtonIndex(alert->addButtonWithTitle(*cancelButtonTitle));
    for (const auto& other : otherButtonTitles) alert->addButtonWithTitle(other);
    return alert;
}

void AlertView::layoutPanel(const Rect& screen) {
    // 284 minus twice 16 leaves an inner width of 252.
    const double inner = kWidth - 2 * kPadding;
    // Text never pushes the buttons off the screen: it gets what the buttons leave.
    bool sideBySide = numberOfButtons() == 2;
    // Exactly two buttons share one row. Any other count stacks one per row, and zero buttons take
    // no height.
    int rows = sideBySide ? 1 : numberOfButtons();
    double buttonsHeight = rows > 0 ? rows * kButtonHeight + (rows - 1) * kGap : 0;
    // For a 480-high screen and three stacked buttons: buttonsHeight = 3·43 + 2·8 = 145, so
    // textRoom = 480 − 40 − 48 − 145 − 8 = 239.
    double textRoom = std::max(0.0, screen.height() - 40 - 3 * kPadding - buttonsHeight - kGap);

    double y = kPadding;
    // The title label gets a frame even when the title is empty, just with zero height.
    Size titleSize = title().empty() ? Size{} : titleFont().sizeOf(title(), Size{inner, textRoom});
    auto& titleView = titleLabel();
    titleView->setFont(titleFont());
    titleView->setTextColor(Color::white());
    titleView->setFrame(Rect(kPadding, y, inner, titleSize.height));
    y += titleSize.height;
    textRoom -= titleSize.height;
    Size messageSize{};
    if (!message().empty()) {
        // The gap goes only between a title and a message, never above a lone message.
        if (titleSize.height > 0) y += kGap;
        // The message gets at least one line of height, even when the title has used up the room.
        messageSize = messageFont().sizeOf(message(), Size{inner, std::max(messageFont().lineHeight(), textRoom)});
    }
    auto& messageView = messageLabel();
    messageView->setFont(messageFont());
    messageView->setTextColor(Color::white());
    messageView->setFrame(Rect(kPadding, y, inner, messageSize.height));
    y += messageSize.height + kPadding;

    // Index order, except that the cancel button goes last when the buttons are stacked.
    std::vector<int> order;
    for (int i = 0; i < numberOfButtons(); ++i) {
        // Side by side keeps index order. Stacked, the cancel button is skipped here and appended
        // after the others.
        if (sideBySide || i != cancelButtonIndex()) order.push_back(i);
    }
    if (!sideBySide && cancelButtonIndex() != kNoButton) order.push_back(cancelButtonIndex());
    if (sideBySide) {
        // Each button is (252 − 8) / 2 = 122 wide, and the second starts at 16 + 130 = 146.
        double width = (inner - kGap) / 2;
        for (size_t k = 0; k < order.size(); ++k) {
            buttonAtIndex(order[k])->setFrame(Rect(kPadding + double(k) * (width + kGap), y, width, kButtonHeight));
        }
        y += kButtonHeight;
    } else {
        for (size_t k = 0; k < order.size(); ++k) {
            if (k > 0) y += kGap;
            buttonAtIndex(order[k])->setFrame(Rect(kPadding, y, inner, kButtonHeight));
            y += kButtonHeight;
        }
    }
    double height = y + kPadding;
    // A little above the middle, as the eye expects a dialog.
    double top = std::max(screen.minY() + 20, screen.minY() + (screen.height() - height) / 2 - 10);
    setFrame(Rect(screen.minX() + (screen.width() - kWidth) / 2, top, kWidth, height));
}

void AlertView::drawRect(GraphicsContext& context, const Rect&) {
    // The 1.5 inset keeps the 2-wide outline, which straddles the path, inside the bounds.
    Rect panel = bounds().insetBy(1.5, 1.5);
    context.beginPath();
    addRoundedRectPath(context, panel, 10);
    context.setFillColor(Color::rgba(0.06, 0.13, 0.36, 0.92));
    context.fillPath();
    context.beginPath();
    addRoundedRectPath(context, panel, 10);
    context.setStrokeColor(Color::white(1, 0.85));
    context.setLineWidth(2);
    context.strokePath();

}

void AlertView::notifyDelegate(int index) {
    // Nothing happens when the weakly held delegate is gone.
    if (auto delegate = delegate_.lock()) delegate->alertView(*this, index);
}

} // namespace platform

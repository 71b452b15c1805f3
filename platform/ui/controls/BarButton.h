#pragma once
// BarButton: the button a toolbar or navigation bar makes to show one BarButtonItem: the item's
// image, its title or system text in a bordered capsule, or the symbol of a system item
// (refresh, stop, action, add). Pressing it (touch up inside) performs the item; a disabled
// item's button is dimmed and takes no touches. Main thread only.

#include "platform/ui/controls/BarButtonItem.h"
#include "platform/ui/controls/Control.h"

#include <memory>

namespace platform {

class BarButton : public Control {
public:
    static constexpr double kHeight = 30;

    explicit BarButton(std::shared_ptr<BarButtonItem> item);

    const std::shared_ptr<BarButtonItem>& item() const { return item_; }
    // Follows the item's enabled state (items may change after they were placed).
    void refresh();

    // The item's words ("Done", "Refresh"), so scripts and tests find the button by them.
    std::string accessibilityLabel() const override { return item_ ? item_->label() : std::string(); }
    Size sizeThatFits(Size size) const override;
    void drawRect(GraphicsContext& context, const Rect& rect) override;

private:
    bool drawsSymbol() const;
    void drawSymbol(GraphicsContext& context, const Rect& box) const;

    std::shared_ptr<BarButtonItem> item_;
};

} // namespace platform

#pragma once
// Toolbar: a bar along the bottom of a screen in one of the bar styles, showing its items
// left to right: each item through a BarButton of its natural width, flexible spaces sharing
// what width is left equally. Main thread only.

#include "platform/ui/controls/BarButton.h"
#include "platform/ui/controls/BarButtonItem.h"
#include "platform/ui/controls/BarStyle.h"
#include "platform/ui/core/View.h"

#include <memory>
#include <vector>

namespace platform {

class Toolbar : public View {
public:
    static constexpr double kMargin = 6;

    explicit Toolbar(const Rect& frame = {});

    BarStyle barStyle() const { return barStyle_; }
    void setBarStyle(BarStyle style);
    const std::optional<Color>& tintColor() const { return tintColor_; }
    void setTintColor(std::optional<Color> color);

    const std::vector<std::shared_ptr<BarButtonItem>>& items() const { return items_; }
    // Replaces the items (and their buttons).
    void setItems(std::vector<std::shared_ptr<BarButtonItem>> items);
    // The button showing `item`; null when the item is a space or not on this bar.
    std::shared_ptr<BarButton> buttonForItem(const BarButtonItem& item) const;

    void layoutSubviews() override;
    void drawRect(GraphicsContext& context, const Rect& rect) override;

private:
    BarStyle barStyle_ = BarStyle::Default;
    std::optional<Color> tintColor_;
    std::vector<std::shared_ptr<BarButtonItem>> items_;
    std::vector<std::shared_ptr<BarButton>> buttons_; // one per item, spaces included
};

} // namespace platform

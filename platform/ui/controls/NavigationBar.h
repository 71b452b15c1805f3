#pragma once
// The bar along the top of a screen: a bar style and the title of the screen below it. A bar
// given navigation items shows the top item: its title in the middle and its buttons at either
// end, following the item's changes. Main thread only.

#include "platform/ui/controls/BarButton.h"
#include "platform/ui/controls/BarStyle.h"
#include "platform/ui/controls/NavigationItem.h"
#include "platform/ui/core/View.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class NavigationBar : public View {
public:
    static constexpr double kHeight = 44;
    static constexpr double kButtonMargin = 5;

    explicit NavigationBar(const Rect& frame);

    BarStyle barStyle() const { return barStyle_; }
    void setBarStyle(BarStyle style);
    const std::optional<Color>& tintColor() const { return tintColor_; }
    void setTintColor(std::optional<Color> color);
    // The title shown: the top item's when there are items.
    const std::string& title() const { return title_; }
    void setTitle(const std::string& title);
    std::string accessibilityLabel() const override { return title_; }

    const std::vector<std::shared_ptr<NavigationItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<NavigationItem>> items);
    std::shared_ptr<NavigationItem> topItem() const { return items_.empty() ? nullptr : items_.back(); }
    // The buttons showing the top item's left and right items; null when it has none.
    const std::shared_ptr<BarButton>& leftButton() const { return leftButton_; }
    const std::shared_ptr<BarButton>& rightButton() const { return rightButton_; }

    void layoutSubviews() override;
    void drawRect(GraphicsContext& context, const Rect& rect) override;

private:
    void showTopItem();

    BarStyle barStyle_ = BarStyle::Default;
    std::optional<Color> tintColor_;
    std::string title_;
    std::vector<std::shared_ptr<NavigationItem>> items_;
    std::shared_ptr<BarButton> leftButton_;
    std::shared_ptr<BarButton> rightButton_;
};

} // namespace platform

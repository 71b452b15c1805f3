#pragma once
// The bar along the top of a navigation controller's screen: a bar style and the title of
// the screen below it. Main thread only.

#include "platform/ui/controls/BarStyle.h"
#include "platform/ui/core/View.h"

#include <string>

namespace platform {

class NavigationBar : public View {
public:
    static constexpr double kHeight = 44;

    explicit NavigationBar(const Rect& frame);

    BarStyle barStyle() const { return barStyle_; }
    void setBarStyle(BarStyle style);
    const std::string& title() const { return title_; }
    void setTitle(const std::string& title);
    std::string accessibilityLabel() const override { return title_; }

    void drawRect(GraphicsContext& context, const Rect& rect) override;

private:
    BarStyle barStyle_ = BarStyle::Default;
    std::string title_;
};

} // namespace platform

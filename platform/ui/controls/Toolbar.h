#pragma once
// Toolbar: a bar along the bottom of a screen in one of the bar styles. It has no items yet;
// it draws the bar and takes the touches that land on it. Main thread only.

#include "platform/ui/controls/BarStyle.h"
#include "platform/ui/core/View.h"

namespace platform {

class Toolbar : public View {
public:
    explicit Toolbar(const Rect& frame = {});

    BarStyle barStyle() const { return barStyle_; }
    void setBarStyle(BarStyle style);

    void drawRect(GraphicsContext& context, const Rect& rect) override;

private:
    BarStyle barStyle_ = BarStyle::Default;
};

} // namespace platform

#pragma once
// TapvertGradientView: a vertical fade of one colour over white. From the top edge, where
// the colour shows at `initialAlpha`, it reaches the full colour at `endPointY` of the height
// and stays at it below. It keeps no touches (they pass on to the container) and never
// appears in the interaction history. Main thread only.

#include "ads/flex/TapvertFlexAdViewProtocol.h"
#include "platform/ui/core/View.h"

namespace tapvert {

class TapvertGradientView : public platform::View, public TapvertFlexAdViewProtocol {
public:
    TapvertGradientView(const platform::Rect& frame, const platform::Color& baseColor, float initialAlpha,
                        float endPointY);

    const platform::Color& baseGradientColor() const { return baseGradientColor_; }
    float initialAlpha() const { return initialAlpha_; }
    float endPointY() const { return endPointY_; }

    void viewDidAppear() override;
    json::JSONValue userInteractionHistory() const override { return {}; }
    void drawRect(platform::GraphicsContext& context, const platform::Rect& rect) override;

private:
    platform::Color baseGradientColor_;
    float initialAlpha_;
    float endPointY_;
};

} // namespace tapvert

#pragma once
// TapvertImageView: a flex ad picture, scaled to fill the view, optionally inside a two-tone
// rounded bevel: the picture is clipped to the bounds inset by the bevel width with corners
// of radius width + bevelRadius, and a line of the bevel width just inside the bounds is
// stroked dark along the top and left edges and light along the bottom and right, the two
// mixed corners changing colour at `bevelCornerMeetingPoint` (0 ... 1 round each corner).
// It records touch starts and ends and passes every touch on. Main thread only.

#include "ads/flex/TapvertFlexAdViewProtocol.h"
#include "platform/graphics/Image.h"
#include "platform/ui/core/View.h"

namespace tapvert {

class TapvertImageView : public platform::View, public TapvertFlexAdViewProtocol {
public:
    explicit TapvertImageView(const platform::Rect& frame);

    const platform::Image& image() const { return image_; }
    void setImage(platform::Image image);
    bool beveled() const { return beveled_; }
    void setBeveled(bool beveled) { beveled_ = beveled; }
    float bevelRadius() const { return bevelRadius_; }
    void setBevelRadius(float radius) { bevelRadius_ = radius; }
    float bevelWidth() const { return bevelWidth_; }
    void setBevelWidth(float width) { bevelWidth_ = width; }
    float bevelCornerMeetingPoint() const { return bevelCornerMeetingPoint_; }
    void setBevelCornerMeetingPoint(float point) { bevelCornerMeetingPoint_ = point; }
    const platform::Color& bevelDarkColor() const { return bevelDarkColor_; }
    void setBevelDarkColor(const platform::Color& color) { bevelDarkColor_ = color; }
    const platform::Color& bevelLightColor() const { return bevelLightColor_; }
    void setBevelLightColor(const platform::Color& color) { bevelLightColor_ = color; }

    void viewDidAppear() override;
    json::JSONValue userInteractionHistory() const override { return touches_.history(); }
    bool acceptsContainerView() const override { return true; }
    void setContainerView(std::weak_ptr<TapvertFlexAdContainerView> container) override {
        touches_.setContainer(std::move(container));
    }

    void drawRect(platform::GraphicsContext& context, const platform::Rect& rect) override;
    void touchesBegan(const platform::TouchSet& touches, const platform::Event& event) override;
    void touchesEnded(const platform::TouchSet& touches, const platform::Event& event) override;

private:
    void drawBevel(platform::GraphicsContext& context, double b, double r, double m);

    platform::Image image_;
    bool beveled_ = false;
    float bevelRadius_ = 6.5f;
    float bevelWidth_ = 0.5f;
    float bevelCornerMeetingPoint_ = 0.5f;
    platform::Color bevelDarkColor_ = platform::Color::white(0.4, 1.0);
    platform::Color bevelLightColor_ = platform::Color::white(0.937, 1.0);
    TapvertFlexAdTouchRecorder touches_;
};

} // namespace tapvert

#pragma once
// TapvertFlexAdContainerView: the view that shows a flex ad, and that ad's single ad view in
// the banner. The builder adds the ad's element views to it. It decides which touches count
// as a click (only inside the touchable area, and only once the initial touch ignore
// duration has passed since the first draw), starts every view's animation at the first
// draw (in one transaction, so they share one start time), and on a click gathers each
// tagged view's history into {"interactions": {tag: history}} for the click request.
//
// Touches reach it directly, from its element views (which record them and pass them on),
// and from the paging view's touch forwarding view.
//
// Ownership: as TapvertSingleAdView (it owns its ad once shown; the controller is weak).
// Main thread only.

#include "ads/flex/TapvertFlexAdViewProtocol.h"
#include "ads/views/TapvertSingleAdView.h"

#include <optional>

namespace tapvert {

class TapvertFlexAdContainerView : public TapvertSingleAdView, public TapvertFlexAdViewProtocol {
public:
    static std::shared_ptr<TapvertFlexAdContainerView> create(const platform::Rect& frame);
    explicit TapvertFlexAdContainerView(const platform::Rect& frame);
    ~TapvertFlexAdContainerView() override;

    float initialTouchIgnoreDuration() const { return initialTouchIgnoreDuration_; }
    void setInitialTouchIgnoreDuration(float seconds) { initialTouchIgnoreDuration_ = seconds; }
    const platform::Rect& touchableArea() const { return touchableArea_; }
    void setTouchableArea(const platform::Rect& area) { touchableArea_ = area; }
    const std::optional<double>& dateOfFirstRender() const { return dateOfFirstRender_; }
    bool useCATransaction() const { return useCATransaction_; }
    void setUseCATransaction(bool use) { useCATransaction_ = use; }

    // First draw: fixes the date and starts the animations. Every draw asks the ad for its
    // accounting pixel (the ad acts on the first request only).
    void drawRect(platform::GraphicsContext& context, const platform::Rect& rect) override;
    double timeIntervalSinceFirstRender() const override;

    void viewDidAppear() override;
    void recursivelySendViewDidAppearToView(platform::View& view);
    json::JSONValue userInteractionHistory() const override;
    void recursivelyGatherUserInteractionHistoryFromView(platform::View& view, json::JSONDictionary& gathered);
    // Gathers the history and sends it with the click to the controller.
    void click();
    bool touchIsInSelf(const platform::Touch& touch) const;
    const std::shared_ptr<TouchHistory>& storedTouches() const { return storedTouches_; }

    void touchesBegan(const platform::TouchSet& touches, const platform::Event& event) override;
    void touchesMoved(const platform::TouchSet& touches, const platform::Event& event) override;
    void touchesEnded(const platform::TouchSet& touches, const platform::Event& event) override;
    void touchesCancelled(const platform::TouchSet& touches, const platform::Event& event) override;

private:
    float initialTouchIgnoreDuration_ = 0;
    platform::Rect touchableArea_;
    std::optional<double> dateOfFirstRender_;
    bool useCATransaction_ = false;
    std::shared_ptr<TouchHistory> storedTouches_;
};

} // namespace tapvert

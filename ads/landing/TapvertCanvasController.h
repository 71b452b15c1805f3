#pragma once
// TapvertCanvasController: the destination of a canvas ad: a 320 x 295 canvas page centred
// over the darkened screen, presented with the background expand and closed by the page
// itself (or at once when the page fails to load or is not ours). Portrait only.
//
// Ownership: the banner's controller owns the latest canvas controller, which owns its canvas
// web view; the web view holds the controller weakly. Main thread only.

#include "ads/landing/TapvertCanvasWebView.h"
#include "ads/landing/TapvertModalViewController.h"

#include <memory>
#include <string>

namespace tapvert {

class TapvertCanvasController : public TapvertModalViewController {
public:
    static constexpr double kCanvasWidth = 320;
    static constexpr double kCanvasHeight = 295;
    static constexpr const char* kDarkenBackgroundAnimationID = "DarkenBackground";
    static constexpr double kDarkenBackgroundDuration = 0.5;
    static constexpr int kPortrait = 1;

    static std::shared_ptr<TapvertCanvasController> create();

    // Builds the canvas for `url` (the click's URL) and `title` (the ad's text), starts loading
    // it and presents from `adView` (the banner).
    void presentCanvasFromView(const std::shared_ptr<platform::View>& adView, const platform::URL& url,
                               const std::string& title);

    void loadViewWithBounds(const platform::Rect& bounds) override;
    void landingPageDidAppear() override;
    bool shouldAutorotateToInterfaceOrientation(int orientation) const override { return orientation == kPortrait; }

    const std::shared_ptr<TapvertCanvasWebView>& canvas() const { return canvas_; }

protected:
    TapvertCanvasController() = default;

private:
    std::shared_ptr<TapvertCanvasWebView> canvas_;
};

} // namespace tapvert

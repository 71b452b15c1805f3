#include "ads/core/TapvertView.h"

#include "ads/core/TapvertController.h"
#include "ads/core/TapvertVersion.h"
#include "ads/core/TapvertViewInternal.h"

namespace tapvert {

std::shared_ptr<TapvertView> TapvertView::requestAdWithDelegate(std::weak_ptr<TapvertDelegate> delegate) {
    auto banner = std::make_shared<TapvertViewInternal>(platform::Rect(0, 0, 320, 48));
    // The host places the banner; it must not stretch with whatever it is put in.
    banner->setAutoresizingMask(banner->autoresizingMask() &
                                ~unsigned(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight));
    banner->setBackgroundColor(platform::Color::clear());
    // Tab reaches the banner, and Return there taps the ad as a finger would.
    banner->setKeyboardFocusable(true);

    auto controller = TapvertController::create();
    controller->setView(banner);
    controller->setDelegate(std::move(delegate));
    banner->setController(controller);
    controller->startFirstAdRequest();
    return banner;
}

std::string TapvertView::version() { return kTapvertSDKVersion; }

void TapvertView::requestFreshAd() {
    if (auto* internal = dynamic_cast<TapvertViewInternal*>(this))
        if (auto controller = internal->controller()) controller->requestFreshAd();
}

} // namespace tapvert

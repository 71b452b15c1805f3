#include "app/ZOKAAppDelegate.h"

#include "ads/core/TapvertAdServers.h"
#include "platform/foundation/Log.h"
#include "platform/ui/core/Screen.h"

namespace tollywump {

using namespace platform;

ZOKAAppDelegate::~ZOKAAppDelegate() {
    if (autoslider_) autoslider_->invalidate();
    // The window goes first: its views must not outlive the controllers they point to.
    window_.reset();
    tapvertAd_.reset();
}

void ZOKAAppDelegate::applicationDidFinishLaunching(Application&) {
    // Both the ad server and the static-content server are at --ad-server's address.
    if (options_.adServer) tapvert::TapvertAdServers::useAdServer(*options_.adServer);

    window_ = std::make_shared<Window>(Screen::main().bounds());
    mainViewController_ = std::make_shared<MainViewController>();

    navigationController_ = NavigationController::withRootViewController(mainViewController_);
    navigationController_->navigationBar()->setBarStyle(BarStyle::Black);

    window_->addSubview(navigationController_->view());
    window_->makeKeyAndVisible();

    requestBanner();
}

void ZOKAAppDelegate::requestBanner() {
    ++bannerRequests_;
    tapvertAd_ = tapvert::TapvertView::requestAdWithDelegate(
        std::static_pointer_cast<tapvert::TapvertDelegate>(shared_from_this()));
}

void ZOKAAppDelegate::didReceiveAd(tapvert::TapvertView& view) {
    log("Tapvert: Did receive ad");
    // The banner lies over the soundboard's bottom toolbar, whatever kind of ad it shows.
    view.setFrame(kBannerFrame);
    if (window_ && tapvertAd_.get() == &view) window_->addSubview(tapvertAd_);

    if (autoslider_) autoslider_->invalidate();
    std::weak_ptr<ZOKAAppDelegate> weak = shared_from_this();
    autoslider_ = Timer::scheduled(kAdRefreshInterval, true, [weak](Timer& timer) {
        if (auto self = weak.lock()) self->refreshAd(timer);
    });
}

void ZOKAAppDelegate::didFailToReceiveAd(tapvert::TapvertView&) {
    log("Tapvert: Did fail to receive ad");
    tapvertAd_.reset();
}

void ZOKAAppDelegate::refreshAd(Timer&) {
    if (tapvertAd_) tapvertAd_->requestFreshAd();
}

} // namespace tollywump

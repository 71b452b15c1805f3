#pragma once
// ZOKAAppDelegate: launches the soundboard. At launch it builds the window, puts the
// soundboard screen into a navigation controller with a black (hidden) bar, shows the window
// and, last, requests the ad banner, for which it is the publisher's delegate. The banner
// goes to the bottom of the window with its first ad and from then on is asked for a fresh
// ad every 60 seconds; if the first ad fails the banner is dropped for the rest of the run.
// It owns the window, the soundboard controller and the banner; the run loop holds the
// refresh timer; the Application owns the delegate. Main thread only.

#include "app/AppOptions.h"
#include "app/MainViewController.h"
#include "ads/core/TapvertDelegate.h"
#include "ads/core/TapvertView.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/core/ApplicationDelegate.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/core/Window.h"

#include <memory>

namespace tollywump {

class ZOKAAppDelegate : public platform::ApplicationDelegate,
                        public tapvert::TapvertDelegate,
                        public std::enable_shared_from_this<ZOKAAppDelegate> {
public:
    static constexpr const char* kPublisherId = "a1f0c3e9d27b58a";
    static constexpr double kAdRefreshInterval = 60.0;
    static constexpr platform::Rect kBannerFrame{0, 432, 320, 48};

    explicit ZOKAAppDelegate(AppOptions options = {}) : options_(std::move(options)) {}
    ~ZOKAAppDelegate() override;

    void applicationDidFinishLaunching(platform::Application& application) override;

    const std::shared_ptr<platform::Window>& window() const { return window_; }
    void setWindow(std::shared_ptr<platform::Window> window) { window_ = std::move(window); }
    const std::shared_ptr<MainViewController>& _mainViewController() const { return mainViewController_; }
    void set_mainViewController(std::shared_ptr<MainViewController> controller) {
        mainViewController_ = std::move(controller);
    }
    const AppOptions& options() const { return options_; }

    // The last step of the launch: asks the ad library for a banner, which is not shown
    // until its first ad has arrived.
    virtual void requestBanner();
    // How many times the launch reached requestBanner() (tests check the launch order).
    int bannerRequests() const { return bannerRequests_; }

    // The banner (null before the request and after a failed first ad) and its refresh timer.
    const std::shared_ptr<tapvert::TapvertView>& tapvertAd() const { return tapvertAd_; }
    const std::shared_ptr<platform::Timer>& autoslider() const { return autoslider_; }
    // The refresh timer's target.
    void refreshAd(platform::Timer& timer);

    // tapvert::TapvertDelegate
    std::optional<std::string> publisherId() override { return std::string(kPublisherId); }
    std::optional<platform::Color> adBackgroundColor() override { return platform::Color::rgba(0, 0, 0, 1); }
    std::optional<platform::Color> primaryTextColor() override { return platform::Color::rgba(1, 1, 1, 1); }
    std::optional<platform::Color> secondaryTextColor() override { return platform::Color::rgba(1, 1, 1, 1); }
    bool mayAskForLocation() override { return false; }
    void didReceiveAd(tapvert::TapvertView& view) override;
    void didFailToReceiveAd(tapvert::TapvertView& view) override;

private:
    AppOptions options_;
    std::shared_ptr<platform::Window> window_;
    std::shared_ptr<MainViewController> mainViewController_;
    // Our views hold their controllers weakly, so the container that shows the soundboard is
    // kept here; nothing else refers to it.
    std::shared_ptr<platform::NavigationController> navigationController_;
    int bannerRequests_ = 0;
    std::shared_ptr<tapvert::TapvertView> tapvertAd_;
    std::shared_ptr<platform::Timer> autoslider_;
};

} // namespace tollywump

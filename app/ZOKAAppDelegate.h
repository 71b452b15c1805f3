#pragma once
// ZOKAAppDelegate: launches the soundboard. At launch it builds the window, puts the
// soundboard screen into a navigation controller with a black (hidden) bar, shows the window
// and, last, requests the ad banner. It owns the window and the soundboard controller; the
// Application owns the delegate. Main thread only.

#include "app/AppOptions.h"
#include "app/MainViewController.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

#include <memory>

namespace tollywump {

class ZOKAAppDelegate : public platform::ApplicationDelegate, public std::enable_shared_from_this<ZOKAAppDelegate> {
public:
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

    // The last step of the launch: asks the ad library for a banner. The ad library is not
    // part of the program yet, so there is nothing to ask.
    virtual void requestBanner();
    // How many times the launch reached requestBanner() (tests check the launch order).
    int bannerRequests() const { return bannerRequests_; }

private:
    AppOptions options_;
    std::shared_ptr<platform::Window> window_;
    std::shared_ptr<MainViewController> mainViewController_;
    // Our views hold their controllers weakly, so the container that shows the soundboard is
    // kept here; nothing else refers to it.
    std::shared_ptr<platform::NavigationController> navigationController_;
    int bannerRequests_ = 0;
};

} // namespace tollywump

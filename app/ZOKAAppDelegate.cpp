#include "app/ZOKAAppDelegate.h"

#include "platform/ui/Screen.h"

namespace tollywump {

using namespace platform;

ZOKAAppDelegate::~ZOKAAppDelegate() {
    // The window goes first: its views must not outlive the controllers they point to.
    window_.reset();
}

void ZOKAAppDelegate::applicationDidFinishLaunching(Application&) {
    window_ = std::make_shared<Window>(Screen::main().bounds());
    mainViewController_ = std::make_shared<MainViewController>();

    navigationController_ = NavigationController::withRootViewController(mainViewController_);
    navigationController_->navigationBar()->setBarStyle(BarStyle::Black);

    window_->addSubview(navigationController_->view());
    window_->makeKeyAndVisible();

    requestBanner();
}

void ZOKAAppDelegate::requestBanner() { ++bannerRequests_; }

} // namespace tollywump

#pragma once
// NavigationController: a container screen with a navigation bar on top and its top view
// controller's view below (the whole area while the bar is hidden). It owns its view
// controllers and the bar. Only a root controller is needed so far. Main thread only.

#include "platform/ui/controls/NavigationBar.h"
#include "platform/ui/controllers/ViewController.h"

#include <memory>
#include <vector>

namespace platform {

class NavigationController : public ViewController {
public:
    static std::shared_ptr<NavigationController> withRootViewController(std::shared_ptr<ViewController> root);

    const std::shared_ptr<NavigationBar>& navigationBar() const { return navigationBar_; }
    bool isNavigationBarHidden() const { return navigationBarHidden_; }
    // Not animated yet: the change shows on the next frame either way.
    void setNavigationBarHidden(bool hidden, bool animated);

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return viewControllers_; }
    std::shared_ptr<ViewController> topViewController() const {
        return viewControllers_.empty() ? nullptr : viewControllers_.back();
    }

    void loadView() override;

    NavigationController();

private:
    // Places the bar and the top controller's view in the container.
    void layoutContent();

    std::shared_ptr<NavigationBar> navigationBar_;
    std::vector<std::shared_ptr<ViewController>> viewControllers_;
    bool navigationBarHidden_ = false;
};

} // namespace platform

/*
 * Holds a stack of view controllers and a navigation bar as wide as the screen. loadView creates
 * the container view lazily, with the top controller's view added first and the bar after it.
 * layoutContent puts the bar across the top of the container and gives the top view the area below
 * it, or the whole area when the bar is hidden. setNavigationBarHidden stores the flag and updates
 * the bar, and lays out again only once the view exists.
 */
#include "platform/ui/controllers/NavigationController.h"

#include "platform/ui/core/Screen.h"
#include "platform/ui/core/View.h"

namespace platform {

NavigationController::NavigationController()
    : navigationBar_(std::make_shared<NavigationBar>(Rect(0, 0, Screen::kWidth, NavigationBar::kHeight))) {}

std::shared_ptr<NavigationController> NavigationController::withRootViewController(
    std::shared_ptr<ViewController> root) {
    auto controller = std::make_shared<NavigationController>();
    if (root) {
        // The root controller is told its navigation controller before it is stored, and its title
        // is copied to the bar once, here.
        root->setNavigationController(controller);
        controller->viewControllers_.push_back(std::move(root));
        controller->navigationBar_->setTitle(controller->viewControllers_.back()->title());
    }
    return controller;
}

// The second argument is not read, so the change takes effect at once.
void NavigationController::setNavigationBarHidden(bool hidden, bool) {
    navigationBarHidden_ = hidden;
    navigationBar_->setHidden(hidden);
    if (isViewLoaded()) layoutContent();
}

void NavigationController::loadView() {
    auto container = std::make_shared<View>(Screen::main().applicationFrame());
    container->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    setView(container);
    navigationBar_->setHidden(navigationBarHidden_);
    if (auto top = topViewController()) {
        // Loading the top view may change the bar (a screen that hides it), so the layout
        // comes after.
        container->addSubview(top->view());
    }
    // Added after the top view, so the bar comes later in the subview order.
    container->addSubview(navigationBar_);
    layoutContent();
}

void NavigationController::layoutContent() {
    auto container = view();
    Rect area = container->bounds();
    // The bar's frame is set even when the bar is hidden, so it is already in place when shown
    // again.
    navigationBar_->setFrame(Rect(area.minX(), area.minY(), area.width(), NavigationBar::kHeight));
    auto top = topViewController();
    // Until the top view has loaded there is nothing to place.
    if (!top || !top->isViewLoaded()) return;
    double barHeight = navigationBarHidden_ ? 0 : NavigationBar::kHeight;
    // With a bar height h, an area of height H starting at y = 0 gives the top view y = h and
    // height H − h; a hidden bar gives it the full area.
    top->view()->setFrame(Rect(area.minX(), area.minY() + barHeight, area.width(), area.height() - barHeight));
}

} // namespace platform

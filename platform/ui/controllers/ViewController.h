#pragma once
// ViewController: owns one screen's view, which it builds on first request (loadView())
// rather than at construction, so a container can set it up (navigation controller, bar
// state) before the view exists. The view points back to its controller weakly, making the
// controller the view's next responder. Create with std::make_shared. Main thread only.

#include "platform/ui/core/Responder.h"

#include <memory>
#include <string>

namespace platform {

class NavigationController;
class View;

class ViewController : public Responder {
public:
    ViewController() = default;
    ~ViewController() override;

    // The view, loading it first when needed.
    std::shared_ptr<View> view();
    bool isViewLoaded() const { return view_ != nullptr; }
    void setView(std::shared_ptr<View> view);

    // Builds the view and hands it to setView(). The default makes a plain view filling the
    // application frame.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void didReceiveMemoryWarning() {}
    virtual void viewDidUnload() {}

    // The navigation controller this controller sits in, if any.
    std::shared_ptr<NavigationController> navigationController() const { return navigationController_.lock(); }
    void setNavigationController(std::weak_ptr<NavigationController> controller) {
        navigationController_ = std::move(controller);
    }

    const std::string& title() const { return title_; }
    void setTitle(const std::string& title) { title_ = title; }

    std::shared_ptr<Responder> nextResponder() const override;

private:
    std::shared_ptr<View> view_;
    std::weak_ptr<NavigationController> navigationController_;
    std::string title_;
    bool loading_ = false;
};

} // namespace platform

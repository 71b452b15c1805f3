/*
 * Builds the controller's view lazily on first request, runs viewDidLoad once a view exists, and
 * keeps each view's back-pointer to its controller in step with whichever view is current. The
 * controller passes responder events on to its view's superview.
 */
#include "platform/ui/controllers/ViewController.h"

#include "platform/foundation/Log.h"
#include "platform/ui/core/Screen.h"
#include "platform/ui/core/View.h"

namespace platform {

ViewController::~ViewController() {
    if (view_) view_->setViewController({});
}

std::shared_ptr<View> ViewController::view() {
    // The loading_ flag stops a loadView that calls view() from recursing. During loading, view()
    // returns whatever view_ holds, which may be null.
    if (!view_ && !loading_) {
        loading_ = true;
        loadView();
        loading_ = false;
        if (!view_) {
            // A loadView that sets no view would otherwise be asked again on every access.
            log("ViewController: loadView set no view; using an empty one");
            setView(std::make_shared<View>(Screen::main().applicationFrame()));
        }
        viewDidLoad();
    }
    return view_;
}

void ViewController::setView(std::shared_ptr<View> view) {
    if (view_ == view) return;
    // Detach the old view first so it no longer names this controller as its own.
    if (view_) view_->setViewController({});
    view_ = std::move(view);
    if (view_) view_->setViewController(sharedAs<ViewController>());
}

void ViewController::loadView() { setView(std::make_shared<View>(Screen::main().applicationFrame())); }

std::shared_ptr<Responder> ViewController::nextResponder() const {
    return view_ ? view_->superview() : nullptr;
}

} // namespace platform

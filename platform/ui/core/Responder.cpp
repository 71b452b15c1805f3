/*
 * Gives responders their default behavior: each touch phase is forwarded to nextResponder(), so an
 * unhandled touch climbs the chain. Focus lives in Application as a weak reference.
 * becomeFirstResponder first asks the current holder to resign and gives up if it refuses.
 */
#include "platform/ui/core/Responder.h"

#include "platform/ui/core/Application.h"

namespace platform {

void Responder::touchesBegan(const TouchSet& touches, const Event& event) {
    if (auto next = nextResponder()) next->touchesBegan(touches, event);
}

void Responder::touchesMoved(const TouchSet& touches, const Event& event) {
    if (auto next = nextResponder()) next->touchesMoved(touches, event);
}

void Responder::touchesEnded(const TouchSet& touches, const Event& event) {
    if (auto next = nextResponder()) next->touchesEnded(touches, event);
}

void Responder::touchesCancelled(const TouchSet& touches, const Event& event) {
    if (auto next = nextResponder()) next->touchesCancelled(touches, event);
}

bool Responder::becomeFirstResponder() {
    // Asking again while focused answers true without running the hooks.
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    auto& app = Application::shared();
    if (auto current = app.firstResponder()) {
        // If the current holder refuses to resign, focus stays where it was.
        if (!current->resignFirstResponder()) return false;
    }
    // Application is updated before the hook, so didBecomeFirstResponder already sees
    // isFirstResponder() as true.
    app.setFirstResponder(weak_from_this());
    didBecomeFirstResponder();
    return true;
}

bool Responder::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    // Focus is cleared before the hook, so didResignFirstResponder sees isFirstResponder() as
    // false.
    Application::shared().setFirstResponder({});
    didResignFirstResponder();
    return true;
}

bool Responder::isFirstResponder() const { return Application::shared().firstResponder().get() == this; }

} // namespace platform

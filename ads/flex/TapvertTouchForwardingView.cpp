/*
 * Passes each touch phase to a responder that it holds weakly. The phases never go to its own base
 * class, so touches on its subviews reach only the delegate.
 */
#include "ads/flex/TapvertTouchForwardingView.h"

namespace tapvert {

using namespace platform;

TapvertTouchForwardingView::TapvertTouchForwardingView(const Rect& frame, std::weak_ptr<Responder> delegate)
    : View(frame), delegate_(std::move(delegate)) {
    setBackgroundColor(Color::clear());
    setOpaque(false);
}

void TapvertTouchForwardingView::touchesBegan(const TouchSet& touches, const Event& event) {
    // If the delegate is gone, the touch is dropped and nothing handles it here.
    if (auto target = delegate()) target->touchesBegan(touches, event);
}

void TapvertTouchForwardingView::touchesMoved(const TouchSet& touches, const Event& event) {
    if (auto target = delegate()) target->touchesMoved(touches, event);
}

void TapvertTouchForwardingView::touchesEnded(const TouchSet& touches, const Event& event) {
    if (auto target = delegate()) target->touchesEnded(touches, event);
}

void TapvertTouchForwardingView::touchesCancelled(const TouchSet& touches, const Event& event) {
    if (auto target = delegate()) target->touchesCancelled(touches, event);
}

} // namespace tapvert

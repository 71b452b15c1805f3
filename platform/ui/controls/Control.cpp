/*
 * Follows one touch sequence at a time and turns it into control event flags that run the
 * registered callbacks. touchesBegan starts tracking only while enabled; moved, ended and
 * cancelled act only while tracking, and otherwise hand the touches to View. The highlight follows
 * whether the first touch is inside. Registrations sit in a vector with ids counting up from 1.
 */
#include "platform/ui/controls/Control.h"

#include <algorithm>

namespace platform {

// Not opaque, so the views behind show through wherever the control draws nothing.
Control::Control(const Rect& frame) : View(frame) { setOpaque(false); }

void Control::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (!enabled_) {
        // Clearing tracking sends the rest of a sequence under way to View, so a disabled control
        // fires no further actions.
        tracking_ = false;
        setHighlighted(false);
    }
    setNeedsDisplay();
}

void Control::setHighlighted(bool highlighted) {
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    setNeedsDisplay();
}

void Control::setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    setNeedsDisplay();
}

Control::ActionId Control::addAction(unsigned events, Action action) {
    // Ids only grow, so removing an old id cannot drop a newer registration.
    ActionId id = nextId_++;
    actions_.push_back({id, events, std::move(action)});
    return id;
}

void Control::removeAction(ActionId id) {
    std::erase_if(actions_, [id](const Registration& r) { return r.id == id; });
}

void Control::sendActions(unsigned events) {
    // The control may be released by an action; the actions may change the list.
    auto self = sharedAs<Control>();
    // Dispatch works on a copy: actions added during a send run only on later sends, and one
    // removed mid-send still runs in this pass.
    auto actions = actions_;
    for (auto& registration : actions) {
        if (registration.events & events) registration.action(*this);
    }
}

bool Control::inside(const TouchSet& touches) const {
    // Only the first touch counts; an empty set counts as outside.
    return !touches.empty() && pointInside(touches.front()->locationInView(this), nullptr);
}

void Control::touchesBegan(const TouchSet& touches, const Event& event) {
    if (!enabled_) return View::touchesBegan(touches, event);
    tracking_ = true;
    touchInside_ = true;
    setHighlighted(true);
    unsigned events = ControlEventTouchDown;
    // For example, the second touch of a double tap sends TouchDown | TouchDownRepeat, which is 3.
    if (!touches.empty() && touches.front()->tapCount() > 1) events |= ControlEventTouchDownRepeat;
    sendActions(events);
}

void Control::touchesMoved(const TouchSet& touches, const Event& event) {
    if (!tracking_) return View::touchesMoved(touches, event);
    bool wasInside = touchInside_;
    touchInside_ = inside(touches);
    setHighlighted(touchInside_);
    unsigned events = touchInside_ ? ControlEventTouchDragInside : ControlEventTouchDragOutside;
    // For example, a drag that leaves the bounds sends DragOutside | DragExit, which is 8 | 32 =
    // 40.
    if (touchInside_ != wasInside) events |= touchInside_ ? ControlEventTouchDragEnter : ControlEventTouchDragExit;
    sendActions(events);
}

void Control::touchesEnded(const TouchSet& touches, const Event& event) {
    if (!tracking_) return View::touchesEnded(touches, event);
    tracking_ = false;
    // Tested again at the end, so the up event follows where the touch lifted, not the last move.
    touchInside_ = inside(touches);
    setHighlighted(false);
    sendActions(touchInside_ ? ControlEventTouchUpInside : ControlEventTouchUpOutside);
}

void Control::touchesCancelled(const TouchSet& touches, const Event& event) {
    if (!tracking_) return View::touchesCancelled(touches, event);
    tracking_ = false;
    setHighlighted(false);
    sendActions(ControlEventTouchCancel);
}

} // namespace platform

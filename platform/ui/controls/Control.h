#pragma once
// Control: a view that turns touches into actions for control events (touch down, drag
// inside and outside, touch up inside and outside, cancel). A disabled control handles no
// touches: they pass on along the responder chain. Actions are callbacks; addTarget() binds
// a member function to a target held weakly, so a control never keeps its target alive.
//
// "Inside" means within the bounds. Main thread only.

#include "platform/ui/core/View.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform {

// Control events, as flags numbered as on the phone (touch up inside is 64).
enum ControlEvent : unsigned {
    ControlEventTouchDown = 1u << 0,
    ControlEventTouchDownRepeat = 1u << 1,
    ControlEventTouchDragInside = 1u << 2,
    ControlEventTouchDragOutside = 1u << 3,
    ControlEventTouchDragEnter = 1u << 4,
    ControlEventTouchDragExit = 1u << 5,
    ControlEventTouchUpInside = 1u << 6,
    ControlEventTouchUpOutside = 1u << 7,
    ControlEventTouchCancel = 1u << 8,
    ControlEventValueChanged = 1u << 12,
    ControlEventAllTouchEvents = 0x0fffu,
};

class Control : public View {
public:
    using Action = std::function<void(Control& sender)>;
    using ActionId = unsigned;

    explicit Control(const Rect& frame = {});

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    bool isTracking() const { return tracking_; }
    bool isTouchInside() const { return touchInside_; }

    // Runs `action` for any of `events`; answers an id for removeAction().
    ActionId addAction(unsigned events, Action action);
    // Calls target->method() for `events` while the target lives.
    template <typename T>
    ActionId addTarget(const std::shared_ptr<T>& target, void (T::*method)(), unsigned events) {
        std::weak_ptr<T> weak = target;
        return addAction(events, [weak, method](Control&) {
            if (auto strong = weak.lock()) ((*strong).*method)();
        });
    }
    void removeAction(ActionId id);
    // Runs the actions registered for any of `events`, in the order they were added.
    void sendActions(unsigned events);

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

private:
    struct Registration {
        ActionId id;
        unsigned events;
        Action action;
    };
    bool inside(const TouchSet& touches) const;

    bool enabled_ = true;
    bool highlighted_ = false;
    bool selected_ = false;
    bool tracking_ = false;
    bool touchInside_ = false;
    ActionId nextId_ = 1;
    std::vector<Registration> actions_;
};

} // namespace platform

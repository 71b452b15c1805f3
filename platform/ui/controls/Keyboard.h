#pragma once
// Keyboard: the notifications that say when the keyboard comes up and goes away, and how tall
// it is, so that screens can keep their content above it. The keyboard "shows" when a text
// field takes the keyboard focus and "hides" when the last one gives it up.
//
// On a desktop the keyboard is the physical one: it covers nothing, so its height is 0 unless
// a test sets one. Observers are callbacks registered with an owner held weakly; a gone owner
// hears nothing, and removeObserver() drops a registration at once.
//
// One instance (shared()); main thread only.

#include "platform/graphics/Geometry.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform {

enum class KeyboardEvent { WillShow, DidShow, WillHide, DidHide };

struct KeyboardNotification {
    KeyboardEvent event;
    // The keyboard's rectangle at its own origin: (0, 0, screen width, height).
    Rect bounds;
};

class Keyboard {
public:
    using Observer = std::function<void(const KeyboardNotification&)>;
    using ObserverId = unsigned;

    static Keyboard& shared();

    bool isVisible() const { return visible_; }
    double height() const { return height_; }
    // The height reported from now on (0 on a desktop; tests set one).
    void setHeight(double height) { height_ = height; }
    Rect bounds() const;

    // Calls `observer` for `event` while `owner` lives.
    ObserverId addObserver(KeyboardEvent event, std::weak_ptr<void> owner, Observer observer);
    void removeObserver(ObserverId id);

    // A text field took the keyboard focus / gave it up. Each sends its will and did
    // notifications, and only on a change of visibility.
    void show();
    void hide();

    // Hidden, height 0, no observers (tests).
    void resetForTesting();

private:
    Keyboard() = default;
    struct Registration {
        ObserverId id;
        KeyboardEvent event;
        std::weak_ptr<void> owner;
        Observer observer;
    };
    void post(KeyboardEvent event);

    bool visible_ = false;
    double height_ = 0;
    ObserverId nextId_ = 1;
    std::vector<Registration> observers_;
};

} // namespace platform

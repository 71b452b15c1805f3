/*
 * Holds the one keyboard state and sends show and hide notifications to observers. The will
 * notification goes out before the flag changes and the did notification after, so will observers
 * still see the old isVisible(). Observers whose owner has gone are skipped and then pruned after
 * each post.
 */
#include "platform/ui/controls/Keyboard.h"

#include "platform/ui/core/Screen.h"

#include <algorithm>

namespace platform {

Keyboard& Keyboard::shared() {
    // A function-local static, made on first use.
    static Keyboard keyboard;
    return keyboard;
}

Rect Keyboard::bounds() const { return Rect(0, 0, Screen::kWidth, height_); }

Keyboard::ObserverId Keyboard::addObserver(KeyboardEvent event, std::weak_ptr<void> owner, Observer observer) {
    ObserverId id = nextId_++;
    observers_.push_back({id, event, std::move(owner), std::move(observer)});
    return id;
}

void Keyboard::removeObserver(ObserverId id) {
    std::erase_if(observers_, [id](const Registration& registration) { return registration.id == id; });
}

void Keyboard::show() {
    if (visible_) return;
    post(KeyboardEvent::WillShow);
    visible_ = true;
    post(KeyboardEvent::DidShow);
}

void Keyboard::hide() {
    if (!visible_) return;
    post(KeyboardEvent::WillHide);
    visible_ = false;
    post(KeyboardEvent::DidHide);
}

void Keyboard::post(KeyboardEvent event) {
    // Taken once, so every observer of one post gets the same rectangle even if one of them calls
    // setHeight().
    KeyboardNotification notification{event, bounds()};
    // Observers may add or remove registrations while they run: walk a copy, and skip any
    // that were removed meanwhile.
    std::vector<ObserverId> ids;
    for (const auto& registration : observers_)
        if (registration.event == event) ids.push_back(registration.id);
    for (ObserverId id : ids) {
        auto found = std::find_if(observers_.begin(), observers_.end(),
                                  [id](const Registration& registration) { return registration.id == id; });
        if (found == observers_.end()) continue;
        auto owner = found->owner.lock();
        if (!owner) continue;
        // A copy, so the callback stays alive if it removes its own registration while running.
        Observer observer = found->observer;
        observer(notification);
    }
    // Prunes expired owners for every event, not only the one just posted.
    std::erase_if(observers_, [](const Registration& registration) { return registration.owner.expired(); });
}

// nextId_ is kept, so ids stay unique across resets.
void Keyboard::resetForTesting() {
    visible_ = false;
    height_ = 0;
    observers_.clear();
}

} // namespace platform

/*
 * Gives fixed screen geometry; the application frame excludes the status bar only while
 * Application shows it.
 */
#include "platform/ui/core/Screen.h"

#include "platform/ui/core/Application.h"

namespace platform {

Screen& Screen::main() {
    static Screen screen;
    return screen;
}

Rect Screen::applicationFrame() const {
    if (Application::shared().isStatusBarHidden()) return bounds();
    return {0, kStatusBarHeight, kWidth, kHeight - kStatusBarHeight};
}

} // namespace platform

#include "platform/ui/core/Window.h"

#include "platform/ui/core/Application.h"

namespace platform {

Window::Window(const Rect& frame) : View(frame) { View::setHidden(true); }

void Window::makeKeyAndVisible() {
    auto& app = Application::shared();
    app.bringWindowToFront(sharedAs<Window>());
    makeKeyWindow();
    setHidden(false);
}

void Window::makeKeyWindow() { Application::shared().setKeyWindow(sharedAs<Window>()); }

bool Window::isKeyWindow() const { return Application::shared().keyWindow().get() == this; }

void Window::setHidden(bool hidden) {
    View::setHidden(hidden);
    if (!hidden) Application::shared().bringWindowToFront(sharedAs<Window>());
    Application::shared().setNeedsDisplay();
}

} // namespace platform

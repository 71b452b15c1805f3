/*
 * Finds views by accessibility label by walking every window's tree front to back.
 * visitWindowsFrontToBack lays the application out, then hands each window to visitFrontToBack,
 * which recurses through subviews in reverse order, skips subtrees that are not shown, and passes
 * each view to a callback that can stop the walk. The callbacks also call isVisibleOnScreen, which
 * adds the ancestor, window and screen checks the walk does not make.
 */
#include "platform/ui/core/ViewLookup.h"

#include "platform/ui/core/Application.h"
#include "platform/ui/core/Screen.h"
#include "platform/ui/core/Window.h"

#include <functional>

namespace platform {

namespace {

// Views more transparent than this are not drawn (as for hit testing).
constexpr double kMinimumVisibleAlpha = 0.01;

// Alpha 0.005 counts as not shown, while alpha 0.01 counts as shown.
bool isShown(const View& view) { return !view.isHidden() && view.alpha() >= kMinimumVisibleAlpha; }

// Visits the shown views of `view`'s tree front to back; stops when `visit` answers true.
bool visitFrontToBack(const std::shared_ptr<View>& view, const std::function<bool(const std::shared_ptr<View>&)>& visit) {
    // Returning here skips the whole subtree, so no subview of a hidden view is ever visited.
    if (!isShown(*view)) return false;
    const auto subviews = view->subviews();
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
        if (visitFrontToBack(*it, visit)) return true;
    }
    // The superview is offered after all its subviews, so a child that covers it is found first.
    return visit(view);
}

void visitWindowsFrontToBack(const std::function<bool(const std::shared_ptr<View>&)>& visit) {
    auto& app = Application::shared();
    // Layout comes first so that the bounds and transforms read by isVisibleOnScreen are current.
    app.layoutIfNeeded();
    auto windows = app.windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (visitFrontToBack(*it, visit)) return;
    }
}

Rect screenRect(const View& view) {
    return view.transformToScreen().apply(view.bounds());
}

} // namespace

bool ViewLookup::isVisibleOnScreen(const View& view) {
    // The walk up ends at the root, whose superview is null; any hidden or transparent ancestor
    // hides the view.
    for (const View* v = &view; v; v = v->superview().get()) {
        if (!isShown(*v)) return false;
    }
    if (!view.window()) return false;
    Rect onScreen = screenRect(view);
    // A zero-width or zero-height view fails even if it lies on the screen.
    return onScreen.width() > 0 && onScreen.height() > 0 && onScreen.intersects(Screen::main().bounds());
}

Point ViewLookup::centerOnScreen(const View& view) {
    Point center = view.transformToScreen().apply(view.bounds().center());
    Rect screen = Screen::main().bounds();
    if (screen.contains(center)) return center;
    Rect visible = screenRect(view).intersection(screen);
    // With no overlap at all, the off-screen centre is returned unchanged.
    return visible.width() > 0 && visible.height() > 0 ? visible.center() : center;
}

std::shared_ptr<View> ViewLookup::frontmostViewShowing(const std::string& text) {
    std::shared_ptr<View> found;
    visitWindowsFrontToBack([&](const std::shared_ptr<View>& view) {
        if (view->accessibilityLabel() != text || !isVisibleOnScreen(*view)) return false;
        found = view;
        return true;
    });
    return found;
}

std::vector<std::string> ViewLookup::visibleLabels() {
    std::vector<std::string> labels;
    visitWindowsFrontToBack([&](const std::shared_ptr<View>& view) {
        std::string label = view->accessibilityLabel();
        if (!label.empty() && isVisibleOnScreen(*view)) labels.push_back(std::move(label));
        // Answering false keeps the walk going, so every matching view adds its label.
        return false;
    });
    return labels;
}

} // namespace platform

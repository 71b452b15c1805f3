/*
 * Keeps raw pointers to views that host native widgets, in registration order, without owning
 * them. placementOf decides where a widget goes and whether it may show. It takes the view's
 * screen frame and multiplies opacity up the superview chain. It then refuses to show the widget
 * if any painting subview, any painting later sibling up the chain, or any painting later window
 * overlaps it.
 */
#include "platform/ui/core/NativeViewRegistry.h"

#include "platform/ui/core/Application.h"
#include "platform/ui/core/View.h"
#include "platform/ui/core/Window.h"

#include <algorithm>

namespace platform {

namespace {

std::vector<NativeView*>& registered() {
    // A function-local static is constructed on first use, so add() works whenever it is first
    // called.
    static std::vector<NativeView*> views;
    return views;
}

// Whether `view` paints anything at `time`: shown, and not fully transparent.
bool paints(const View& view, double time) {
    auto state = view.presentationState(time);
    return !state.hidden && state.alpha > 0.0;
}

Rect screenFrameOf(const View& view) { return view.transformToScreen().apply(view.bounds()); }

} // namespace

namespace NativeViewRegistry {

void add(NativeView* view) { registered().push_back(view); }

// std::erase removes every copy of the pointer.
void remove(NativeView* view) { std::erase(registered(), view); }

const std::vector<NativeView*>& views() { return registered(); }

NativeViewPlacement placementOf(const View& view, double time) {
    NativeViewPlacement placement;
    auto window = view.window();
    if (!window) return placement;
    placement.screenFrame = screenFrameOf(view);
    // A view with no window or an empty frame stays invisible, keeping the defaults.
    if (placement.screenFrame.isEmpty()) return placement;

    // Opacity and visibility along the chain up to the window.
    double alpha = 1.0;
    // Any hidden view in the chain hides the widget. Alphas multiply, so a 0.5 view in a 0.8
    // superview gives 0.4.
    for (const View* v = &view; v; v = v->superview().get()) {
        auto state = v->presentationState(time);
        if (state.hidden) return placement;
        alpha *= state.alpha;
    }
    if (alpha <= 0.0) return placement;
    placement.alpha = std::min(alpha, 1.0);

    // Anything of ours drawn over the view hides the live widget; the view's picture shows instead.
    for (const auto& subview : view.subviews()) {
        // Any painting subview hides the widget, wherever it lies within the view.
        if (paints(*subview, time)) return placement;
    }
    const View* child = &view;
    for (auto parent = view.superview(); parent; child = parent.get(), parent = parent->superview()) {
        const auto& siblings = parent->subviews();
        auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& s) { return s.get() == child; });
        // Siblings after the child are drawn above it, so only those that also overlap the
        // widget's frame block it.
        for (++it; it < siblings.end(); ++it) {
            if (paints(**it, time) && screenFrameOf(**it).intersects(placement.screenFrame)) return placement;
        }
    }
    auto windows = Application::shared().windows();
    auto own = std::find(windows.begin(), windows.end(), window);
    if (own == windows.end()) return placement;
    // Windows later in the list are in front; the whole window's frame is tested for overlap.
    for (auto it = own + 1; it != windows.end(); ++it) {
        if (paints(**it, time) && screenFrameOf(**it).intersects(placement.screenFrame)) return placement;
    }
    placement.visible = true;
    return placement;
}

} // namespace NativeViewRegistry

} // namespace platform

#pragma once
// NativeViewRegistry: views whose content is a toolkit widget of its own (a web page) rather
// than something the compositor draws. Such a view registers here for as long as it lives.
// The window shell asks the registry each frame where each widget belongs on screen and hands
// it over; without a shell that does so (headless runs, tests) the view draws a picture of its
// widget itself, so screenshots still show it.
//
// The live widget sits above everything the compositor draws, so it is shown only where
// nothing of ours is drawn over its view: its window is the frontmost visible window over that
// place, no later sibling (of the view or of any of its superviews) covers it, and the view has
// no visible subviews (a spinner over a loading page). Otherwise the view's own picture shows.
//
// platform/ui knows the widget only as an opaque GTK handle; it never calls GTK.
// Main thread only.

#include "platform/graphics/Geometry.h"

#include <vector>

typedef struct _GtkWidget GtkWidget;

namespace platform {

class View;

// Where a native widget belongs: its view's frame on screen (points), the opacity it gets from
// the view, its superviews and its window at the moment, and whether it may show at all.
struct NativeViewPlacement {
    Rect screenFrame;
    double alpha = 1;
    bool visible = false;
};

class NativeView {
public:
    virtual ~NativeView() = default;
    virtual View& hostedView() = 0;
    // Puts the widget into `host` (a GtkFixed the shell lays over its screen, `scale` pixels
    // per screen point) at `placement`. A null `host` takes the widget back offscreen.
    virtual void hostNativeWidget(GtkWidget* host, double scale, const NativeViewPlacement& placement) = 0;
};

namespace NativeViewRegistry {

// REQUIRES: `view` stays valid until remove(view).
void add(NativeView* view);
void remove(NativeView* view);
// In registration order.
const std::vector<NativeView*>& views();

// Where `view`'s widget belongs at `time` (the presentation state of the moment, so fades show).
NativeViewPlacement placementOf(const View& view, double time);

} // namespace NativeViewRegistry

} // namespace platform

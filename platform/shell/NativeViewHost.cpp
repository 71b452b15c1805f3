/*
 * Stacks a GtkFixed above the shell's drawing area in a GtkOverlay and moves registered views'
 * widgets into that fixed on each update(), or back to their views on releaseAll(). The overlay
 * asks where to put each child through its get-child-position signal, and childPosition answers
 * for the fixed from the stored scale and corner. setScreenPlacement only stores new values and
 * queues a resize, so that signal runs again and reads them.
 */
#include "platform/shell/NativeViewHost.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/core/NativeViewRegistry.h"
#include "platform/ui/core/Screen.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>

namespace platform {

NativeViewHost::NativeViewHost(GtkWidget* area, double scale)
    : layer_(gtk_overlay_new()), fixed_(gtk_fixed_new()), scale_(scale) {
    g_object_ref_sink(layer_); // ours until the destructor, whoever else holds it meanwhile
    gtk_container_add(GTK_CONTAINER(layer_), area);
    gtk_overlay_add_overlay(GTK_OVERLAY(layer_), fixed_);
    // Clicks on the screen's picture go to the area; a page's own widget still gets its own.
    gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(layer_), fixed_, TRUE);
    g_signal_connect(layer_, "get-child-position", G_CALLBACK(&NativeViewHost::childPosition), this);
}

// FALSE for any other child leaves the drawing area to the overlay's default placement; the fixed
// gets the screen's size in pixels, rounded and at least 1, e.g. 375 points at scale 1.5 give 563.
int NativeViewHost::childPosition(GtkWidget*, GtkWidget* child, void* allocation, void* data) {
    auto* self = static_cast<NativeViewHost*>(data);
    if (child != self->fixed_) return FALSE;
    auto* rect = static_cast<GdkRectangle*>(allocation);
    rect->x = int(self->x_);
    rect->y = int(self->y_);
    rect->width = std::max(1, int(std::lround(Screen::kWidth * self->scale_)));
    rect->height = std::max(1, int(std::lround(Screen::kHeight * self->scale_)));
    return TRUE;
}

void NativeViewHost::setScreenPlacement(double scale, double x, double y) {
    // An unchanged placement queues no resize, so calling this every frame costs nothing.
    if (scale == scale_ && x == x_ && y == y_) return;
    scale_ = scale;
    x_ = x;
    y_ = y;
    gtk_widget_queue_resize(fixed_);
}

NativeViewHost::~NativeViewHost() {
    releaseAll();
    // Disconnected before the unref because something else may still hold the overlay, and its
    // signal must not reach this destroyed host.
    g_signal_handlers_disconnect_by_data(layer_, this);
    g_object_unref(layer_);
}

void NativeViewHost::releaseAll() {
    auto views = NativeViewRegistry::views(); // a copy: a view may go while it is handed back
    for (NativeView* view : views) view->hostNativeWidget(nullptr, 1.0, {});
}

void NativeViewHost::update() {
    double time = RunLoop::main().now();
    auto views = NativeViewRegistry::views();
    for (NativeView* view : views) {
        view->hostNativeWidget(fixed_, scale_, NativeViewRegistry::placementOf(view->hostedView(), time));
    }
}

} // namespace platform

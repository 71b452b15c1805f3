#include "platform/shell/NativeViewHost.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/core/NativeViewRegistry.h"

#include <gtk/gtk.h>

namespace platform {

NativeViewHost::NativeViewHost(GtkWidget* area, double scale) : layer_(gtk_fixed_new()), scale_(scale) {
    g_object_ref_sink(layer_); // ours until the destructor, whoever else holds it meanwhile
    gtk_fixed_put(GTK_FIXED(layer_), area, 0, 0);
}

NativeViewHost::~NativeViewHost() {
    releaseAll();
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
        view->hostNativeWidget(layer_, scale_, NativeViewRegistry::placementOf(view->hostedView(), time));
    }
}

} // namespace platform

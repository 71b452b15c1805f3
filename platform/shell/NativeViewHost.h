#pragma once
// NativeViewHost: the window shell's layer for views whose content is a toolkit widget of its
// own (web pages). It is a GtkOverlay whose main child is the shell's drawing area (filling the
// window) with a GtkFixed above it that covers the screen's picture (where the shell draws it,
// at the shell's scale) and holds those widgets; the fixed lets input through except where a
// widget is. Each frame it asks NativeViewRegistry where every registered view's widget belongs
// and hands the widget over, so the page follows its view (moves, hides, fades with its
// window's alpha, scales with the window) and gets the real mouse and keyboard. When the host
// goes, the widgets go back to their views' offscreen windows. Main thread only.

typedef struct _GtkWidget GtkWidget;

namespace platform {

class NativeViewHost {
public:
    // Puts `area` (the composited screen, `scale` pixels per point) into a new GtkOverlay.
    NativeViewHost(GtkWidget* area, double scale);
    ~NativeViewHost();
    NativeViewHost(const NativeViewHost&) = delete;
    NativeViewHost& operator=(const NativeViewHost&) = delete;

    // The widget to add to the window in place of the drawing area.
    GtkWidget* widget() const { return layer_; }
    // Where the shell draws the screen in the area: `scale` pixels per point, its corner at
    // (`x`, `y`) pixels.
    void setScreenPlacement(double scale, double x, double y);
    // Places every registered view's widget for the run loop's current time.
    void update();
    // Hands every widget back to its view's offscreen window (before the layer is destroyed);
    // update() takes them again.
    void releaseAll();

private:
    static int childPosition(GtkWidget* overlay, GtkWidget* child, void* allocation, void* self);

    GtkWidget* layer_; // the overlay
    GtkWidget* fixed_; // the widgets' layer, owned by the overlay
    double scale_;
    double x_ = 0;
    double y_ = 0;
};

} // namespace platform

#pragma once
// NativeViewHost: the window shell's layer for views whose content is a toolkit widget of its
// own (web pages). It is a GtkFixed holding the shell's drawing area at (0, 0) with those
// widgets above it; each frame it asks NativeViewRegistry where every registered view's widget
// belongs and hands the widget over, so the page follows its view (moves, hides, fades with its
// window's alpha, scales with the window) and gets the real mouse and keyboard. When the host
// goes, the widgets go back to their views' offscreen windows. Main thread only.

typedef struct _GtkWidget GtkWidget;

namespace platform {

class NativeViewHost {
public:
    // Puts `area` (the composited screen, `scale` pixels per point) into a new GtkFixed.
    NativeViewHost(GtkWidget* area, double scale);
    ~NativeViewHost();
    NativeViewHost(const NativeViewHost&) = delete;
    NativeViewHost& operator=(const NativeViewHost&) = delete;

    // The widget to add to the window in place of the drawing area.
    GtkWidget* widget() const { return layer_; }
    void setScale(double scale) { scale_ = scale; }
    // Places every registered view's widget for the run loop's current time.
    void update();
    // Hands every widget back to its view's offscreen window (before the layer is destroyed);
    // update() takes them again.
    void releaseAll();

private:
    GtkWidget* layer_;
    double scale_;
};

} // namespace platform

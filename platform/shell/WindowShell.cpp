#include "platform/shell/WindowShell.h"

#include "platform/shell/NativeViewHost.h"

#include "platform/foundation/GLibPtr.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/core/Compositor.h"
#include "platform/ui/core/Screen.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace platform {

namespace {

// What the signal handlers share; lives on run()'s stack, which outlasts the window.
struct ShellState {
    explicit ShellState(int scale) : compositor(scale), scale(scale) {}
    Compositor compositor;
    int scale;
    bool pointerDown = false;
    NativeViewHost* nativeViews = nullptr;
    // The desktop's input method: key presses go through it first, and what it commits (a
    // letter, a composed character, a word of any script) is the text typed.
    GObjectPtr<GtkIMContext> inputMethod;
    GtkWidget* area = nullptr;
    guint tick = 0; // while frames are wanted
    std::shared_ptr<Timer> clockTimer;
};

Point screenPoint(const ShellState& state, double x, double y) {
    return {std::clamp(x / state.scale, 0.0, Screen::kWidth - 0.001),
            std::clamp(y / state.scale, 0.0, Screen::kHeight - 0.001)};
}

gboolean onDraw(GtkWidget*, cairo_t* cairo, gpointer data) {
    auto& state = *static_cast<ShellState*>(data);
    const Image& frame = state.compositor.frame();
    if (frame) {
        cairo_set_source_surface(cairo, frame.surface(), 0, 0);
        cairo_paint(cairo);
    }
    return TRUE;
}

// GTK's frame clock runs only while the screen changes: a change starts the tick, which asks
// for frames until one leaves nothing to draw (an animation keeps the screen changing while it
// runs), then stops. A still window wakes for nothing.
gboolean onTick(GtkWidget* widget, GdkFrameClock*, gpointer data) {
    auto& state = *static_cast<ShellState*>(data);
    if (state.nativeViews) state.nativeViews->update();
    if (!state.compositor.needsFrame()) {
        state.tick = 0;
        return G_SOURCE_REMOVE;
    }
    gtk_widget_queue_draw(widget);
    return G_SOURCE_CONTINUE;
}

void requestFrames(ShellState& state) {
    if (state.tick || !state.area) return;
    state.tick = gtk_widget_add_tick_callback(state.area, &onTick, &state,
                                              [](gpointer data) { static_cast<ShellState*>(data)->tick = 0; });
}

// Every change to the screen comes from something the loop dispatched (an event, a timer, an
// answer); before the loop sleeps again this looks whether the screen changed. It never wakes
// the loop itself.
struct ChangeWatch {
    GSource source;
    ShellState* state;
};

gboolean prepareChangeWatch(GSource* source, gint* timeout) {
    auto& state = *reinterpret_cast<ChangeWatch*>(source)->state;
    *timeout = -1;
    if (state.area && !state.tick && state.compositor.needsFrame()) requestFrames(state);
    return FALSE;
}

gboolean dispatchChangeWatch(GSource*, GSourceFunc, gpointer) { return G_SOURCE_CONTINUE; }

GSourceFuncs changeWatchFuncs = {prepareChangeWatch, nullptr, dispatchChangeWatch, nullptr, nullptr, nullptr};

// The status bar clock is the one change nothing dispatches: a timer for each new minute, a
// little past it. Time zones differ from UTC by whole minutes.
void scheduleClockTurn(ShellState& state) {
    double now = RunLoop::main().now();
    state.clockTimer = Timer::scheduled(60.0 - std::fmod(now, 60.0) + 0.01, false, [&state](Timer&) {
        requestFrames(state);
        scheduleClockTurn(state);
    });
}

gboolean onButtonPress(GtkWidget* widget, GdkEventButton* event, gpointer data) {
    auto& state = *static_cast<ShellState*>(data);
    // GTK repeats double and triple clicks as extra events; the plain presses are enough.
    if (event->button != 1 || event->type != GDK_BUTTON_PRESS) return FALSE;
    gtk_widget_grab_focus(widget);
    state.pointerDown = true;
    Application::shared().sendTouch(TouchPhase::Began, screenPoint(state, event->x, event->y));
    return TRUE;
}

gboolean onMotion(GtkWidget*, GdkEventMotion* event, gpointer data) {
    auto& state = *static_cast<ShellState*>(data);
    if (!state.pointerDown) return FALSE;
    Application::shared().sendTouch(TouchPhase::Moved, screenPoint(state, event->x, event->y));
    return TRUE;
}

gboolean onButtonRelease(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto& state = *static_cast<ShellState*>(data);
    if (event->button != 1 || !state.pointerDown) return FALSE;
    state.pointerDown = false;
    Application::shared().sendTouch(TouchPhase::Ended, screenPoint(state, event->x, event->y));
    return TRUE;
}

gboolean onGrabBroken(GtkWidget*, GdkEvent*, gpointer data) {
    auto& state = *static_cast<ShellState*>(data);
    if (state.pointerDown) {
        state.pointerDown = false;
        Application::shared().cancelTouches();
    }
    return FALSE;
}

gboolean onKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
    auto& state = *static_cast<ShellState*>(data);
    if (state.inputMethod && gtk_im_context_filter_keypress(state.inputMethod.get(), event)) return TRUE;
    auto& app = Application::shared();
    switch (event->keyval) {
    case GDK_KEY_BackSpace: return app.handleKeyPress(KeyName::BackSpace);
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter: return app.handleKeyPress(KeyName::Return);
    case GDK_KEY_Escape: return app.handleKeyPress(KeyName::Escape);
    case GDK_KEY_Tab: return app.handleKeyPress(KeyName::Tab);
    default: break;
    }
    // Without an input method (or one that passed the key on), the key's own character.
    gunichar character = gdk_keyval_to_unicode(event->keyval);
    if (character < 0x20 || character == 0x7f || (event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK))) return FALSE;
    char text[8] = {};
    g_unichar_to_utf8(character, text);
    return app.insertText(text);
}

void onDestroy(GtkWidget*, gpointer data) {
    auto& state = *static_cast<ShellState*>(data);
    // Runs before the window destroys its children: the pages must not go with it.
    if (state.nativeViews) state.nativeViews->releaseAll();
    state.nativeViews = nullptr;
    RunLoop::main().quit();
}
gboolean onKeyRelease(GtkWidget*, GdkEventKey* event, gpointer data) {
    auto& state = *static_cast<ShellState*>(data);
    return state.inputMethod && gtk_im_context_filter_keypress(state.inputMethod.get(), event);
}

void onCommit(GtkIMContext*, const char* text, gpointer) {
    if (text) Application::shared().insertText(text);
}

gboolean onFocusIn(GtkWidget*, GdkEvent*, gpointer data) {
    auto& state = *static_cast<ShellState*>(data);
    if (state.inputMethod) gtk_im_context_focus_in(state.inputMethod.get());
    return FALSE;
}

gboolean onFocusOut(GtkWidget*, GdkEvent*, gpointer data) {
    auto& state = *static_cast<ShellState*>(data);
    if (state.inputMethod) {
        gtk_im_context_focus_out(state.inputMethod.get());
        gtk_im_context_reset(state.inputMethod.get());
    }
    return FALSE;
}

} // namespace

bool WindowShell::initialize(std::string& error) {
    if (gtk_init_check(nullptr, nullptr)) return true;
    error = "cannot open a display (is DISPLAY set?); use --headless --script FILE without one";
    return false;
}

void WindowShell::run(int scale, const std::string& title, const std::function<void()>& launch) {
    ShellState state(scale);
    auto window = GObjectPtr<GtkWidget>::retain(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(GTK_WINDOW(window.get()), title.c_str());
    gtk_window_set_resizable(GTK_WINDOW(window.get()), FALSE);

    GtkWidget* area = gtk_drawing_area_new(); // owned by the window once added
    gtk_widget_set_size_request(area, int(Screen::kWidth) * scale, int(Screen::kHeight) * scale);
    gtk_widget_set_can_focus(area, TRUE);
    gtk_widget_add_events(area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                    GDK_BUTTON_MOTION_MASK | GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK |
                                    GDK_FOCUS_CHANGE_MASK);
    // Web pages' widgets go above the screen, each over its view.
    auto nativeViews = std::make_unique<NativeViewHost>(area, scale);
    state.nativeViews = nativeViews.get();
    gtk_container_add(GTK_CONTAINER(window.get()), nativeViews->widget());

    g_signal_connect(area, "draw", G_CALLBACK(onDraw), &state);
    g_signal_connect(area, "button-press-event", G_CALLBACK(onButtonPress), &state);
    g_signal_connect(area, "button-release-event", G_CALLBACK(onButtonRelease), &state);
    g_signal_connect(area, "motion-notify-event", G_CALLBACK(onMotion), &state);
    g_signal_connect(area, "grab-broken-event", G_CALLBACK(onGrabBroken), &state);
    g_signal_connect(area, "key-press-event", G_CALLBACK(onKeyPress), &state);
    gulong destroyHandler = g_signal_connect(window.get(), "destroy", G_CALLBACK(onDestroy), &state);
    g_signal_connect(area, "key-release-event", G_CALLBACK(onKeyRelease), &state);
    g_signal_connect(area, "focus-in-event", G_CALLBACK(onFocusIn), &state);
    g_signal_connect(area, "focus-out-event", G_CALLBACK(onFocusOut), &state);
    state.inputMethod = adoptGObject(gtk_im_multicontext_new());
    g_signal_connect(state.inputMethod.get(), "commit", G_CALLBACK(onCommit), nullptr);
    state.area = area;
    GSource* changeWatch = g_source_new(&changeWatchFuncs, sizeof(ChangeWatch));
    reinterpret_cast<ChangeWatch*>(changeWatch)->state = &state;
    g_source_attach(changeWatch, nullptr);
    scheduleClockTurn(state);

    launch();
    gtk_widget_show_all(window.get());
    gtk_im_context_set_client_window(state.inputMethod.get(), gtk_widget_get_window(area));
    gtk_widget_grab_focus(area);
    RunLoop::main().run();

    // Closed by the user, or quit by the program: either way the window goes now, before
    // the state its handlers point to.
    g_source_destroy(changeWatch);
    g_source_unref(changeWatch);
    state.clockTimer->invalidate();
    if (state.tick) gtk_widget_remove_tick_callback(area, state.tick); // else gone with the widget
    state.area = nullptr;
    state.nativeViews = nullptr;
    nativeViews.reset(); // the pages go back offscreen before the window goes
    gtk_im_context_set_client_window(state.inputMethod.get(), nullptr);
    g_signal_handlers_disconnect_by_data(state.inputMethod.get(), nullptr);
    g_signal_handler_disconnect(window.get(), destroyHandler);
    gtk_widget_destroy(window.get());
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

} // namespace platform

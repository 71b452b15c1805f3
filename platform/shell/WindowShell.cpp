#include "platform/shell/WindowShell.h"

#include "platform/shell/NativeViewHost.h"

#include "platform/foundation/GLibPtr.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/core/Compositor.h"
#include "platform/ui/core/Responder.h"
#include "platform/ui/core/Screen.h"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <memory>
#include <vector>

namespace platform {

namespace {

// What the signal handlers share; lives on run()'s stack, which outlasts the window.
struct ShellState {
    // The screen at the pixel size it is shown; remade when the window's size changes.
    std::unique_ptr<Compositor> compositor;
    // Screen points to widget pixels: scaled by `fit`, then moved by the offset (the bars).
    double fit = 1;
    double offsetX = 0;
    double offsetY = 0;
    bool pointerDown = false;
    bool fullscreen = false;
    // Cleared by the widgets' "destroy": after it they are not touched again.
    bool windowAlive = true;
    bool areaAlive = true;
    GtkWidget* area = nullptr; // not owned
    NativeViewHost* nativeViews = nullptr;
    // The desktop's input method: key presses go through it first, and what it commits (a
    // letter, a composed character, a word of any script) is the text typed.
    GObjectPtr<GtkIMContext> inputMethod;
    guint frameTimer = 0; // while frames are wanted
    std::shared_ptr<Timer> clockTimer;
    // Until the first frame has been presented: the frame clock that will present it, and the
    // handler that logs it then.
    bool firstFrameWatched = false;
    GObjectPtr<GdkFrameClock> firstFrameClock;
    gulong firstFrameHandler = 0;
};

// The first frame reaches the window when GTK has painted it and handed it to the display:
// logged then, once, so a launch can be timed to what the user first sees.
void onFirstFramePresented(GdkFrameClock* clock, gpointer data) {
    auto& state = *static_cast<ShellState*>(data);
    g_signal_handler_disconnect(clock, state.firstFrameHandler);
    state.firstFrameHandler = 0;
    state.firstFrameClock = {};
    log(WindowShell::kFirstFrameLogLine);
}

void watchForFirstFrame(ShellState& state, GtkWidget* widget) {
    if (state.firstFrameWatched) return;
    GdkFrameClock* clock = gtk_widget_get_frame_clock(widget);
    if (!clock) return;
    state.firstFrameWatched = true;
    state.firstFrameClock = GObjectPtr<GdkFrameClock>::retain(clock);
    state.firstFrameHandler = g_signal_connect(clock, "after-paint", G_CALLBACK(onFirstFramePresented), &state);
}

// Fits the screen into the drawing area's allocation.
void fitScreen(ShellState& state, int width, int height) {
    double fit = std::min(width / Screen::kWidth, height / Screen::kHeight);
    if (!(fit > 0)) fit = 1;
    state.offsetX = std::floor((width - Screen::kWidth * fit) / 2);
    state.offsetY = std::floor((height - Screen::kHeight * fit) / 2);
    if (!state.compositor || std::abs(state.compositor->scale() - fit) > 1e-9) {
        state.compositor = std::make_unique<Compositor>(fit);
    }
    state.fit = fit;
    if (state.nativeViews) state.nativeViews->setScreenPlacement(fit, state.offsetX, state.offsetY);
}

Point screenPoint(const ShellState& state, double x, double y) {
    return {(x - state.offsetX) / state.fit, (y - state.offsetY) / state.fit};
}

Point clampedToScreen(Point point) {
    return {std::clamp(point.x, 0.0, Screen::kWidth - 0.001), std::clamp(point.y, 0.0, Screen::kHeight - 0.001)};
}

bool onScreen(Point point) {
    return point.x >= 0 && point.x < Screen::kWidth && point.y >= 0 && point.y < Screen::kHeight;
}

void onSizeAllocate(GtkWidget*, GdkRectangle* allocation, gpointer data) {
    fitScreen(*static_cast<ShellState*>(data), allocation->width, allocation->height);
}

gboolean onDraw(GtkWidget* widget, cairo_t* cairo, gpointer data) {
    auto& state = *static_cast<ShellState*>(data);
    // The bars where the window's shape differs from the screen's.
    cairo_set_source_rgb(cairo, 0, 0, 0);
    cairo_paint(cairo);
    if (!state.compositor) fitScreen(state, gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget));
    const Image& frame = state.compositor->frame();
    if (frame) {
        cairo_set_source_surface(cairo, frame.surface(), state.offsetX, state.offsetY);
        cairo_paint(cairo);
        watchForFirstFrame(state, widget);
    }
    return TRUE;
}

// Frames are asked for only while the screen changes: a change starts the frame timer, which
// asks for draws until one leaves nothing to draw (an animation keeps the screen changing while
// it runs), then stops, so a still window wakes for nothing. A plain timer rather than a GTK tick
// callback: a tick callback ties the area to its window's frame clock, which GTK cannot untie
// cleanly when the window is destroyed from outside.
gboolean onFrameTimer(gpointer data) {
    auto& state = *static_cast<ShellState*>(data);
    if (state.nativeViews) state.nativeViews->update();
    if (!state.areaAlive || (state.compositor && !state.compositor->needsFrame())) {
        state.frameTimer = 0;
        return G_SOURCE_REMOVE;
    }
    gtk_widget_queue_draw(state.area);
    return G_SOURCE_CONTINUE;
}

void requestFrames(ShellState& state) {
    constexpr guint kFrameInterval = 16; // ms: about the display's refresh
    if (state.frameTimer || !state.areaAlive || !state.area) return;
    state.frameTimer = g_timeout_add(kFrameInterval, &onFrameTimer, &state);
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
    if (!state.frameTimer && (!state.compositor || state.compositor->needsFrame())) requestFrames(state);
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
    Point point = screenPoint(state, event->x, event->y);
    if (!onScreen(point)) return FALSE; // on a bar
    state.pointerDown = true;
    Application::shared().sendTouch(TouchPhase::Began, point);
    return TRUE;
}

gboolean onMotion(GtkWidget*, GdkEventMotion* event, gpointer data) {
    auto& state = *static_cast<ShellState*>(data);
    if (!state.pointerDown) return FALSE;
    Application::shared().sendTouch(TouchPhase::Moved, clampedToScreen(screenPoint(state, event->x, event->y)));
    return TRUE;
}

gboolean onButtonRelease(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto& state = *static_cast<ShellState*>(data);
    if (event->button != 1 || !state.pointerDown) return FALSE;
    state.pointerDown = false;
    Application::shared().sendTouch(TouchPhase::Ended, clampedToScreen(screenPoint(state, event->x, event->y)));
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

void toggleFullscreen(GtkWidget* window, const ShellState& state) {
    if (state.fullscreen) gtk_window_unfullscreen(GTK_WINDOW(window));
    else gtk_window_fullscreen(GTK_WINDOW(window));
}

gboolean onKeyPress(GtkWidget* widget, GdkEventKey* event, gpointer data) {
    auto& state = *static_cast<ShellState*>(data);
    auto& app = Application::shared();
    const bool modified = event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK);
    if (event->keyval == GDK_KEY_F11) {
        toggleFullscreen(gtk_widget_get_toplevel(widget), state);
        return TRUE;
    }
    // Space is text while a field has the keyboard, else a press of the focused view; the
    // input method would take it for text either way.
    if (event->keyval == GDK_KEY_space && !modified && !app.firstResponder()) return app.handleKeyPress(KeyName::Space);
    if (state.inputMethod && gtk_im_context_filter_keypress(state.inputMethod.get(), event)) return TRUE;
    switch (event->keyval) {
    case GDK_KEY_BackSpace: return app.handleKeyPress(KeyName::BackSpace);
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter: return app.handleKeyPress(KeyName::Return);
    case GDK_KEY_Escape: return app.handleKeyPress(KeyName::Escape);
    case GDK_KEY_Tab:
    case GDK_KEY_ISO_Left_Tab:
        if (modified) return FALSE;
        app.handleKeyPress(event->keyval == GDK_KEY_Tab ? KeyName::Tab : KeyName::ShiftTab);
        return TRUE; // never GTK's own focus change, which would take the keys from the screen
    default: break;
    }
    // Without an input method (or one that passed the key on), the key's own character.
    gunichar character = gdk_keyval_to_unicode(event->keyval);
    if (character < 0x20 || character == 0x7f || (event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK))) return FALSE;
    char text[8] = {};
    g_unichar_to_utf8(character, text);
    return app.insertText(text);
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

gboolean onWindowState(GtkWidget*, GdkEventWindowState* event, gpointer data) {
    static_cast<ShellState*>(data)->fullscreen = event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN;
    return FALSE;
}

// The window manager's close (its button, Alt+F4): the loop ends, and the window is destroyed
// after it, in order, rather than by GTK's default handler in the middle of the run.
gboolean onDeleteEvent(GtkWidget*, GdkEvent*, gpointer) {
    RunLoop::main().quit();
    return TRUE;
}

// Destroyed from outside (its X window gone, or another part of the program).
void onWindowDestroy(GtkWidget*, gpointer data) {
    auto& state = *static_cast<ShellState*>(data);
    state.windowAlive = false;
    // Runs before the window destroys its children: the pages must not go with it.
    if (state.nativeViews) state.nativeViews->releaseAll();
    state.nativeViews = nullptr;
    RunLoop::main().quit();
}

void onAreaDestroy(GtkWidget*, gpointer data) { static_cast<ShellState*>(data)->areaAlive = false; }

// GDK warns when its window's X window disappears under it, and GTK while it tears down such
// a window. For this shell that is one more way of closing, handled above, so those messages
// are dropped; everything else is written as GLib writes it.
// Set while GTK tears down a window whose X window is already gone: GTK then complains about
// the missing frame clock as it unmaps the widgets, which says nothing about this program.
bool tearingDownDestroyedWindow = false;

// Every GDK event goes to GTK as usual; an outside destruction is marked while GTK handles it.
void dispatchGdkEvent(GdkEvent* event, gpointer) {
    if (event->type != GDK_DESTROY) {
        gtk_main_do_event(event);
        return;
    }
    tearingDownDestroyedWindow = true;
    gtk_main_do_event(event);
    tearingDownDestroyedWindow = false;
}

GLogWriterOutput filterLog(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer data) {
    if (tearingDownDestroyedWindow && (level & (G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL))) return G_LOG_WRITER_HANDLED;
    const char* domain = nullptr;
    const char* message = nullptr;
    for (gsize i = 0; i < count; ++i) {
        if (std::strcmp(fields[i].key, "GLIB_DOMAIN") == 0) domain = static_cast<const char*>(fields[i].value);
        if (std::strcmp(fields[i].key, "MESSAGE") == 0) message = static_cast<const char*>(fields[i].value);
    }
    if (domain && message && std::strcmp(domain, "Gdk") == 0 && std::strstr(message, "unexpectedly destroyed"))
        return G_LOG_WRITER_HANDLED;
    return g_log_writer_default(level, fields, count, data);
}

gboolean onTerminationSignal(gpointer) {
    RunLoop::main().quit();
    return G_SOURCE_CONTINUE;
}

// The monitor the window will open on (the primary one, else the first).
GdkMonitor* startMonitor() {
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return nullptr;
    if (GdkMonitor* primary = gdk_display_get_primary_monitor(display)) return primary;
    return gdk_display_get_n_monitors(display) > 0 ? gdk_display_get_monitor(display, 0) : nullptr;
}

} // namespace

bool WindowShell::initialize(std::string& error) {
    // Once per process, before GTK logs anything.
    static const bool writerSet = (g_log_set_writer_func(&filterLog, nullptr, nullptr), true);
    (void)writerSet;
    if (gtk_init_check(nullptr, nullptr)) {
        // The screen is drawn by us; GTK's own style animations only tie its widgets to the
        // window's frame clock, which it cannot untie when the window is destroyed from outside.
        g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, nullptr);
        gdk_event_handler_set(&dispatchGdkEvent, nullptr, nullptr);
        return true;
    }
    error = "cannot open a display (is DISPLAY set?); use --headless --script FILE without one";
    return false;
}

int WindowShell::largestScaleFitting(int width, int height) {
    constexpr int kTitleBarAllowance = 48;
    int byWidth = int(width / Screen::kWidth);
    int byHeight = int((height - kTitleBarAllowance) / Screen::kHeight);
    return std::max(1, std::min(byWidth, byHeight));
}

void WindowShell::run(const Options& options, const std::function<void()>& launch) {
    ShellState state;
    int scale = options.scale;
    if (scale <= 0) {
        scale = 1;
        if (GdkMonitor* monitor = startMonitor()) {
            GdkRectangle workarea{};
            gdk_monitor_get_workarea(monitor, &workarea);
            scale = largestScaleFitting(workarea.width, workarea.height);
        }
    }

    auto window = GObjectPtr<GtkWidget>::retain(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(GTK_WINDOW(window.get()), options.title.c_str());
    if (!options.iconPath.empty()) {
        GErrorPtr error;
        if (!gtk_window_set_icon_from_file(GTK_WINDOW(window.get()), options.iconPath.c_str(), error.out()))
            logf("WindowShell: no window icon: %s", error.message());
    }
    gtk_window_set_resizable(GTK_WINDOW(window.get()), TRUE);
    gtk_window_set_default_size(GTK_WINDOW(window.get()), int(Screen::kWidth) * scale, int(Screen::kHeight) * scale);

    auto area = GObjectPtr<GtkWidget>::retain(gtk_drawing_area_new());
    // Small enough to shrink the window well below 1×, large enough to hit.
    gtk_widget_set_size_request(area.get(), int(Screen::kWidth) / 4, int(Screen::kHeight) / 4);
    gtk_widget_set_can_focus(area.get(), TRUE);
    gtk_widget_add_events(area.get(), GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                          GDK_BUTTON_MOTION_MASK | GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK |
                                          GDK_FOCUS_CHANGE_MASK);
    // Web pages' widgets go above the screen, each over its view.
    auto nativeViews = std::make_unique<NativeViewHost>(area.get(), 1.0);
    state.nativeViews = nativeViews.get();
    gtk_container_add(GTK_CONTAINER(window.get()), nativeViews->widget());

    g_signal_connect(area.get(), "size-allocate", G_CALLBACK(onSizeAllocate), &state);
    g_signal_connect(area.get(), "draw", G_CALLBACK(onDraw), &state);
    g_signal_connect(area.get(), "button-press-event", G_CALLBACK(onButtonPress), &state);
    g_signal_connect(area.get(), "button-release-event", G_CALLBACK(onButtonRelease), &state);
    g_signal_connect(area.get(), "motion-notify-event", G_CALLBACK(onMotion), &state);
    g_signal_connect(area.get(), "grab-broken-event", G_CALLBACK(onGrabBroken), &state);
    g_signal_connect(area.get(), "key-press-event", G_CALLBACK(onKeyPress), &state);
    g_signal_connect(area.get(), "key-release-event", G_CALLBACK(onKeyRelease), &state);
    g_signal_connect(area.get(), "focus-in-event", G_CALLBACK(onFocusIn), &state);
    g_signal_connect(area.get(), "focus-out-event", G_CALLBACK(onFocusOut), &state);
    state.inputMethod = adoptGObject(gtk_im_multicontext_new());
    g_signal_connect(state.inputMethod.get(), "commit", G_CALLBACK(onCommit), nullptr);
    g_signal_connect(area.get(), "destroy", G_CALLBACK(onAreaDestroy), &state);
    g_signal_connect(window.get(), "window-state-event", G_CALLBACK(onWindowState), &state);
    g_signal_connect(window.get(), "delete-event", G_CALLBACK(onDeleteEvent), &state);
    g_signal_connect(window.get(), "destroy", G_CALLBACK(onWindowDestroy), &state);
    state.area = area.get();
    GSource* changeWatch = g_source_new(&changeWatchFuncs, sizeof(ChangeWatch));
    reinterpret_cast<ChangeWatch*>(changeWatch)->state = &state;
    g_source_attach(changeWatch, nullptr);
    scheduleClockTurn(state);
    std::vector<guint> signalSources;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        signalSources.push_back(g_unix_signal_add(signal, &onTerminationSignal, nullptr));

    launch();
    gtk_widget_show_all(window.get());
    gtk_im_context_set_client_window(state.inputMethod.get(), gtk_widget_get_window(area.get()));
    gtk_widget_grab_focus(area.get());
    RunLoop::main().run();

    // However the loop ended, the window goes now, before the state its handlers point to, and
    // only what is still alive is touched: a destroyed widget has dropped its handlers already.
    for (guint source : signalSources) g_source_remove(source);
    g_source_destroy(changeWatch);
    g_source_unref(changeWatch);
    state.clockTimer->invalidate();
    if (state.firstFrameHandler) g_signal_handler_disconnect(state.firstFrameClock.get(), state.firstFrameHandler);
    state.firstFrameClock = {};
    if (state.frameTimer) g_source_remove(state.frameTimer);
    state.frameTimer = 0;
    gtk_im_context_set_client_window(state.inputMethod.get(), nullptr);
    g_signal_handlers_disconnect_by_data(state.inputMethod.get(), nullptr);
    if (state.areaAlive) g_signal_handlers_disconnect_by_data(area.get(), &state);
    state.nativeViews = nullptr;
    nativeViews.reset(); // the pages go back offscreen before the window goes
    if (state.windowAlive) {
        g_signal_handlers_disconnect_by_data(window.get(), &state);
        gtk_widget_destroy(window.get());
    }
    area = {};
    window = {};
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

} // namespace platform

#include "platform/web/WebView.h"

#include "platform/foundation/GLibPtr.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/net/URLError.h"
#include "platform/ui/core/NativeViewRegistry.h"
#include "platform/web/WebLoadError.h"

#include <cairo.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace platform {

namespace {

// Only one script evaluation may wait at a time: a second one (from a callback run by the
// first one's nested loop) answers "" at once instead of nesting loops without end.
bool evaluationWaiting = false;

// Damage in the page is pictured again after this long, so a page that animates costs a few
// snapshots a second rather than one per frame.
constexpr guint kDamageSnapshotDelayMs = 50;
// How long, in real time, a headless tap holds the run loop for the page's reaction: at most
// kInputReactionMs, until a navigation it led to is allowed (which then holds the loop until
// it begins, again for at most kInputReactionMs), or until kAfterDecisionMs after one was
// refused.
constexpr guint kInputReactionMs = 2000; // generous: a loaded machine may take a second to react
constexpr guint kAfterDecisionMs = 250;
// How long, in real time, a resource of the page (an image, a frame's document) may hold the
// run loop while it loads: a headless run's virtual time waits for what the page shows, but
// not for a resource that streams or hangs.
constexpr guint kResourceHoldMs = 3000;
// At most this long (µs, real time) an evaluation waits for the page's next turn after its
// script: a page whose timers do not run must not hold the caller up for long.
constexpr gint64 kNextTurnLimitUs = 500'000;

// Holds the run loop (work in flight, which a manual clock waits for) until released, or for
// a bounded real time, whichever comes first.
class BoundedHold {
public:
    BoundedHold() = default;
    BoundedHold(const BoundedHold&) = delete;
    BoundedHold& operator=(const BoundedHold&) = delete;
    ~BoundedHold() { release(); }

    bool isHeld() const { return activity_ != nullptr; }
    // Holds from now for at most `milliseconds`; a hold already on starts its bound again.
    void holdFor(guint milliseconds) {
        if (!activity_) activity_ = RunLoop::main().beginActivity();
        if (bound_) g_source_remove(bound_);
        bound_ = g_timeout_add(milliseconds, [](gpointer data) -> gboolean {
            auto* hold = static_cast<BoundedHold*>(data);
            hold->bound_ = 0;
            hold->activity_.reset();
            return G_SOURCE_REMOVE;
        }, this);
    }
    void release() {
        if (bound_) g_source_remove(bound_);
        bound_ = 0;
        activity_.reset();
    }

private:
    std::unique_ptr<RunLoop::Activity> activity_;
    guint bound_ = 0;
};

WebNavigationType navigationTypeFrom(WebKitNavigationType type) {
    switch (type) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED: return WebNavigationType::LinkClicked;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED: return WebNavigationType::FormSubmitted;
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD: return WebNavigationType::BackForward;
    case WEBKIT_NAVIGATION_TYPE_RELOAD: return WebNavigationType::Reload;
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED: return WebNavigationType::FormResubmitted;
    default: return WebNavigationType::Other;
    }
}

// The request headers that ask the HTTP caches on the way (WebKit's own included) for the
// behaviour a cache policy names. WebKit offers no per-request cache mode, so this is the
// closest it allows, for the page itself (not its sub-resources).
void applyCachePolicy(WebKitURIRequest* request, WebCachePolicy policy) {
    SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
    if (!headers) return;
    switch (policy) {
    case WebCachePolicy::UseProtocolCachePolicy: break;
    case WebCachePolicy::ReloadIgnoringLocalCacheData:
        soup_message_headers_replace(headers, "Cache-Control", "no-cache");
        break;
    case WebCachePolicy::ReloadIgnoringLocalAndRemoteCacheData:
        soup_message_headers_replace(headers, "Cache-Control", "no-cache");
        soup_message_headers_replace(headers, "Pragma", "no-cache"); // for HTTP/1.0 proxies
        break;
    case WebCachePolicy::ReloadRevalidatingCacheData:
        soup_message_headers_replace(headers, "Cache-Control", "max-age=0");
        break;
    case WebCachePolicy::ReturnCacheDataElseLoad:
        soup_message_headers_replace(headers, "Cache-Control", "max-stale");
        break;
    case WebCachePolicy::ReturnCacheDataDontLoad:
        soup_message_headers_replace(headers, "Cache-Control", "max-stale, only-if-cached");
        break;
    }
}

// A script's result as the page's String() would give it; "" for undefined and null.
std::string stringFromJSValue(JSCValue* value) {
    if (!value || jsc_value_is_undefined(value) || jsc_value_is_null(value)) return {};
    GCharPtr text(jsc_value_to_string(value));
    if (JSCException* exception = jsc_context_get_exception(jsc_value_get_context(value))) {
        (void)exception;
        jsc_context_clear_exception(jsc_value_get_context(value));
        return {};
    }
    return text ? text.get() : "";
}

} // namespace

// ---- the WebKit side ----

struct WebView::Impl final : NativeView {
    explicit Impl(WebView& owner);
    ~Impl() override;

    WebView& owner;
    std::weak_ptr<WebViewDelegate> delegate;

    // The page widget; our own reference. It lives in `offscreen` unless a shell hosts it.
    GObjectPtr<WebKitWebView> web;
    GtkWidget* offscreen = nullptr; // a toplevel: destroyed with this object
    // Cancelled at teardown, so that async replies arriving later touch nothing of ours.
    GObjectPtr<GCancellable> cancellable;

    // ---- the current load ----
    double nextTimeoutInterval = 60.0; // for the next load that starts (link clicks: the default)
    double timeoutInterval = 60.0;
    std::shared_ptr<Timer> timeoutTimer;
    bool timedOut = false;
    bool failureReported = false;
    bool contentRefused = false; // WebKit cannot show the page's document
    bool refusedByDelegate = false;
    std::unique_ptr<RunLoop::Activity> loadActivity;
    // A link aimed at a new window loads here instead; the user's gesture and the link type go with it.
    std::string carriedURI;
    WebNavigationType carriedType = WebNavigationType::Other;

    // ---- the picture drawn where the page is not shown live ----
    Image picture;
    bool snapshotPending = false;
    bool snapshotAgain = false;
    guint damageSource = 0;
    // After a load or a resize, the page's next repaints are pictured at once and hold the run
    // loop (a headless run's virtual time waits for them); later ones, an animating page's,
    // are pictured a little later without holding anything up.
    int promptRepaints = 0;
    static constexpr int kPromptRepaints = 4;
    // From a resize until the page has its new size: GTK lays the offscreen window out on
    // its own clock, so a headless run's virtual time must wait for it.
    std::unique_ptr<RunLoop::Activity> resizeActivity;
    std::unique_ptr<RunLoop::Activity> snapshotActivity;
    BoundedHold inputHold; // briefly after a tap (headless)
    // The page's resources on their way, of every frame: a frame's document loads as a
    // resource, not as a load of the view.
    std::set<WebKitWebResource*> loadingResources;
    BoundedHold resourceHold;
    // From an allowed navigation until it begins: a main frame's load starts, a frame's
    // document starts loading as a resource, or a move within the page changes the address.
    BoundedHold navigationHold;

    // ---- hosting by a shell ----
    GtkWidget* host = nullptr;
    double hostScale = 1.0;
    bool shownLive = false;

    View& hostedView() override { return owner; }
    void hostNativeWidget(GtkWidget* host, double scale, const NativeViewPlacement& placement) override;

    // WebKit counts our own scripts as the user's gestures. A gesture is the user's when real
    // input (a press, a release, a key) reached the page after our last script; WebKit itself
    // decides how long a gesture lasts. No time window here, so a slow machine changes nothing.
    gint64 lastInputTime = 0;
    gint64 lastScriptTime = 0;
    bool hadRecentInput() const { return lastInputTime != 0 && lastInputTime >= lastScriptTime; }

    // The page has begun a load (what a tap led to, say), whose own activity now holds the run
    // loop: the wait for the tap's reaction ends early.
    void inputSettled();

    std::shared_ptr<Responder> keepAlive() { return owner.weak_from_this().lock(); }
    void resizeWidget();
    void armTimeout();
    // A load we were asked for: the run loop counts it as work in flight from now on, and the
    // time-out runs even if WebKit never starts it.
    void loadRequested(double timeout);
    void loadStarted();
    void loadEnded();
    void reportFailure(const Error& error);
    void requestSnapshot(bool holdsRunLoop);
    void snapshotArrived(cairo_surface_t* surface);
    void sendPointer(GdkEventType type, Point point, bool buttonDown = true);
    void awaitReactionToInput(guint milliseconds = kInputReactionMs);
    // Runs `script` in the main frame and waits for its answer; none when the wait timed out
    // or another evaluation is waiting. A script that `actsOnPage` may change what the page
    // shows, and WebKit counts it as a gesture.
    std::optional<std::string> evaluate(const std::string& script, double timeoutSeconds, bool actsOnPage);
    void resourceStarted(WebKitWebResource* resource);
    void resourceEnded(WebKitWebResource* resource);
    void releaseResources();
    void holdUntilNavigationBegins(const URL& target);
    void navigationBegan();

    static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer);
    static void onLoadChanged(WebKitWebView*, WebKitLoadEvent, gpointer);
    static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer);
    static gboolean onLoadFailedWithTLSErrors(WebKitWebView*, gchar*, GTlsCertificate*, GTlsCertificateFlags, gpointer);
    static void onProgress(GObject*, GParamSpec*, gpointer);
    static void onResourceLoadStarted(WebKitWebView*, WebKitWebResource*, WebKitURIRequest*, gpointer);
    static gboolean onDamage(GtkWidget*, GdkEvent*, gpointer);
    static gboolean onInput(GtkWidget*, GdkEvent*, gpointer);
    static void onSizeAllocate(GtkWidget*, GdkRectangle*, gpointer);
};

WebView::Impl::Impl(WebView& owner) : owner(owner), cancellable(adoptGObject(g_cancellable_new())) {
    if (!WebView::isAvailable()) {
        log("WebView: no display, so no web page can be shown");
        return;
    }
    web = adoptGObject(WEBKIT_WEB_VIEW(g_object_ref_sink(webkit_web_view_new())));
    WebKitSettings* settings = webkit_web_view_get_settings(web.get());
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_developer_extras(settings, FALSE);

    offscreen = gtk_offscreen_window_new();
    gtk_container_add(GTK_CONTAINER(offscreen), GTK_WIDGET(web.get()));
    resizeWidget();
    gtk_widget_show_all(offscreen);

    g_signal_connect(web.get(), "decide-policy", G_CALLBACK(onDecidePolicy), this);
    g_signal_connect(web.get(), "load-changed", G_CALLBACK(onLoadChanged), this);
    g_signal_connect(web.get(), "load-failed", G_CALLBACK(onLoadFailed), this);
    g_signal_connect(web.get(), "load-failed-with-tls-errors", G_CALLBACK(onLoadFailedWithTLSErrors), this);
    g_signal_connect(web.get(), "notify::estimated-load-progress", G_CALLBACK(onProgress), this);
    g_signal_connect(web.get(), "resource-load-started", G_CALLBACK(onResourceLoadStarted), this);
    g_signal_connect(web.get(), "notify::uri", G_CALLBACK(+[](GObject*, GParamSpec*, gpointer data) {
                         static_cast<Impl*>(data)->navigationBegan();
                     }), this);
    g_signal_connect(offscreen, "damage-event", G_CALLBACK(onDamage), this);
    g_signal_connect(web.get(), "event", G_CALLBACK(onInput), this);
    g_signal_connect(web.get(), "size-allocate", G_CALLBACK(onSizeAllocate), this);
    NativeViewRegistry::add(this);
}

WebView::Impl::~Impl() {
    NativeViewRegistry::remove(this);
    g_cancellable_cancel(cancellable.get());
    if (timeoutTimer) timeoutTimer->invalidate();
    if (damageSource) g_source_remove(damageSource);
    releaseResources(); // the holds release themselves as they go
    if (web) {
        g_signal_handlers_disconnect_by_data(web.get(), this);
        webkit_web_view_stop_loading(web.get());
        gtk_widget_destroy(GTK_WIDGET(web.get())); // leaves the offscreen window or the shell's host
        web.reset();
    }
    if (offscreen) {
        g_signal_handlers_disconnect_by_data(offscreen, this);
        gtk_widget_destroy(offscreen);
    }
}

void WebView::Impl::resizeWidget() {
    if (!web) return;
    const Rect& bounds = owner.bounds();
    double scale = host ? hostScale : 1.0;
    int width = std::max(1, int(std::lround(bounds.size.width * scale)));
    int height = std::max(1, int(std::lround(bounds.size.height * scale)));
    int oldWidth = 0, oldHeight = 0;
    gtk_widget_get_size_request(GTK_WIDGET(web.get()), &oldWidth, &oldHeight);
    if (width == oldWidth && height == oldHeight) return;
    gtk_widget_set_size_request(GTK_WIDGET(web.get()), width, height);
    if (offscreen && !host) gtk_window_resize(GTK_WINDOW(offscreen), 1, 1); // shrink to the new request
    // The page lays itself out again at the new size; picture it as soon as it repaints.
    promptRepaints = kPromptRepaints;
    if (!host && !resizeActivity) resizeActivity = RunLoop::main().beginActivity();
}

void WebView::Impl::armTimeout() {
    if (timeoutTimer) timeoutTimer->invalidate();
    std::weak_ptr<Responder> weakOwner = owner.weak_from_this();
    Impl* self = this;
    timeoutTimer = Timer::scheduled(timeoutInterval, false, [weakOwner, self](Timer& timer) {
        // The timer is invalidated at teardown, so `self` is alive whenever it fires.
        auto keep = weakOwner.lock();
        if (!self->web || !webkit_web_view_is_loading(self->web.get())) {
            self->loadEnded(); // a requested load that never started holds nothing up any longer
            return;
        }
        self->timedOut = true;
        webkit_web_view_stop_loading(self->web.get()); // reported as -1001 by the failure handler
    });
}

void WebView::Impl::loadRequested(double timeout) {
    nextTimeoutInterval = timeout > 0 ? timeout : 60.0;
    timeoutInterval = nextTimeoutInterval;
    if (!loadActivity) loadActivity = RunLoop::main().beginActivity();
    armTimeout();
}

void WebView::Impl::loadStarted() {
    timedOut = false;
    failureReported = false;
    contentRefused = false;
    timeoutInterval = nextTimeoutInterval;
    nextTimeoutInterval = 60.0;
    if (!loadActivity) loadActivity = RunLoop::main().beginActivity();
    armTimeout();
}

void WebView::Impl::loadEnded() {
    if (timeoutTimer) timeoutTimer->invalidate();
    timeoutTimer.reset();
    loadActivity.reset();
}

void WebView::Impl::reportFailure(const Error& error) {
    failureReported = true;
    loadEnded();
    owner.setNeedsDisplay();
    if (auto d = delegate.lock()) d->didFailLoad(owner, error);
}

gboolean WebView::Impl::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                       gpointer data) {
    auto* impl = static_cast<Impl*>(data);
    auto keep = impl->keepAlive();
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        if (webkit_response_policy_decision_is_mime_type_supported(response)) return FALSE;
        // Nothing is downloaded from a page; the load fails instead.
        if (webkit_response_policy_decision_is_main_frame_main_resource(response)) impl->contentRefused = true;
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }

    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    std::string target = uri ? uri : "";
    auto url = URL::parse(target);
    if (!url) {
        log("WebView: refused a navigation to an address that is not a URL: " + target.substr(0, 200));
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }

    WebNavigation navigation;
    navigation.url = *url;
    navigation.type = navigationTypeFrom(webkit_navigation_action_get_navigation_type(action));
    // WebKit runs our own scripts as if the user had acted; only real input counts here.
    navigation.userInitiated = webkit_navigation_action_is_user_gesture(action) && impl->hadRecentInput();
    // WebKitGTK's API does not say which frame a navigation belongs to (the frame name it
    // offers stays empty even for links aimed at a named frame), so every navigation is asked
    // about as the main frame's. Callers that must tell them apart cannot rely on this flag.
    navigation.mainFrame = true;

    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        // No second window: the page opens here, asked about like any other navigation.
        webkit_policy_decision_ignore(decision);
        impl->carriedURI = target;
        impl->carriedType = navigation.type;
        if (navigation.userInitiated) webkit_web_view_load_uri(impl->web.get(), target.c_str());
        else impl->carriedURI.clear();
        return TRUE;
    }
    if (!impl->carriedURI.empty()) {
        if (impl->carriedURI == target) {
            navigation.userInitiated = true;
            navigation.type = impl->carriedType;
        }
        impl->carriedURI.clear();
    }

    bool allowed = true;
    if (auto d = impl->delegate.lock()) allowed = d->shouldStartLoad(impl->owner, navigation);
    // The page has reacted (to a tap, or to a script). A refused navigation shows nothing more;
    // an allowed one holds the run loop until it begins (and then holds it itself), however
    // long a busy machine takes to get there.
    if (allowed) {
        impl->inputSettled();
        impl->holdUntilNavigationBegins(*url);
    } else if (impl->inputHold.isHeld()) {
        impl->awaitReactionToInput(kAfterDecisionMs);
    }
    if (allowed) {
        webkit_policy_decision_use(decision);
    } else {
        // A refusal is the delegate's own choice, not a failure: nothing is reported for it.
        if (navigation.mainFrame) impl->refusedByDelegate = true;
        webkit_policy_decision_ignore(decision);
        if (!webkit_web_view_is_loading(impl->web.get())) impl->loadEnded();
    }
    return TRUE;
}

void WebView::Impl::onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* impl = static_cast<Impl*>(data);
    auto keep = impl->keepAlive();
    switch (event) {
    case WEBKIT_LOAD_STARTED:
        impl->refusedByDelegate = false;
        impl->loadStarted();
        impl->inputSettled();
        impl->navigationBegan();
        impl->owner.setNeedsDisplay();
        if (auto d = impl->delegate.lock()) d->didStartLoad(impl->owner);
        break;
    case WEBKIT_LOAD_REDIRECTED:
    case WEBKIT_LOAD_COMMITTED:
        if (impl->timeoutTimer) impl->armTimeout();
        break;
    case WEBKIT_LOAD_FINISHED:
        if (impl->failureReported) break; // the failure was the load's end
        impl->loadEnded();
        impl->promptRepaints = kPromptRepaints;
        impl->requestSnapshot(true);
        if (auto d = impl->delegate.lock()) d->didFinishLoad(impl->owner);
        break;
    }
}

gboolean WebView::Impl::onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer data) {
    auto* impl = static_cast<Impl*>(data);
    auto keep = impl->keepAlive();
    Error failure = webLoadErrorFrom(error);
    if (impl->timedOut) {
        failure = Error::withDescription(URLError::kDomain, URLError::TimedOut, "the page did not load in time");
    } else if (impl->contentRefused) {
        failure.code = URLError::CannotDecodeContentData;
    } else if (impl->refusedByDelegate && error && error->domain == WEBKIT_POLICY_ERROR &&
               error->code == WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) {
        // The delegate said no to a redirect of this load: its choice again, not a failure.
        impl->refusedByDelegate = false;
        impl->failureReported = true;
        impl->loadEnded();
        return TRUE;
    }
    impl->reportFailure(failure);
    return TRUE;
}

gboolean WebView::Impl::onLoadFailedWithTLSErrors(WebKitWebView*, gchar*, GTlsCertificate*, GTlsCertificateFlags flags,
                                                  gpointer data) {
    auto* impl = static_cast<Impl*>(data);
    auto keep = impl->keepAlive();
    impl->reportFailure(webTLSErrorFrom(flags));
    return TRUE; // no exception is granted; "load-failed" does not follow
}

void WebView::Impl::onProgress(GObject*, GParamSpec*, gpointer data) {
    auto* impl = static_cast<Impl*>(data);
    // The time-out counts time without progress, as the request's interval means.
    if (impl->timeoutTimer && impl->timeoutTimer->isValid()) impl->armTimeout();
}

gboolean WebView::Impl::onInput(GtkWidget*, GdkEvent* event, gpointer data) {
    switch (gdk_event_get_event_type(event)) {
    case GDK_BUTTON_PRESS:
    case GDK_BUTTON_RELEASE:
    case GDK_KEY_PRESS:
    case GDK_KEY_RELEASE:
    case GDK_TOUCH_BEGIN:
    case GDK_TOUCH_END:
        static_cast<Impl*>(data)->lastInputTime = g_get_monotonic_time();
        break;
    default: break;
    }
    return FALSE; // on to WebKit
}

// ---- the picture ----

void WebView::Impl::onSizeAllocate(GtkWidget* widget, GdkRectangle* allocation, gpointer data) {
    auto* impl = static_cast<Impl*>(data);
    if (!impl->resizeActivity) return;
    int width = 0, height = 0;
    gtk_widget_get_size_request(widget, &width, &height);
    if (allocation->width != width || allocation->height != height) return;
    impl->requestSnapshot(true); // holds the run loop in turn until the picture is in
    impl->resizeActivity.reset();
}

gboolean WebView::Impl::onDamage(GtkWidget*, GdkEvent*, gpointer data) {
    auto* impl = static_cast<Impl*>(data);
    if (impl->promptRepaints > 0) {
        --impl->promptRepaints;
        impl->requestSnapshot(true);
        return FALSE;
    }
    if (impl->damageSource) return FALSE;
    impl->damageSource = g_timeout_add(kDamageSnapshotDelayMs, [](gpointer data) -> gboolean {
        auto* impl = static_cast<Impl*>(data);
        impl->damageSource = 0;
        impl->requestSnapshot(false);
        return G_SOURCE_REMOVE;
    }, impl);
    return FALSE;
}

void WebView::Impl::requestSnapshot(bool holdsRunLoop) {
    if (!web) return;
    // A picture the screen waits for: the manual clock lets it arrive before time moves on.
    if (holdsRunLoop && !snapshotActivity) snapshotActivity = RunLoop::main().beginActivity();
    if (snapshotPending) {
        snapshotAgain = true;
        return;
    }
    snapshotPending = true;
    struct Request {
        GObjectPtr<GCancellable> cancellable;
        Impl* impl;
    };
    auto* request = new Request{cancellable, this};
    webkit_web_view_get_snapshot(web.get(), WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE,
                                 cancellable.get(), [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Request> request(static_cast<Request*>(data));
        GErrorPtr error;
        cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, error.out());
        if (g_cancellable_is_cancelled(request->cancellable.get())) {
            if (surface) cairo_surface_destroy(surface);
            return;
        }
        request->impl->snapshotArrived(surface);
    }, request);
}

void WebView::Impl::snapshotArrived(cairo_surface_t* surface) {
    snapshotPending = false;
    if (surface) {
        if (cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE &&
            cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32) {
            picture = Image::fromSurface(surface, host ? hostScale : 1.0);
        } else {
            // Copy whatever WebKit made into the image format the compositor draws.
            int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
            cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(width, 1), std::max(height, 1));
            cairo_t* cr = cairo_create(copy);
            cairo_set_source_surface(cr, surface, 0, 0);
            cairo_paint(cr);
            cairo_destroy(cr);
            picture = Image::fromSurface(copy, host ? hostScale : 1.0);
            cairo_surface_destroy(copy);
        }
        cairo_surface_destroy(surface);
        owner.setNeedsDisplay();
    }
    if (snapshotAgain) {
        snapshotAgain = false;
        requestSnapshot(false);
        return;
    }
    snapshotActivity.reset();
}

// ---- hosting ----

void WebView::Impl::hostNativeWidget(GtkWidget* newHost, double scale, const NativeViewPlacement& placement) {
    if (!web) return;
    GtkWidget* widget = GTK_WIDGET(web.get());
    if (newHost != host) {
        GtkWidget* parent = gtk_widget_get_parent(widget);
        if (parent) gtk_container_remove(GTK_CONTAINER(parent), widget); // our reference keeps it
        if (newHost) gtk_fixed_put(GTK_FIXED(newHost), widget, 0, 0);
        else gtk_container_add(GTK_CONTAINER(offscreen), widget);
        host = newHost;
        // Hosted, the page shows only once its placement says so; offscreen it always renders.
        shownLive = false;
        gtk_widget_set_child_visible(widget, !newHost);
        gtk_widget_show(widget);
    }
    if (!host) {
        hostScale = 1.0;
        webkit_web_view_set_zoom_level(web.get(), 1.0);
        resizeWidget();
        return;
    }
    if (scale != hostScale) {
        hostScale = scale;
        // The page keeps its size in points whatever the window's scale.
        webkit_web_view_set_zoom_level(web.get(), scale);
    }
    if (placement.visible) {
        int x = int(std::lround(placement.screenFrame.origin.x * scale));
        int y = int(std::lround(placement.screenFrame.origin.y * scale));
        gtk_fixed_move(GTK_FIXED(host), widget, x, y);
        gtk_widget_set_size_request(widget, std::max(1, int(std::lround(placement.screenFrame.size.width * scale))),
                                    std::max(1, int(std::lround(placement.screenFrame.size.height * scale))));
        gtk_widget_set_opacity(widget, placement.alpha);
    }
    if (placement.visible != shownLive) {
        shownLive = placement.visible;
        gtk_widget_set_child_visible(widget, placement.visible);
        // Something of ours covers the page now: its picture shows there, so make it fresh.
        if (!placement.visible) requestSnapshot(false);
    }
}

// ---- the page's resources ----

void WebView::Impl::onResourceLoadStarted(WebKitWebView*, WebKitWebResource* resource, WebKitURIRequest*,
                                          gpointer data) {
    static_cast<Impl*>(data)->resourceStarted(resource);
}

void WebView::Impl::resourceStarted(WebKitWebResource* resource) {
    if (host || !loadingResources.insert(resource).second) return; // a window shows the live page
    navigationBegan(); // if one was on its way, this is it, or comes with it
    g_object_ref(resource);
    const auto ended = +[](WebKitWebResource* resource, gpointer data) {
        static_cast<Impl*>(data)->resourceEnded(resource);
    };
    g_signal_connect(resource, "finished", G_CALLBACK(ended), this);
    g_signal_connect(resource, "failed", G_CALLBACK(+[](WebKitWebResource* resource, GError*, gpointer data) {
                         static_cast<Impl*>(data)->resourceEnded(resource);
                     }), this);
    // One allowance for the resources that load together, so a page that keeps fetching
    // cannot hold time up for longer; what still loads after it goes on without holding.
    if (!resourceHold.isHeld()) resourceHold.holdFor(kResourceHoldMs);
}

void WebView::Impl::resourceEnded(WebKitWebResource* resource) {
    if (loadingResources.erase(resource) == 0) return;
    g_signal_handlers_disconnect_by_data(resource, this);
    g_object_unref(resource);
    if (!loadingResources.empty() || !resourceHold.isHeld()) return;
    // What arrived (a frame's document, a picture) shows in the page's next repaints.
    promptRepaints = kPromptRepaints;
    requestSnapshot(true);
    resourceHold.release();
}

void WebView::Impl::releaseResources() {
    for (WebKitWebResource* resource : loadingResources) {
        g_signal_handlers_disconnect_by_data(resource, this);
        g_object_unref(resource);
    }
    loadingResources.clear();
    resourceHold.release();
}

void WebView::Impl::holdUntilNavigationBegins(const URL& target) {
    // An empty frame (about:blank) loads nothing that could end the hold.
    if (!web || host || target.scheme() == "about") return;
    navigationHold.holdFor(kInputReactionMs);
}

void WebView::Impl::navigationBegan() { navigationHold.release(); }

// ---- pointer input for the offscreen page (headless taps) ----

void WebView::Impl::awaitReactionToInput(guint milliseconds) {
    if (!web || host) return;
    // The page reacts to a tap in WebKit's own time (a link asks about its navigation a few
    // milliseconds later). Holding the run loop briefly lets a manual clock's next step see
    // that reaction, as a person would before their next tap.
    promptRepaints = kPromptRepaints; // what the tap changes on the page is pictured at once
    inputHold.holdFor(milliseconds);
}

void WebView::Impl::sendPointer(GdkEventType type, Point point, bool buttonDown) {
    if (!web || host) return; // a hosted widget gets the real pointer
    GtkWidget* widget = GTK_WIDGET(web.get());
    GdkWindow* window = gtk_widget_get_window(widget);
    if (!window) return;
    GdkEvent* event = gdk_event_new(type);
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(widget));
    gdk_event_set_device(event, gdk_seat_get_pointer(seat));
    if (type == GDK_MOTION_NOTIFY) {
        event->motion.window = GDK_WINDOW(g_object_ref(window));
        event->motion.time = GDK_CURRENT_TIME;
        event->motion.x = point.x;
        event->motion.y = point.y;
        event->motion.state = buttonDown ? GDK_BUTTON1_MASK : 0;
    } else {
        event->button.window = GDK_WINDOW(g_object_ref(window));
        event->button.time = GDK_CURRENT_TIME;
        event->button.button = 1;
        event->button.x = point.x;
        event->button.y = point.y;
        event->button.state = type == GDK_BUTTON_RELEASE ? GDK_BUTTON1_MASK : 0;
    }
    gtk_widget_event(widget, event);
    gdk_event_free(event);
}

void WebView::Impl::inputSettled() { inputHold.release(); }

// ---- WebView ----

bool WebView::isAvailable() {
    if (gdk_display_get_default()) return true;
    // Opening the display is all this costs; WebKit itself starts with the first view.
    static const bool opened = gtk_init_check(nullptr, nullptr);
    return opened;
}

WebView::WebView(const Rect& frame) : View(frame), impl_(std::make_unique<Impl>(*this)) {}

WebView::~WebView() = default;

void WebView::setDelegate(std::weak_ptr<WebViewDelegate> delegate) { impl_->delegate = std::move(delegate); }

void WebView::loadRequest(const WebRequest& request) {
    if (!impl_->web) {
        // Without WebKit nothing can load; say so the way a load says it.
        auto self = weak_from_this();
        RunLoop::main().post([self, url = request.url.absoluteString()] {
            auto view = std::static_pointer_cast<WebView>(self.lock());
            if (!view) return;
            if (auto d = view->impl_->delegate.lock())
                d->didFailLoad(*view, Error::withDescription(URLError::kDomain, URLError::CannotLoadFromNetwork,
                                                             "no display, so no web page can be shown"));
        });
        return;
    }
    auto uriRequest = adoptGObject(webkit_uri_request_new(request.url.absoluteString().c_str()));
    applyCachePolicy(uriRequest.get(), request.cachePolicy);
    impl_->loadRequested(request.timeoutInterval);
    webkit_web_view_load_request(impl_->web.get(), uriRequest.get());
}

void WebView::loadHTMLString(const std::string& html, const std::optional<URL>& baseURL) {
    if (!impl_->web) return;
    impl_->loadRequested(60.0);
    webkit_web_view_load_html(impl_->web.get(), html.c_str(), baseURL ? baseURL->absoluteString().c_str() : nullptr);
}

void WebView::stopLoading() {
    if (impl_->web) webkit_web_view_stop_loading(impl_->web.get());
}

void WebView::reload() {
    if (!impl_->web) return;
    impl_->loadRequested(60.0);
    webkit_web_view_reload(impl_->web.get());
}

// Going through the history is a load we were asked for, as a reload is: headless, virtual time
// waits for it.
void WebView::goBack() {
    if (!impl_->web || !webkit_web_view_can_go_back(impl_->web.get())) return;
    impl_->loadRequested(60.0);
    webkit_web_view_go_back(impl_->web.get());
}

void WebView::goForward() {
    if (!impl_->web || !webkit_web_view_can_go_forward(impl_->web.get())) return;
    impl_->loadRequested(60.0);
    webkit_web_view_go_forward(impl_->web.get());
}

bool WebView::canGoBack() const { return impl_->web && webkit_web_view_can_go_back(impl_->web.get()); }

bool WebView::canGoForward() const { return impl_->web && webkit_web_view_can_go_forward(impl_->web.get()); }

bool WebView::isLoading() const { return impl_->web && webkit_web_view_is_loading(impl_->web.get()); }

std::optional<URL> WebView::url() const {
    if (!impl_->web) return std::nullopt;
    const char* uri = webkit_web_view_get_uri(impl_->web.get());
    if (!uri || !*uri) return std::nullopt;
    return URL::parse(uri);
}

std::string WebView::title() const {
    if (!impl_->web) return {};
    const char* known = webkit_web_view_get_title(impl_->web.get());
    if (!webkit_web_view_get_uri(impl_->web.get())) return known ? known : "";
    // WebKit passes the title on by messages of its own, which may come after the load's end,
    // and may even bring the last page's title once more after the new page has committed;
    // the page itself always knows its own.
    auto keep = const_cast<WebView*>(this)->weak_from_this().lock();
    auto asked = impl_->evaluate("document.title", 1.0, false);
    return asked ? *asked : known ? known : "";
}

std::string WebView::stringByEvaluatingJavaScript(const std::string& script, double timeoutSeconds) {
    // The page may call back into us while we wait; stay alive until the answer is in.
    auto keep = weak_from_this().lock();
    return impl_->evaluate(script, timeoutSeconds, true).value_or("");
}

std::optional<std::string> WebView::Impl::evaluate(const std::string& script, double timeoutSeconds, bool actsOnPage) {
    if (!web || evaluationWaiting) return std::nullopt;
    if (actsOnPage) lastScriptTime = g_get_monotonic_time();

    struct Outcome {
        bool done = false;
        std::string value;
    };
    auto outcome = std::make_shared<Outcome>();
    auto giveUp = adoptGObject(g_cancellable_new()); // this wait's own, apart from the view's teardown one
    webkit_web_view_evaluate_javascript(web.get(), script.c_str(), gssize(script.size()), nullptr, nullptr,
                                        giveUp.get(), [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::shared_ptr<Outcome>> outcome(static_cast<std::shared_ptr<Outcome>*>(data));
        GErrorPtr error; // an exception in the script, or a cancelled wait: both answer ""
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, error.out());
        if (value) {
            (*outcome)->value = stringFromJSValue(value);
            g_object_unref(value);
        }
        (*outcome)->done = true;
    }, new std::shared_ptr<Outcome>(outcome));

    // Nested waits on the main context, in real time whatever the run loop's clock: the page
    // runs in WebKit's own process, and only the main context brings its answers back.
    evaluationWaiting = true;
    GMainContext* context = g_main_context_default();
    GSource* wake = g_timeout_source_new(10); // wakes the loop so a deadline is seen
    g_source_set_callback(wake, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr, nullptr);
    g_source_attach(wake, context);
    const auto waitUntil = [context](const bool& done, gint64 deadline) {
        while (!done && g_get_monotonic_time() < deadline) g_main_context_iteration(context, TRUE);
    };
    const gint64 deadline = g_get_monotonic_time() + gint64(std::max(0.0, timeoutSeconds) * 1e6);
    waitUntil(outcome->done, deadline);
    if (outcome->done && actsOnPage) {
        // A navigation the script set going (a frame given an address, say) starts on the
        // page's next turn. Once that turn has come, WebKit has asked us about it, and the
        // question arrives before the answer to this: a headless run's time then waits for it.
        auto turned = std::make_shared<bool>(false);
        static constexpr const char* kNextTurn = "await new Promise(resolve => setTimeout(resolve, 0));";
        webkit_web_view_call_async_javascript_function(
            web.get(), kNextTurn, -1, nullptr, nullptr, nullptr, giveUp.get(),
            [](GObject* source, GAsyncResult* result, gpointer data) {
                std::unique_ptr<std::shared_ptr<bool>> turned(static_cast<std::shared_ptr<bool>*>(data));
                GErrorPtr error; // the page went away, or the wait was given up
                if (JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source),
                                                                                            result, error.out()))
                    g_object_unref(value);
                **turned = true;
            },
            new std::shared_ptr<bool>(turned));
        waitUntil(*turned, std::min(deadline, g_get_monotonic_time() + kNextTurnLimitUs));
    }
    g_source_destroy(wake);
    g_source_unref(wake);
    evaluationWaiting = false;

    g_cancellable_cancel(giveUp.get()); // an answer or a turn that has not come is given up
    if (!outcome->done) return std::nullopt;
    // A script may have changed the page: its next picture is one the run loop waits for, as
    // the screen's repaint timer does not run while a manual clock stands still.
    if (actsOnPage) requestSnapshot(true);
    return outcome->value;
}

void WebView::drawRect(GraphicsContext& context, const Rect& rect) {
    const Image& picture = impl_->picture;
    if (picture.isNull()) return;
    // The picture fills the view. It is of the view's own size except while a resize is on its
    // way through WebKit; the last picture stands in, stretched, until the new one comes.
    context.drawImage(picture, bounds());
}

void WebView::didChangeSize(Size) { impl_->resizeWidget(); }

void WebView::touchesBegan(const TouchSet& touches, const Event& event) {
    if (touches.empty()) return;
    // The pointer moves there first, as a real one would: the page then knows what is under it.
    impl_->sendPointer(GDK_MOTION_NOTIFY, touches.front()->locationInView(this), false);
    impl_->sendPointer(GDK_BUTTON_PRESS, touches.front()->locationInView(this));
}

void WebView::touchesMoved(const TouchSet& touches, const Event& event) {
    if (!touches.empty()) impl_->sendPointer(GDK_MOTION_NOTIFY, touches.front()->locationInView(this));
}

void WebView::touchesEnded(const TouchSet& touches, const Event& event) {
    if (touches.empty()) return;
    impl_->sendPointer(GDK_BUTTON_RELEASE, touches.front()->locationInView(this));
    impl_->awaitReactionToInput();
}

void WebView::touchesCancelled(const TouchSet& touches, const Event& event) {
    if (!touches.empty()) impl_->sendPointer(GDK_BUTTON_RELEASE, touches.front()->locationInView(this));
}

} // namespace platform



#pragma once
// WebView: a view that shows a web page through WebKitGTK.
//
// In the window shell a real WebKit widget is placed over the view's frame on screen and follows
// it (moves, hides, fades with its window's alpha); headless, the page lives in an offscreen
// WebKit view and its latest snapshot is what drawRect() paints, so screenshots show the page.
// WebKit starts when the first WebView is made; isAvailable() tells whether it can (it needs a
// display) so that callers can choose another way before making one.
//
// Ownership: the delegate is not owned. The view keeps itself alive while it calls its delegate.
// Main thread only.

#include "platform/foundation/Error.h"
#include "platform/foundation/URL.h"
#include "platform/ui/core/View.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {

class WebView;

// The cache policies a page request may name (the long-established URL loading numbering, as
// servers and stored settings use it). WebKit has no per-request cache mode, so the page's own
// request carries the matching Cache-Control (1: no-cache; 4: no-cache and Pragma: no-cache;
// 5: max-age=0; 2: max-stale; 3: max-stale, only-if-cached), which WebKit's cache and any
// cache on the way honour; its sub-resources follow the usual HTTP rules.
enum class WebCachePolicy : int {
    UseProtocolCachePolicy = 0,
    ReloadIgnoringLocalCacheData = 1,
    ReturnCacheDataElseLoad = 2,
    ReturnCacheDataDontLoad = 3,
    ReloadIgnoringLocalAndRemoteCacheData = 4,
    ReloadRevalidatingCacheData = 5,
};

struct WebRequest {
    URL url;
    WebCachePolicy cachePolicy = WebCachePolicy::UseProtocolCachePolicy;
    double timeoutInterval = 60.0; // seconds without progress before the load fails with -1001
};

enum class WebNavigationType { LinkClicked = 0, FormSubmitted = 1, BackForward = 2, Reload = 3, FormResubmitted = 4, Other = 5 };

struct WebNavigation {
    URL url;
    WebNavigationType type = WebNavigationType::Other;
    // The user clicked or pressed something that led here: WebKit saw a gesture, and real input
    // reached the page after the last stringByEvaluatingJavaScript (whose scripts WebKit would
    // otherwise count as gestures).
    bool userInitiated = false;
    // WebKitGTK does not tell a sub-frame's navigation from the main frame's: this is true
    // for every navigation, sub-frames' included.
    bool mainFrame = true;
};

class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    // Asked before every navigation, the first load included. Answer false to stop it: a
    // refused navigation is simply not loaded; it is reported neither as a start nor as a failure.
    virtual bool shouldStartLoad(WebView& webView, const WebNavigation& navigation) { return true; }
    virtual void didStartLoad(WebView& webView) {}
    virtual void didFinishLoad(WebView& webView) {}
    // `error` is in platform::URLError's domain with its codes (-999 cancelled, -1001 timed
    // out, -1003 host not found, ...). stopLoading() and a new load replacing one in progress
    // report -999; a time-out stops the load and reports -1001; a document WebKit cannot show
    // (it is never downloaded) reports -1016.
    virtual void didFailLoad(WebView& webView, const Error& error) {}
};

class WebView : public View {
public:
    // Whether a web view can be made in this process (WebKit needs a display); opens the
    // display if nobody has yet. A view made without one shows nothing, and its loads fail
    // with -2000.
    static bool isAvailable();

    explicit WebView(const Rect& frame = {});
    ~WebView() override;

    void setDelegate(std::weak_ptr<WebViewDelegate> delegate);

    void loadRequest(const WebRequest& request);
    void loadHTMLString(const std::string& html, const std::optional<URL>& baseURL);
    void stopLoading();
    void reload();
    void goBack();
    void goForward();
    bool canGoBack() const;
    bool canGoForward() const;
    bool isLoading() const;

    // The page's current URL (null before the first load) and title (empty when none).
    std::optional<URL> url() const;
    std::string title() const;

    // Runs `script` in the main frame and answers its result as a string ("" for undefined,
    // null, an exception or a time-out). Waits in a nested pass of the main context of at most
    // `timeoutSeconds` of real time (whatever the run loop's clock), in which I/O, posted tasks
    // and real-clock timers may run. A call made while another is waiting, from any web view,
    // answers "" at once rather than nesting a second wait.
    std::string stringByEvaluatingJavaScript(const std::string& script, double timeoutSeconds = 5.0);

    void drawRect(GraphicsContext& context, const Rect& rect) override;
    // Headless, touches on the view reach the offscreen page as mouse presses, drags and
    // releases, which the page takes as the user's own (links followed by them are
    // user-initiated). A hosted page gets the real pointer instead.
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

protected:
    void didChangeSize(Size oldSize) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace platform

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
// servers and stored settings use it).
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
    bool userInitiated = false;  // the user clicked or pressed something that led here
    bool mainFrame = true;       // false for a navigation inside a sub-frame
};

class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    // Asked before every navigation, the first load included. Answer false to stop it.
    virtual bool shouldStartLoad(WebView& webView, const WebNavigation& navigation) { return true; }
    virtual void didStartLoad(WebView& webView) {}
    virtual void didFinishLoad(WebView& webView) {}
    // `error` is in platform::URLError's domain with its codes (-999 cancelled, -1001 timed
    // out, -1003 host not found, ...).
    virtual void didFailLoad(WebView& webView, const Error& error) {}
};

class WebView : public View {
public:
    // Whether a web view can be made in this process (WebKit needs a display).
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
    // null, an exception or a time-out). Waits in a guarded nested loop of at most
    // `timeoutSeconds`; a call made while another is waiting answers "" at once.
    std::string stringByEvaluatingJavaScript(const std::string& script, double timeoutSeconds = 5.0);

    void drawRect(GraphicsContext& context, const Rect& rect) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace platform

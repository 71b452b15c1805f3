#pragma once
// TapvertCanvasWebView: the web view that runs a canvas ad. It loads the ad library's own
// canvas page from the static-content server (never the ad's content directly), checks that
// the page is ours (it defines a global `tapvert`), and hands it the ad's content URL (with
// "#sdk") and title through the page's function cb. The page talks back by navigating to
// "tapvert:" URLs: "tapvert://launch?url=..." opens a URL outside the app, and
// "tapvert://closecanvas" closes the canvas. No "tapvert:" URL is ever loaded.
//
// The bridge answers whatever page the canvas shows, its own or the ad's content (which is
// what closes it). "launch" needs a tap by the person using the page, as links leaving the
// embedded browser do, and goes through TapvertSystemURLPolicy. The URL and the title reach cb
// as JavaScript string literals, so no text in them can run as script.
//
// Ownership: the canvas controller owns the view; the view holds its controller weakly and is
// its own web view delegate. Main thread only. Create with create().

#include "ads/landing/TapvertModalViewController.h"
#include "platform/foundation/URL.h"
#include "platform/web/WebView.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace tapvert {

class TapvertCanvasWebView : public platform::WebView, public platform::WebViewDelegate {
public:
    static constexpr int kSpinnerTag = 1;
    static constexpr double kSpinnerSize = 20;
    static constexpr double kCanvasPageTimeout = 600.0;
    static constexpr const char* kBridgeScheme = "tapvert";
    static constexpr const char* kProbeScript = "typeof(tapvert)";

    using DismissSelector = void (TapvertModalViewController::*)();

    static std::shared_ptr<TapvertCanvasWebView> create(const platform::Rect& frame);

    // The query of a bridge URL: pieces split at "&", each a key and a value around its first
    // "="; pieces without "=" or with an empty key are skipped, as are pieces whose escapes do
    // not decode; a later key replaces an earlier one.
    static std::map<std::string, std::string> dictionaryWithQueryString(const std::optional<std::string>& query);
    // `text` as a single-quoted JavaScript string literal in plain ASCII: quotes, backslashes,
    // line breaks, "<" and ">" and every non-ASCII character are escaped.
    static std::string javaScriptStringLiteral(const std::string& text);
    // The call that hands the page its content: cb('<url>', '<title>').
    static std::string contentHandOverScript(const std::string& url, const std::string& title);

    std::shared_ptr<TapvertModalViewController> controller() const { return controller_.lock(); }
    void setController(std::weak_ptr<TapvertModalViewController> controller) { controller_ = std::move(controller); }
    DismissSelector dismissSelector() const { return dismissSelector_; }
    void setDismissSelector(DismissSelector selector) { dismissSelector_ = selector; }
    const std::optional<platform::URL>& canvasUrl() const { return canvasUrl_; }
    // Stores `url` with "#sdk" appended (after any fragment it had, where that still makes a URL).
    void setCanvasUrl(const platform::URL& url);
    const std::string& canvasTitle() const { return canvasTitle_; }
    void setCanvasTitle(const std::string& title) { canvasTitle_ = title; }
    bool initialLoad() const { return initialLoad_; }

    // Loads the canvas page and shows the grey spinner until it has loaded.
    void startLoadingCanvas();
    // Whether the loaded page is the ad library's canvas page (it defines `tapvert`).
    bool webviewIsFromTapvert();

    // platform::WebViewDelegate: the bridge, the content hand-over and load failures.
    bool shouldStartLoad(platform::WebView& webView, const platform::WebNavigation& navigation) override;
    void didFinishLoad(platform::WebView& webView) override;
    void didFailLoad(platform::WebView& webView, const platform::Error& error) override;

    explicit TapvertCanvasWebView(const platform::Rect& frame);

private:
    void dismiss();
    void launch(const std::map<std::string, std::string>& arguments, bool userInitiated);

    std::weak_ptr<TapvertModalViewController> controller_;
    DismissSelector dismissSelector_ = &TapvertModalViewController::relinquishScreen;
    std::optional<platform::URL> canvasUrl_;
    std::string canvasTitle_;
    bool initialLoad_ = true;
};

} // namespace tapvert

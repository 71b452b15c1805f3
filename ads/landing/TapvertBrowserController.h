#pragma once
// TapvertBrowserController: the embedded browser a web click opens, over the whole screen
// through the modal presentation (background expand). A navigation bar at the top carries the
// Done button, the page's title and a spinner while a page loads; the page sits between the
// bars; the toolbar at the bottom has back, forward, stop or reload, and an action button that
// offers to open the page in the desktop's browser or to mail its link.
//
// Links: the browser keeps ordinary web pages; what belongs elsewhere (other schemes, maps,
// video pages, store links) goes to the system, and only when the person using the page asked
// for it (a navigation they started) and TapvertSystemURLPolicy lets the URL through. File
// URLs never load. A page that fails to load shows a short alert, in the user's language.
//
// Ownership: the banner's controller owns the browser (the latest one); the browser owns its
// web view, bars, spinner and a running store link cleaner. The web view, the cleaner, the
// bar items and the action sheet hold the browser weakly. Done keeps the web view alive for 10
// more seconds, so a page closing down is not cut off. Main thread only.

#include "ads/core/TapvertDelegate.h"
#include "ads/core/TapvertITunesURLCleaner.h"
#include "ads/landing/TapvertModalViewController.h"
#include "platform/foundation/URL.h"
#include "platform/ui/controls/ActionSheet.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/BarButtonItem.h"
#include "platform/ui/controls/NavigationBar.h"
#include "platform/ui/controls/NavigationItem.h"
#include "platform/ui/controls/Toolbar.h"
#include "platform/web/WebView.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tapvert {

class TapvertBrowserController : public TapvertModalViewController,
                                 public platform::WebViewDelegate,
                                 public platform::ActionSheetDelegate,
                                 public TapvertITunesURLCleanerDelegate {
public:
    static constexpr double kBarHeight = 44;
    static constexpr double kSpinnerSize = 20;
    static constexpr double kWebViewKeepAlive = 10.0; // seconds after Done

    // What the browser does with a navigation.
    enum class LinkAction { Load, Refuse, OpenInSystem, ResolveStoreLink };
    // The link policy: first match wins (file refused; about loads; other non-web schemes,
    // maps hosts and video pages go to the system; store links are resolved; the rest loads).
    // Hand-offs need a navigation the user started: without one a web URL just loads and any
    // other is refused.
    static LinkAction linkActionForURL(const platform::URL& url, bool userInitiated);
    // The English text (a localizer key) of the alert for a failed load with `code`, the URL
    // loading error codes; empty for a cancelled load (-999), which shows nothing.
    static std::string messageKeyForLoadErrorCode(long code);

    // The toolbar's four icons, image names in the image cache: what the ad record downloads
    // before its first request.
    static const std::vector<std::string>& browserIcons();

    static std::shared_ptr<TapvertBrowserController> create();
    ~TapvertBrowserController() override;

    // Builds the web view, starts loading `url` and presents from `adView` (the banner).
    void presentBrowserFromView(const std::shared_ptr<platform::View>& adView, const platform::URL& url);

    void loadViewWithBounds(const platform::Rect& bounds) override;
    void refreshTopToolbar();
    void refreshBottomToolbar();
    // An image item from the image cache: `imageName` when enabled, `disabledImageName` when not.
    std::shared_ptr<platform::BarButtonItem> barButtonItemWithImageName(const std::string& imageName,
                                                                        const std::string& disabledImageName,
                                                                        bool isEnabled, std::function<void()> action);

    void systemAction();
    void launchSafari();
    void mail();
    void dismissModal();

    // platform::ActionSheetDelegate: 0 opens the page in the desktop's browser, 1 mails it.
    void actionSheet(platform::ActionSheet& actionSheet, int buttonIndex) override;
    // platform::WebViewDelegate
    bool shouldStartLoad(platform::WebView& webView, const platform::WebNavigation& navigation) override;
    void didStartLoad(platform::WebView& webView) override;
    void didFinishLoad(platform::WebView& webView) override;
    void didFailLoad(platform::WebView& webView, const platform::Error& error) override;
    // TapvertITunesURLCleanerDelegate
    void cleaner(TapvertITunesURLCleaner& cleaner, const platform::URL& url) override;

    std::shared_ptr<TapvertDelegate> tapvertDelegate() const { return tapvertDelegate_.lock(); }
    void setTapvertDelegate(std::weak_ptr<TapvertDelegate> delegate) { tapvertDelegate_ = std::move(delegate); }

    const std::shared_ptr<platform::WebView>& webView() const { return webView_; }
    const std::shared_ptr<platform::Toolbar>& bottomToolbar() const { return bottomToolbar_; }
    const std::shared_ptr<platform::NavigationBar>& topToolbar() const { return topToolbar_; }
    const std::shared_ptr<platform::NavigationItem>& topNavItem() const { return topNavItem_; }
    const std::shared_ptr<platform::ActivityIndicatorView>& spinner() const { return spinner_; }
    const std::shared_ptr<TapvertITunesURLCleaner>& storeLinkCleaner() const { return cleaner_; }

protected:
    TapvertBrowserController() = default;

private:
    // A callback that runs `method` on this browser while it lives.
    std::function<void()> weakly(void (TapvertBrowserController::*method)());
    void refreshBars();
    std::optional<platform::URL> currentURL() const;

    std::shared_ptr<platform::WebView> webView_;
    std::shared_ptr<platform::Toolbar> bottomToolbar_;
    std::shared_ptr<platform::NavigationBar> topToolbar_;
    std::shared_ptr<platform::NavigationItem> topNavItem_;
    std::shared_ptr<platform::ActivityIndicatorView> spinner_;
    std::shared_ptr<TapvertITunesURLCleaner> cleaner_;
    std::weak_ptr<TapvertDelegate> tapvertDelegate_;
    std::optional<platform::URL> requestedURL_; // until the page reports a URL of its own
    // The ad's own URL and its redirects carry on from the person's tap on the ad, until that
    // first load ends or hands something to the system.
    bool loadingTheTappedAd_ = false;
};

} // namespace tapvert

/*
 * Runs the in-app browser opened by an ad tap. presentBrowserFromView() makes a web view, starts
 * the load and takes over the screen. loadViewWithBounds() builds the two bars around the page.
 * Each navigation goes through shouldStartLoad(), which uses linkActionForURL() to load it, refuse
 * it, hand it to the system, or start a store-link cleaner whose result comes back through
 * cleaner(). Load callbacks rebuild the bars. Button actions hold the controller only weakly. The
 * controller has to be owned through create(), because sharedAs and the delegates depend on that.
 */
#include "ads/landing/TapvertBrowserController.h"

#include "ads/core/TapvertImageCache.h"
#include "ads/core/TapvertLocalizer.h"
#include "ads/core/TapvertSystemURLPolicy.h"
#include "ads/landing/TapvertExternalHosts.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/controls/AlertView.h"

namespace tapvert {

namespace {

// Log sources passed to TapvertSystemURLPolicy::openURL, telling a link the page followed from the
// page itself.
constexpr const char* kLinkSource = "a link in the browser";
constexpr const char* kPageSource = "the page in the browser";

std::string localized(const std::string& key) { return TapvertLocalizer::sharedLocalizer()->localizedStringForKey(key); }

// A mail field: the UTF-8 percent escapes, plus the characters that would end the field early.
std::string mailComponent(const std::string& text) { return platform::addPercentEscapesUTF8(text, "&=?#+"); }

} // namespace

// ---------------------------------------------------------------- tables

TapvertBrowserController::LinkAction TapvertBrowserController::linkActionForURL(const platform::URL& url,
                                                                               bool userInitiated) {
    // The checks run in order, for example: file is always refused; about always loads; a script's
    // redirect to mailto is refused; a tapped mailto goes to the system; a tapped https maps,
    // video or store link leaves the browser.
    const std::string& scheme = url.scheme();
    if (scheme == "file") return LinkAction::Refuse;
    if (scheme == "about") return LinkAction::Load;
    const bool web = scheme == "http" || scheme == "https";
    // Only a person's own tap sends anything out of the app; a page's scripts and redirects
    // keep to the browser.
    if (!userInitiated) return web ? LinkAction::Load : LinkAction::Refuse;
    if (!web) return LinkAction::OpenInSystem;
    if (TapvertExternalHosts::isMapsHost(url.host())) return LinkAction::OpenInSystem;
    if (TapvertExternalHosts::isVideoPage(url.host(), url.path())) return LinkAction::OpenInSystem;
    // Store links are not loaded here; a cleaner finds where they lead first.
    if (TapvertITunesURLCleaner::isITunesURL(url)) return LinkAction::ResolveStoreLink;
    return LinkAction::Load;
}

std::string TapvertBrowserController::messageKeyForLoadErrorCode(long code) {
    switch (code) {
    // An empty key means no alert at all; didFailLoad checks for this.
    case -999: return {};
    case -1000:
    case -1002: return "That page is not supported.";
    case -1001:
    case -1004:
    case -1005:
    case -1008:
    case -1009:
    case -2000: return "Couldn't connect to that page.";
    case -1100:
    case -1101: return "That file can't be displayed.";
    case -1103: return "That page is too large to load.";
    default: break;
    }
    // Both ranges include their ends: -3002 gives the file message and -1203 the security message.
    if (code >= -3005 && code <= -3000) return "That file can't be displayed.";
    if (code >= -1204 && code <= -1200) return "That page is not secure.";
    // Every other code, including positive ones, gets this general message.
    return "That page could not be loaded.";
}

const std::vector<std::string>& TapvertBrowserController::browserIcons() {
    // These are the same names that refreshBottomToolbar asks the image cache for.
    static const std::vector<std::string> icons = {"back", "back_disable", "forward", "forward_disable"};
    return icons;
}

// ---------------------------------------------------------------- life

std::shared_ptr<TapvertBrowserController> TapvertBrowserController::create() {
    // The controller must live in a shared_ptr, because sharedAs and the weak callbacks depend on
    // shared ownership.
    return std::shared_ptr<TapvertBrowserController>(new TapvertBrowserController());
}

TapvertBrowserController::~TapvertBrowserController() {
    // A pending store-link walk is cancelled, and the web view, which the keep-alive timer may
    // hold for a while, stops calling back into this object.
    if (cleaner_) cleaner_->cancel();
    if (webView_) webView_->setDelegate({});
}

std::function<void()> TapvertBrowserController::weakly(void (TapvertBrowserController::*method)()) {
    // Actions built here capture only a weak reference, so the bars never keep the controller
    // alive, and a tap after it is gone does nothing.
    std::weak_ptr<TapvertBrowserController> weak = sharedAs<TapvertBrowserController>();
    return [weak, method] {
        if (auto self = weak.lock()) ((*self).*method)();
    };
}

void TapvertBrowserController::presentBrowserFromView(const std::shared_ptr<platform::View>& adView,
                                                      const platform::URL& url) {
    auto self = sharedAs<TapvertBrowserController>();
    // The old web view is detached first so that its late callbacks cannot reach this controller.
    if (webView_) webView_->setDelegate({});
    webView_ = std::make_shared<platform::WebView>();
    webView_->setDelegate(std::static_pointer_cast<platform::WebViewDelegate>(self));
    webView_->setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);
    requestedURL_ = url;
    // The ad's own load counts as a tap until the first action other than Load, or until the load
    // finishes or fails, so that a redirect from the ad to a store link is still resolved.
    loadingTheTappedAd_ = true;
    webView_->loadRequest(platform::WebRequest{url});
    commandeerScreenFromAdView(adView, kTransitionBackgroundExpand);
}

// ---------------------------------------------------------------- bars

void TapvertBrowserController::loadViewWithBounds(const platform::Rect& bounds) {
    const double width = bounds.width();
    const double height = bounds.height();
    if (webView_) {
        // The page fills the space between the bars: bars 44 high in a 480-high view give the page
        // y 44 and height 392.
        webView_->setFrame({0, kBarHeight, width, height - 2 * kBarHeight});
        // The page lays itself out at this size now, before it has loaded, so that its first
        // picture is of the page as shown.
        webView_->layoutIfNeeded();
    }

    bottomToolbar_ = std::make_shared<platform::Toolbar>(platform::Rect{0, height - kBarHeight, width, kBarHeight});
    // The flexible margins keep the bottom bar in place at the bottom as the view resizes.
    bottomToolbar_->setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleTopMargin |
                                        platform::AutoresizingFlexibleBottomMargin);
    topToolbar_ = std::make_shared<platform::NavigationBar>(platform::Rect{0, 0, width, kBarHeight});
    topToolbar_->setAutoresizingMask(platform::AutoresizingFlexibleWidth);

    // The publisher's style and tint are used only when it gives them; otherwise the bars keep
    // their defaults.
    if (auto publisher = tapvertDelegate()) {
        if (auto style = publisher->embeddedWebViewBarStyle()) {
            bottomToolbar_->setBarStyle(static_cast<platform::BarStyle>(*style));
            topToolbar_->setBarStyle(static_cast<platform::BarStyle>(*style));
        }
        if (auto tint = publisher->embeddedWebViewTintColor()) {
            bottomToolbar_->setTintColor(tint);
            topToolbar_->setTintColor(tint);
        }
    }

    // The title starts empty; refreshTopToolbar() fills it in.
    topNavItem_ = std::make_shared<platform::NavigationItem>("");
    topToolbar_->setItems({topNavItem_});
    refreshBottomToolbar();
    refreshTopToolbar();

    auto content = view();
    content->addSubview(bottomToolbar_);
    content->addSubview(topToolbar_);
    if (webView_) content->addSubview(webView_);
}

std::shared_ptr<platform::BarButtonItem> TapvertBrowserController::barButtonItemWithImageName(
    const std::string& imageName, const std::string& disabledImageName, bool isEnabled, std::function<void()> action) {
    // The disabled icon is used when the button is off.
    const std::string& name = isEnabled ? imageName : disabledImageName;
    platform::Image image = TapvertImageCache::sharedCache()->fetchImageNamed(name);
    std::string words = imageName;
    // The label comes from the enabled name with its first letter capitalised, "back" giving
    // "Back"; it is the accessibility label, or the title when the icon is missing.
    if (!words.empty()) words[0] = char(std::toupper(static_cast<unsigned char>(words[0])));
    std::shared_ptr<platform::BarButtonItem> item;
    if (image) {
        item = platform::BarButtonItem::withImage(image, platform::BarButtonItemStyle::Plain, std::move(action));
        item->setAccessibilityLabel(words);
    } else {
        // Icons that never arrived: the button still works, with its name in words.
        item = platform::BarButtonItem::withTitle(words, platform::BarButtonItemStyle::Plain, std::move(action));
    }
    item->setEnabled(isEnabled);
    return item;
}

void TapvertBrowserController::refreshBottomToolbar() {
    if (!bottomToolbar_) return;
    using platform::BarButtonItem;
    using platform::BarButtonSystemItem;
    // Each action holds the web view weakly and does nothing if the web view has gone.
    std::weak_ptr<platform::WebView> weakWebView = webView_;
    auto onWebView = [weakWebView](void (platform::WebView::*method)()) {
        return [weakWebView, method] {
            if (auto webView = weakWebView.lock()) ((*webView).*method)();
        };
    };
    // While the page is loading, Stop takes Refresh's place; the bar is rebuilt at each start,
    // finish and failure of a load.
    const bool loading = webView_ && webView_->isLoading();
    auto space = [] { return BarButtonItem::withSystemItem(BarButtonSystemItem::FlexibleSpace); };
    bottomToolbar_->setItems({
        barButtonItemWithImageName("back", "back_disable", webView_ && webView_->canGoBack(),
                                   onWebView(&platform::WebView::goBack)),
        space(),
        barButtonItemWithImageName("forward", "forward_disable", webView_ && webView_->canGoForward(),
                                   onWebView(&platform::WebView::goForward)),
        space(),
        loading ? BarButtonItem::withSystemItem(BarButtonSystemItem::Stop, onWebView(&platform::WebView::stopLoading))
                : BarButtonItem::withSystemItem(BarButtonSystemItem::Refresh, onWebView(&platform::WebView::reload)),
        space(),
        BarButtonItem::withSystemItem(BarButtonSystemItem::Action, weakly(&TapvertBrowserController::systemAction)),
    });
}

void TapvertBrowserController::refreshTopToolbar() {
    if (!topToolbar_ || !topNavItem_) return;
    topNavItem_->setLeftBarButtonItem(platform::BarButtonItem::withSystemItem(
        platform::BarButtonSystemItem::Done, weakly(&TapvertBrowserController::dismissModal)));
    std::string title;
    if (webView_ && webView_->isLoading()) {
        // A single spinner stands in for the title while the page loads. It is made when loading
        // starts and removed when loading ends.
        if (!spinner_) {
            spinner_ = std::make_shared<platform::ActivityIndicatorView>(platform::ActivityIndicatorViewStyle::White);
            const platform::Rect bar = topToolbar_->bounds();
            // Centred in the bar: a 20-point spinner in a bar 320 by 44 goes at (150, 12).
            spinner_->setFrame({(bar.width() - kSpinnerSize) * 0.5, (bar.height() - kSpinnerSize) * 0.5, kSpinnerSize,
                                kSpinnerSize});
            spinner_->startAnimating();
            topToolbar_->addSubview(spinner_);
        }
    } else {
        // The title is shown only once loading has stopped; while loading it stays empty.
        if (webView_) title = webView_->title();
        if (spinner_) {
            spinner_->removeFromSuperview();
            spinner_.reset();
        }
    }
    topNavItem_->setTitle(title);
}

void TapvertBrowserController::refreshBars() {
    refreshBottomToolbar();
    refreshTopToolbar();
}

// ---------------------------------------------------------------- actions

void TapvertBrowserController::systemAction() {
    auto self = sharedAs<TapvertBrowserController>();
    // actionSheet() maps index 0 to opening the page outside and index 1 to mail, so this list
    // must keep that order.
    auto sheet = platform::ActionSheet::create(
        "", std::static_pointer_cast<platform::ActionSheetDelegate>(self), localized("Cancel"), std::nullopt,
        {localized("Launch Safari"), localized("Email link")});
    sheet->showInView(bottomToolbar_);
}

void TapvertBrowserController::actionSheet(platform::ActionSheet&, int buttonIndex) {
    if (buttonIndex == 0) launchSafari();
    else if (buttonIndex == 1) mail();
}

std::optional<platform::URL> TapvertBrowserController::currentURL() const {
    // The page's current address is used first; before the web view has one, the requested address
    // is used.
    if (webView_)
        if (auto url = webView_->url()) return url;
    return requestedURL_;
}

void TapvertBrowserController::launchSafari() {
    // With no address at all, nothing opens.
    if (auto url = currentURL()) TapvertSystemURLPolicy::openURL(*url, kPageSource);
}

void TapvertBrowserController::mail() {
    const std::string title = webView_ ? webView_->title() : std::string();
    const auto url = currentURL();
    const std::string link = url ? url->absoluteString() : std::string();
    // Both fields are escaped, so a title such as "A&B" becomes "A%26B". If the mailto address
    // fails to parse, nothing opens.
    if (auto mailto = platform::URL::parse("mailto:?subject=" + mailComponent(title) + "&body=" + mailComponent(link)))
        TapvertSystemURLPolicy::openURL(*mailto, kPageSource);
}

void TapvertBrowserController::dismissModal() {
    auto self = sharedAs<TapvertBrowserController>();
    // The page may still be closing down (unload handlers, last requests): it lives on a
    // little after the browser has let go of it.
    if (webView_) {
        // The timer's closure holds a copy of the web view and does nothing else, so the page
        // outlives the browser until the timer lets the closure go.
        platform::Timer::scheduled(kWebViewKeepAlive, false, [keptAlive = webView_](platform::Timer&) {});
    }
    relinquishScreen();
}

// ---------------------------------------------------------------- the page

bool TapvertBrowserController::shouldStartLoad(platform::WebView&, const platform::WebNavigation& navigation) {
    // Holding self keeps the controller alive to the end of the callback, even if the callback
    // causes it to be released; the other callbacks below do the same.
    auto self = sharedAs<TapvertBrowserController>();
    const platform::URL& url = navigation.url;
    // A navigation counts as a tap when the web view says so, or while the ad's own load is still
    // going.
    const LinkAction action = linkActionForURL(url, navigation.userInitiated || loadingTheTappedAd_);
    // A Load leaves the flag set, so redirects during the tapped load keep counting as taps.
    if (action != LinkAction::Load) loadingTheTappedAd_ = false;
    switch (action) {
    case LinkAction::Load: return true;
    case LinkAction::Refuse:
        platform::logf("Tapvert: the browser did not follow %s", url.absoluteString().c_str());
        return false;
    case LinkAction::OpenInSystem:
        TapvertSystemURLPolicy::openURL(url, kLinkSource);
        return false; // the page stays as it is
    case LinkAction::ResolveStoreLink:
        // Only one walk runs at a time; the cleaner before it is cancelled.
        if (cleaner_) cleaner_->cancel();
        cleaner_ = TapvertITunesURLCleaner::create(url, std::static_pointer_cast<TapvertITunesURLCleanerDelegate>(self));
        // A cleaner that is not walking right after creation has nothing to wait for, so it is let
        // go at once.
        if (cleaner_ && !cleaner_->isWalking()) cleaner_.reset();
        return false; // the store opens outside; the page stays
    }
    return true;
}

void TapvertBrowserController::didStartLoad(platform::WebView&) {
    auto self = sharedAs<TapvertBrowserController>();
    refreshBars();
}

void TapvertBrowserController::didFinishLoad(platform::WebView&) {
    auto self = sharedAs<TapvertBrowserController>();
    loadingTheTappedAd_ = false;
    refreshBars();
}

void TapvertBrowserController::didFailLoad(platform::WebView&, const platform::Error& error) {
    auto self = sharedAs<TapvertBrowserController>();
    loadingTheTappedAd_ = false;
    refreshBars();
    // Codes that map to the empty key produce no alert; the bars are still refreshed.
    const std::string key = messageKeyForLoadErrorCode(error.code);
    if (key.empty()) return;
    platform::AlertView::create(localized("Whoops"), localized(key), {}, localized("Ok"), {})->show();
}

void TapvertBrowserController::cleaner(TapvertITunesURLCleaner& cleaner, const platform::URL& url) {
    auto self = sharedAs<TapvertBrowserController>();
    TapvertSystemURLPolicy::openURL(url, TapvertITunesURLCleaner::kLogSource);
    // A result from a cleaner that has since been replaced still opens its address, but the newer
    // cleaner stays in place.
    if (cleaner_.get() == &cleaner) cleaner_.reset();
}

} // namespace tapvert

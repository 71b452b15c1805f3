#pragma once
// TapvertController: the logic behind one banner. It owns the ad on screen and the one being
// loaded, builds the single ad view for each ad, swaps a fresh ad in with a 0.7-second flip,
// lets at most one fresh-ad request through per 30 seconds (and none while an image banner
// shows), and when an ad is clicked sends the click and, on the answer, opens what the ad's
// action names: the store (through the store link cleaner), the embedded browser, the canvas,
// a phone call, a new contact, or the system's URL handler. A tapped search ad opens the search
// screen, whose query comes back as that ad's click.
//
// Ownership: the banner view owns the controller; the controller holds the view and the
// publisher's delegate weakly, and owns its ads, its landing pages and a running store link
// cleaner. Ads report to it through a weak_ptr, so no result reaches a destroyed controller.
// Main thread only.

#include "ads/core/TapvertAdDelegate.h"
#include "ads/core/TapvertDelegate.h"
#include "ads/core/TapvertITunesURLCleaner.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/URL.h"
#include "platform/ui/core/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace tapvert {

class TapvertAd;
class TapvertBrowserController;
class TapvertCanvasController;
class TapvertSearchViewController;
class TapvertSingleAdView;
class TapvertView;

class TapvertController : public TapvertAdDelegate,
                          public TapvertITunesURLCleanerDelegate,
                          public std::enable_shared_from_this<TapvertController> {
public:
    static constexpr double kFreshAdInterval = 30.0;      // seconds between let-through requests
    static constexpr double kNewAdAnimationDuration = 0.7; // the flip that swaps ads
    static constexpr const char* kNewAdAnimationID = "newTapvertAd";
    static constexpr int kCurrentAdViewTag = 1;
    static constexpr int kOutgoingAdViewTag = 0;

    static std::shared_ptr<TapvertController> create();
    ~TapvertController() override;
    TapvertController(const TapvertController&) = delete;
    TapvertController& operator=(const TapvertController&) = delete;

    std::shared_ptr<TapvertView> view() const { return view_.lock(); }
    void setView(std::weak_ptr<TapvertView> view) { view_ = std::move(view); }
    std::shared_ptr<TapvertDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TapvertDelegate> delegate) { delegate_ = std::move(delegate); }

    // The first ad: requested at once, kept as currentlyDisplayedAd while it loads.
    void startFirstAdRequest();
    // A new ad with the controller's delegates, its request already sent.
    std::shared_ptr<TapvertAd> createAdWithInitiatedAdRequest();
    // Throttled: at most once per 30 seconds, and never while an image banner shows.
    void requestFreshAd();

    // TapvertAdDelegate
    void adDidLoad(const std::shared_ptr<TapvertAd>& ad) override;
    void adDidFailToLoad(const std::shared_ptr<TapvertAd>& ad) override;
    void clickDidSucceed(const std::shared_ptr<TapvertAd>& ad, const json::JSONDictionary& response) override;
    void clickDidFail(const std::shared_ptr<TapvertAd>& ad) override;
    platform::Size adSize() override;
    void displaySearchWithAd(const std::shared_ptr<TapvertAd>& ad, const std::string& placeholderText,
                             const std::string& webpageURL) override;

    // A single ad view was tapped: the click goes to its ad, then the view animates.
    void click(TapvertSingleAdView& view);
    void click(TapvertSingleAdView& view, const json::JSONDictionary& data);
    // A click that comes from no ad view: the search screen's query.
    void clickWithData(const std::shared_ptr<TapvertAd>& ad, const json::JSONDictionary& data);

    // Ends the click feedback of the current ad view when it shows `ad`.
    void restoreAdAfterClickAnimationIfPossibleForAd(const std::shared_ptr<TapvertAd>& ad);
    // The view that shows `ad`: the flex container, the search banner or the classic banner.
    std::shared_ptr<TapvertSingleAdView> createSingleAdViewWithAd(const std::shared_ptr<TapvertAd>& ad);
    // The flip has ended: the outgoing view leaves the banner.
    void newAdAnimationDidStop(const std::string& animationID, bool finished,
                               const std::shared_ptr<platform::View>& context);

    // Click destinations.
    void launchWebClick(const platform::URL& url);
    void displayCanvasWithURL(const platform::URL& url, const std::shared_ptr<TapvertAd>& ad);
    void displayEmbeddedBrowserWithURL(const platform::URL& url);

    // TapvertITunesURLCleanerDelegate: opens the cleaned store address.
    void cleaner(TapvertITunesURLCleaner& cleaner, const platform::URL& url) override;

    const std::shared_ptr<TapvertAd>& currentlyDisplayedAd() const { return currentlyDisplayedAd_; }
    const std::shared_ptr<TapvertAd>& loadingAd() const { return loadingAd_; }
    const std::optional<platform::Date>& lastRequestForFreshAd() const { return lastRequestForFreshAd_; }
    // The latest embedded browser and canvas, kept until the next of their kind.
    const std::shared_ptr<TapvertBrowserController>& browserController() const { return browserController_; }
    const std::shared_ptr<TapvertCanvasController>& canvasController() const { return canvasController_; }
    // The latest search screen, kept until the next one.
    const std::shared_ptr<TapvertSearchViewController>& searchController() const { return searchController_; }
    // The store link cleaner still walking, if any.
    const std::shared_ptr<TapvertITunesURLCleaner>& storeLinkCleaner() const { return storeLinkCleaner_; }

    // For tools and tests that watch the controller: every click result it handles, once per
    // click, with whether the answer arrived (whatever it then opens or refuses).
    struct Tracing {
        std::function<void(const std::shared_ptr<TapvertAd>& ad, bool answered)> clickHandled;
    };
    void setTracing(Tracing tracing) { tracing_ = std::move(tracing); }

private:
    TapvertController() = default;
    // The ad's click has its answer: it leaves clickingAds_, and reports here no more when it is
    // on screen no more.
    void clickDidEnd(const std::shared_ptr<TapvertAd>& ad);
    // A click that ends with nothing opened: its feedback ends, a waiting search screen goes.
    void endClickWithoutDestination(const std::shared_ptr<TapvertAd>& ad);
    void showFirstAdView(const std::shared_ptr<TapvertAd>& ad);
    void swapInAdView(const std::shared_ptr<TapvertAd>& ad);
    void openWithSystem(const platform::URL& url);
    // The confirmation alerts of "call" and "contact" ads; they log and show nothing when the
    // answer lacks the number or the organization.
    void displayClickToCall(const std::optional<platform::URL>& url, const std::optional<std::string>& acquisitionURL);
    void displayClickToContact(const json::JSONValue& contact, const std::optional<std::string>& acquisitionURL);
    void presentSearchScreen(const std::shared_ptr<TapvertAd>& ad, const std::string& placeholderText,
                             const std::string& webpageURL);

    std::weak_ptr<TapvertView> view_;
    std::weak_ptr<TapvertDelegate> delegate_;
    std::shared_ptr<TapvertAd> currentlyDisplayedAd_;
    std::shared_ptr<TapvertAd> loadingAd_;
    std::optional<platform::Date> lastRequestForFreshAd_;
    std::shared_ptr<TapvertITunesURLCleaner> storeLinkCleaner_;
    std::shared_ptr<TapvertCanvasController> canvasController_;
    std::shared_ptr<TapvertBrowserController> browserController_;
    std::shared_ptr<TapvertSearchViewController> searchController_;
    // Ads whose click awaits its answer, kept (and still reporting here) although a fresh ad
    // may have replaced them meanwhile: the user tapped, so the destination still opens.
    std::set<std::shared_ptr<TapvertAd>> clickingAds_;
    Tracing tracing_;
};

} // namespace tapvert

#include "ads/core/TapvertController.h"

#include "ads/core/TapvertAd.h"
#include "ads/core/TapvertSystemURLPolicy.h"
#include "ads/core/TapvertView.h"
#include "ads/flex/TapvertFlexAd.h"
#include "ads/flex/TapvertFlexAdContainerView.h"
#include "ads/landing/TapvertBrowserController.h"
#include "ads/landing/TapvertCanvasController.h"
#include "ads/landing/TapvertClickToCallAlert.h"
#include "ads/landing/TapvertClickToContactsAlert.h"
#include "ads/landing/TapvertSearchViewController.h"
#include "ads/views/TapvertOldSchoolSingleAdView.h"
#include "ads/views/TapvertSearchAdView.h"
#include "ads/views/TapvertSingleAdView.h"
#include "platform/foundation/Log.h"

namespace tapvert {

namespace {
constexpr std::string_view kClickAnswerSource = "a click answer";

// Web destinations need WebKit, and WebKit a display; without one the page goes to the
// desktop's browser instead.
bool webDestinationsAvailable(const platform::URL& url) {
    if (platform::WebView::isAvailable()) return true;
    platform::logf("Tapvert: no display for web pages; handing %s to the system", url.absoluteString().c_str());
    return false;
}
} // namespace

std::shared_ptr<TapvertController> TapvertController::create() {
    return std::shared_ptr<TapvertController>(new TapvertController());
}

TapvertController::~TapvertController() {
    for (auto* ad : {&currentlyDisplayedAd_, &loadingAd_}) {
        if (!*ad) continue;
        (*ad)->setDelegate({});
        (*ad)->setAdDelegate({});
        ad->reset();
    }
    for (const auto& ad : clickingAds_) {
        ad->setDelegate({});
        ad->setAdDelegate({});
    }
    if (storeLinkCleaner_) storeLinkCleaner_->cancel();
}

// ---------------------------------------------------------------- requests

std::shared_ptr<TapvertAd> TapvertController::createAdWithInitiatedAdRequest() {
    auto ad = TapvertAd::create(0);
    ad->setDelegate(delegate_);
    ad->setAdDelegate(weak_from_this());
    ad->request();
    return ad;
}

void TapvertController::startFirstAdRequest() {
    // The field is set before the request starts: a request that cannot even start fails at
    // once, and that failure must find the ad where it looks for it.
    currentlyDisplayedAd_ = TapvertAd::create(0);
    currentlyDisplayedAd_->setDelegate(delegate_);
    currentlyDisplayedAd_->setAdDelegate(weak_from_this());
    currentlyDisplayedAd_->request();
}

void TapvertController::requestFreshAd() {
    platform::Date now = platform::Date::now();
    if (lastRequestForFreshAd_ && now.timeIntervalSince(*lastRequestForFreshAd_) < kFreshAdInterval) return;
    lastRequestForFreshAd_ = now;

    // An image banner stays until the host makes a new banner.
    if (currentlyDisplayedAd_ && currentlyDisplayedAd_->medium() == TapvertAd::kMediumImageBanner) return;

    // An ad still loading is dropped; whatever it reports later matches neither field.
    if (loadingAd_) loadingAd_->setAdDelegate({});
    loadingAd_ = TapvertAd::create(0);
    loadingAd_->setDelegate(delegate_);
    loadingAd_->setAdDelegate(weak_from_this());
    loadingAd_->request();
}

// ---------------------------------------------------------------- load results

void TapvertController::adDidLoad(const std::shared_ptr<TapvertAd>& ad) {
    auto self = shared_from_this();
    if (ad && ad == currentlyDisplayedAd_) {
        auto banner = view();
        if (auto publisher = delegate(); publisher && banner) publisher->didReceiveAd(*banner);
        showFirstAdView(ad);
    } else if (ad && ad == loadingAd_) {
        swapInAdView(ad);
    }
}

void TapvertController::showFirstAdView(const std::shared_ptr<TapvertAd>& ad) {
    auto banner = view();
    if (!banner) return;
    auto adView = createSingleAdViewWithAd(ad);
    adView->setTag(kCurrentAdViewTag);
    banner->addSubview(adView);
}

namespace {

// The ad view on the banner: the direct subview with `tag` (the ad views' own subviews may
// carry tags of their own).
std::shared_ptr<platform::View> subviewWithTag(const platform::View& banner, int tag) {
    for (const auto& subview : banner.subviews())
        if (subview->tag() == tag) return subview;
    return nullptr;
}

} // namespace

void TapvertController::swapInAdView(const std::shared_ptr<TapvertAd>& ad) {
    auto banner = view();
    if (banner) {
        std::shared_ptr<platform::View> oldView = subviewWithTag(*banner, kCurrentAdViewTag);
        auto newView = createSingleAdViewWithAd(ad);
        newView->setTag(kCurrentAdViewTag);
        if (oldView) oldView->setTag(kOutgoingAdViewTag);

        // The outgoing view rides along as the animation's context until the flip has ended.
        platform::View::beginAnimations(kNewAdAnimationID, oldView);
        platform::View::setAnimationDuration(kNewAdAnimationDuration);
        platform::View::setAnimationTransition(platform::ViewAnimationTransition::FlipFromRight, banner, true);
        platform::View::setAnimationDelegate(weak_from_this());
        std::weak_ptr<TapvertController> weak = weak_from_this();
        platform::View::setAnimationDidStopSelector(
            [weak](const std::string& animationID, bool finished, const std::any& context) {
                auto self = weak.lock();
                if (!self) return;
                auto* outgoing = std::any_cast<std::shared_ptr<platform::View>>(&context);
                self->newAdAnimationDidStop(animationID, finished, outgoing ? *outgoing : nullptr);
            });
        banner->addSubview(newView);
        if (oldView) oldView->removeFromSuperview();
        platform::View::commitAnimations();
    }

    // An ad whose click is in flight keeps reporting here until its answer has been handled.
    if (currentlyDisplayedAd_ && !clickingAds_.contains(currentlyDisplayedAd_)) {
        currentlyDisplayedAd_->setDelegate({});
        currentlyDisplayedAd_->setAdDelegate({});
    }
    currentlyDisplayedAd_ = std::move(loadingAd_);
    loadingAd_.reset();
}

void TapvertController::newAdAnimationDidStop(const std::string&, bool, const std::shared_ptr<platform::View>& context) {
    if (context) context->removeFromSuperview();
}

void TapvertController::adDidFailToLoad(const std::shared_ptr<TapvertAd>& ad) {
    auto self = shared_from_this();
    if (ad && ad == currentlyDisplayedAd_) {
        auto banner = view();
        if (auto publisher = delegate(); publisher && banner) publisher->didFailToReceiveAd(*banner);
        // The delegate may have dropped the banner, and with it this controller: `self` keeps
        // it for the rest of this call.
        if (currentlyDisplayedAd_ == ad) {
            ad->setDelegate({});
            ad->setAdDelegate({});
            currentlyDisplayedAd_.reset();
        }
    } else if (ad && ad == loadingAd_) {
        ad->setDelegate({});
        ad->setAdDelegate({});
        loadingAd_.reset();
    }
}

// ---------------------------------------------------------------- ad views

std::shared_ptr<TapvertSingleAdView> TapvertController::createSingleAdViewWithAd(const std::shared_ptr<TapvertAd>& ad) {
    platform::Rect frame;
    if (auto banner = view()) frame = banner->bounds();
    // A markup ad shows its flex container, a search ad (medium 2) its search banner, every
    // other ad the classic banner.
    std::shared_ptr<TapvertSingleAdView> adView;
    if (auto container = ad && ad->flexAd() ? ad->flexAd()->takeContainerView() : nullptr)
        adView = container;
    else if (ad && ad->medium() == TapvertAd::kMediumSearch)
        adView = TapvertSearchAdView::create(frame);
    else
        adView = TapvertOldSchoolSingleAdView::create(frame);
    adView->setAd(ad);
    adView->setController(weak_from_this());
    return adView;
}

platform::Size TapvertController::adSize() {
    if (auto banner = view()) return banner->bounds().size;
    return {};
}

// ---------------------------------------------------------------- clicks

void TapvertController::click(TapvertSingleAdView& adView) {
    if (auto ad = adView.ad()) {
        // A view already swapped out may still end a touch that began on it.
        clickingAds_.insert(ad);
        ad->setAdDelegate(weak_from_this());
        ad->click();
    }
    adView.animateForClick();
}

void TapvertController::click(TapvertSingleAdView& adView, const json::JSONDictionary& data) {
    if (auto ad = adView.ad()) {
        clickingAds_.insert(ad);
        ad->setAdDelegate(weak_from_this());
        ad->clickWithData(data);
    }
    adView.animateForClick();
}

void TapvertController::clickWithData(const std::shared_ptr<TapvertAd>& ad, const json::JSONDictionary& data) {
    if (!ad) return;
    // Kept reporting here like a tapped ad: a fresh ad may replace it before the answer comes.
    clickingAds_.insert(ad);
    ad->setAdDelegate(weak_from_this());
    ad->clickWithData(data);
}

void TapvertController::clickDidEnd(const std::shared_ptr<TapvertAd>& ad) {
    if (!ad || clickingAds_.erase(ad) == 0) return;
    // Its publisher delegate stays for the destination this answer opens.
    if (ad != currentlyDisplayedAd_ && ad != loadingAd_) ad->setAdDelegate({});
}

void TapvertController::restoreAdAfterClickAnimationIfPossibleForAd(const std::shared_ptr<TapvertAd>& ad) {
    auto banner = view();
    if (!banner) return;
    auto current = std::dynamic_pointer_cast<TapvertSingleAdView>(subviewWithTag(*banner, kCurrentAdViewTag));
    if (current && ad && current->ad() == ad) current->restoreAdAfterClickAnimation();
}

void TapvertController::clickDidFail(const std::shared_ptr<TapvertAd>& ad) {
    auto self = shared_from_this();
    if (tracing_.clickHandled) tracing_.clickHandled(ad, false);
    endClickWithoutDestination(ad);
}

void TapvertController::endClickWithoutDestination(const std::shared_ptr<TapvertAd>& ad) {
    clickDidEnd(ad);
    restoreAdAfterClickAnimationIfPossibleForAd(ad);
    // A search whose click failed has nothing to wait for: the search screen gives the screen back.
    if (searchController_) searchController_->relinquishScreen();
}

void TapvertController::clickDidSucceed(const std::shared_ptr<TapvertAd>& ad, const json::JSONDictionary& response) {
    auto self = shared_from_this();
    if (tracing_.clickHandled) tracing_.clickHandled(ad, true);
    clickDidEnd(ad);
    restoreAdAfterClickAnimationIfPossibleForAd(ad);

    const json::JSONValue& redirect = response["redirect_url"];
    std::optional<std::string> acquisitionURL;
    if (response["acquisition_url"].isString()) acquisitionURL = response["acquisition_url"].stringUTF8();
    std::optional<platform::URL> url;
    if (redirect.isString()) url = platform::URL::parse(redirect.stringUTF8());
    const std::string action = ad ? ad->action().value_or("") : "";

    // A contact's card travels in "contact" and never uses the destination URL, so an answer
    // without one, or with one nobody could open, still offers the card (a store link still
    // wins, as for every action).
    if (action == "contact" && !(url && TapvertITunesURLCleaner::isITunesURL(*url))) {
        displayClickToContact(response["contact"], acquisitionURL);
        return;
    }
    // Whatever the other action, a destination the system must not be handed (file:,
    // javascript:, remote shells and shares) goes nowhere, and the click ends as failed.
    if (url && !TapvertSystemURLPolicy::allowsOrLogRefusal(*url, kClickAnswerSource)) {
        endClickWithoutDestination(ad);
        return;
    }
    // A call without a number is reported by the call alert itself.
    if (action == "call" && !url) {
        displayClickToCall(std::nullopt, acquisitionURL);
        return;
    }
    // A click answer without a usable destination has nowhere to send the user: it ends like a
    // failed click instead of handing nothing to a destination.
    if (!url) {
        platform::logf("Tapvert: click answer without a usable redirect_url");
        endClickWithoutDestination(ad);
        return;
    }

    auto browserBefore = browserController_;
    auto canvasBefore = canvasController_;
    if (action == "app" || action == "itunes" || TapvertITunesURLCleaner::isITunesURL(*url)) {
        if (storeLinkCleaner_) storeLinkCleaner_->cancel();
        storeLinkCleaner_ = TapvertITunesURLCleaner::create(*url, weak_from_this());
        // A link already on the store was opened at once; there is nothing to wait for.
        if (storeLinkCleaner_ && !storeLinkCleaner_->isWalking()) storeLinkCleaner_.reset();
    } else if (action == "url") {
        launchWebClick(*url);
    } else if (action == "canvas") {
        displayCanvasWithURL(*url, ad);
    } else if (action == "call") {
        displayClickToCall(*url, acquisitionURL);
    } else {
        openWithSystem(*url);
    }

    // A search's click that left for the desktop (a browser, the store) leaves the search
    // screen waiting on its spinner for nothing; it gives the screen back. One that opened our
    // own browser or canvas is replaced by it, and call and contact confirmations are shown
    // over it.
    bool screenTakenOver = browserController_ != browserBefore || canvasController_ != canvasBefore;
    if (!screenTakenOver && action != "call" && action != "contact" && searchController_ &&
        searchController_->originalAd() == ad)
        searchController_->relinquishScreen();
}

void TapvertController::launchWebClick(const platform::URL& url) {
    auto publisher = delegate();
    if (publisher && !publisher->useEmbeddedWebView()) {
        if (!publisher->presentWebView(url)) openWithSystem(url);
        return;
    }
    displayEmbeddedBrowserWithURL(url);
}

void TapvertController::cleaner(TapvertITunesURLCleaner& cleaner, const platform::URL& url) {
    auto self = shared_from_this();
    TapvertSystemURLPolicy::openURL(url, TapvertITunesURLCleaner::kLogSource);
    if (storeLinkCleaner_.get() == &cleaner) storeLinkCleaner_.reset();
}

void TapvertController::openWithSystem(const platform::URL& url) {
    TapvertSystemURLPolicy::openURL(url, kClickAnswerSource);
}

void TapvertController::displayEmbeddedBrowserWithURL(const platform::URL& url) {
    auto self = shared_from_this();
    if (!webDestinationsAvailable(url)) {
        openWithSystem(url);
        return;
    }
    browserController_ = TapvertBrowserController::create();
    // The publisher's bar style and tint reach the browser through its delegate.
    browserController_->setTapvertDelegate(delegate_);
    browserController_->presentBrowserFromView(view(), url);
}

void TapvertController::displayCanvasWithURL(const platform::URL& url, const std::shared_ptr<TapvertAd>& ad) {
    auto self = shared_from_this();
    if (!webDestinationsAvailable(url)) {
        openWithSystem(url);
        return;
    }
    canvasController_ = TapvertCanvasController::create();
    canvasController_->presentCanvasFromView(view(), url, ad ? ad->userString().value_or("") : std::string());
}

void TapvertController::displayClickToCall(const std::optional<platform::URL>& url,
                                           const std::optional<std::string>& acquisitionURL) {
    if (auto alert = TapvertClickToCallAlert::create(url, acquisitionURL)) alert->show();
}

void TapvertController::displayClickToContact(const json::JSONValue& contact,
                                              const std::optional<std::string>& acquisitionURL) {
    if (auto alert = TapvertClickToContactsAlert::create(contact, acquisitionURL)) alert->show();
}

void TapvertController::displaySearchWithAd(const std::shared_ptr<TapvertAd>& ad, const std::string& placeholderText,
                                            const std::string& webpageURL) {
    presentSearchScreen(ad, placeholderText, webpageURL);
}

void TapvertController::presentSearchScreen(const std::shared_ptr<TapvertAd>& ad, const std::string& placeholderText,
                                            const std::string& webpageURL) {
    auto self = shared_from_this();
    auto banner = view();
    if (!ad || !banner) return;
    searchController_ = TapvertSearchViewController::create();
    searchController_->setSearchBarHeight(banner->bounds().height());
    searchController_->setTileImage(ad->userImage());
    searchController_->setTintColor(ad->backgroundColor());
    searchController_->setPlaceholderText(placeholderText);
    searchController_->setWebpageURL(webpageURL.empty() ? std::nullopt : std::optional<std::string>(webpageURL));
    if (auto publisher = delegate()) {
        if (auto color = publisher->adBackgroundColor()) searchController_->setTintColor(*color);
    }
    std::weak_ptr<TapvertController> weak = weak_from_this();
    searchController_->setClickSender([weak](const std::shared_ptr<TapvertAd>& ad, const json::JSONDictionary& data) {
        if (auto self = weak.lock())
            self->clickWithData(ad, data);
        else
            ad->clickWithData(data);
    });
    searchController_->presentFromView(banner, ad);
}

} // namespace tapvert

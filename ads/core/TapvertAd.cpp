#include "ads/core/TapvertAd.h"

#include "ads/core/TapvertAdServers.h"
#include "ads/core/TapvertImageCache.h"
#include "ads/core/TapvertLocalizer.h"
#include "ads/core/TapvertLocationManager.h"
#include "ads/flex/TapvertFlexAd.h"
#include "ads/landing/TapvertBrowserController.h"
#include "json/JSONDeserializer.h"
#include "json/JSONSerializer.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"

#include <cstdio>
#include <stdexcept>

namespace tapvert {

namespace {

constexpr const char* kUserImageIdentifier = "userImage";
constexpr const char* kActionIconIdentifier = "actionIcon";
constexpr const char* kAccountingPixelIdentifier = "accountingPixel";
constexpr const char* kTrackingPixelIdentifier = "trackingPixel";

// A response value read as text; anything but a string counts as absent.
std::optional<std::string> stringForKey(const json::JSONDictionary& response, const char* key) {
    const json::JSONValue* value = response.find(key);
    if (!value || !value->isString()) return std::nullopt;
    return value->stringUTF8();
}

std::string imageDescription(const platform::Image& image) {
    if (image.isNull()) return "(null)";
    char text[64];
    std::snprintf(text, sizeof text, "<Image %gx%g>", image.size().width, image.size().height);
    return text;
}

} // namespace

std::shared_ptr<TapvertAd> TapvertAd::create(int format) {
    return std::shared_ptr<TapvertAd>(new TapvertAd(format));
}

TapvertAd::TapvertAd(int format) : format_(format) {}

TapvertAd::~TapvertAd() { cancelActiveDownloads(); }

// ---------------------------------------------------------------- loading

void TapvertAd::request() {
    if (state_ != kStateNew) return;
    TapvertLocalizer::sharedLocalizer()->downloadResourcesIfNecessary();
    loadBrowserIcons();
}

void TapvertAd::loadBrowserIcons() {
    setState(kStateLoadingBrowserIcons);
    auto publisher = delegate();
    if (!publisher || publisher->useEmbeddedWebView()) {
        auto cache = TapvertImageCache::sharedCache();
        // Cached before the ad is asked for, so a web click never opens a browser without its buttons.
        for (const std::string& name : TapvertBrowserController::browserIcons()) {
            if (cache->imageIsInCache(name)) continue;
            addDownload(TapvertAdServers::staticContentURL(std::string(TapvertAdServers::kBrowserIconPath) + name + ".png"),
                        name, std::nullopt);
            // A download that could not even start has failed the ad already.
            if (state_ != kStateLoadingBrowserIcons) return;
        }
        if (!activeDownloads_.empty()) return; // browserIconsDidFinishLoading follows the last one
    }
    browserIconsDidFinishLoading();
}

void TapvertAd::browserIconsDidFinishLoading() {
    setState(kStateReadyToRequest);
    requestAdFromServer();
}

std::string TapvertAd::requestURL() const {
    std::string query;
    try {
        query = queryStringFromDictionary(buildParams());
    } catch (const std::exception&) {
        // The request still goes out, without parameters; the server answers it as it may.
        query.clear();
    }
    std::optional<std::string> endpoint;
    if (auto publisher = delegate()) endpoint = publisher->adserverEndpoint();
    return endpoint.value_or(TapvertAdServers::defaultRequestEndpoint()) + "?" + query;
}

void TapvertAd::requestAdFromServer() {
    if (state_ != kStateReadyToRequest) return;
    std::string url = requestURL();
    setState(kStateRequestSent);
    addDownload(url, std::nullopt, std::nullopt, kAnswerTimeoutInterval);
}

void TapvertAd::addDownload(const std::string& url, const std::optional<std::string>& identifier,
                            const std::optional<std::string>& body, double totalTimeout) {
    auto download = TapvertURLDownload::create();
    download->setDelegate(shared_from_this(), &TapvertAd::downloadDidSucceed, &TapvertAd::downloadDidFail);
    download->setIdentifier(identifier);
    download->setTotalTimeoutInterval(totalTimeout);
    // In the set before it starts: a download that cannot start reports its failure at once.
    activeDownloads_.insert(download);
    download->loadContentsOfURLAtString(url, body);
}

void TapvertAd::downloadDidSucceed(const std::shared_ptr<TapvertURLDownload>& download) {
    auto self = shared_from_this();
    auto finishDownload = [&]() -> std::string {
        activeDownloads_.erase(download);
        std::string body = download->data().value_or(std::string());
        download->cancel();
        return body;
    };

    switch (state_) {
    case kStateLoadingBrowserIcons: {
        std::string body = finishDownload();
        platform::Image icon = platform::Image::decode(body);
        if (icon.isNull()) {
            requestDidFail();
            return;
        }
        TapvertImageCache::sharedCache()->storeImage(icon, download->identifier().value_or(""));
        if (activeDownloads_.empty()) browserIconsDidFinishLoading();
        return;
    }
    case kStateRequestSent:
        loadAdWithData(finishDownload());
        return;
    case kStateLoadingImages: {
        std::string body = finishDownload();
        const std::string identifier = download->identifier().value_or("");
        platform::Image image = platform::Image::decode(body);
        if (identifier == kUserImageIdentifier) {
            if (image.isNull()) {
                requestDidFail();
                return;
            }
            userImage_ = image;
        } else if (identifier == kActionIconIdentifier) {
            if (image.isNull()) {
                requestDidFail();
                return;
            }
            actionImage_ = image;
            TapvertImageCache::sharedCache()->storeImage(image, actionImageName_.value_or(""));
        }
        if (activeDownloads_.empty()) requestDidSucceed();
        return;
    }
    case kStateClicking:
        performClickWithData(finishDownload());
        return;
    default:
        // A late answer in a state that expects none (a flex ad's, an abandoned click's):
        // dropped, so it is not kept for the ad's whole life.
        finishDownload();
        return;
    }
}

void TapvertAd::downloadDidFail(const std::shared_ptr<TapvertURLDownload>& download) {
    auto self = shared_from_this();
    activeDownloads_.erase(download);
    switch (state_) {
    case kStateLoadingBrowserIcons:
    case kStateRequestSent:
    case kStateLoadingImages:
        requestDidFail();
        break;
    case kStateClicking:
        clickDidFail();
        break;
    default:
        break;
    }
    download->cancel();
}

void TapvertAd::loadAdWithData(const std::string& body) {
    if (body.empty()) {
        requestDidFail();
        return;
    }
    // The parse owns its copy of the body; the reference to the ad stays with the completion,
    // which is released on the main thread, so the ad never tears down on the parsing thread.
    auto response = std::make_shared<json::JSONValue>();
    platform::RunLoop::main().runInBackground(
        [response, body = std::string(body)]() mutable {
            *response = json::JSONDeserializer::deserializeAsDictionary(body, nullptr);
            std::string().swap(body);
        },
        [self = shared_from_this(), response] { self->didFinishParsingAdData(*response); });
}

void TapvertAd::readResponseKeys(const json::JSONDictionary& response, std::optional<std::string>& imageURL) {
    text_ = stringForKey(response, "text");
    action_ = stringForKey(response, "6");
    actionImageName_ = stringForKey(response, "18");
    if (!actionImageName_) actionImageName_ = action_;
    userString_ = stringForKey(response, "8");
    jsonpUrl_ = stringForKey(response, "jsonp_url");
    suggestionUrl_ = stringForKey(response, "suggestion_url");
    searchPlaceholder_ = stringForKey(response, "21");
    searchHelpURL_ = stringForKey(response, "22");

    imageURL.reset();
    if (auto banner = stringForKey(response, "banner")) {
        medium_ = kMediumImageBanner;
        imageURL = *banner;
    } else if (auto path = stringForKey(response, "204")) {
        imageURL = TapvertAdServers::staticContentBaseURL() + *path;
        medium_ = kMediumText;
    }
    if (response.contains("20")) medium_ = kMediumSearch;

    if (medium_ == kMediumImageBanner) {
        auto accounting = stringForKey(response, "cpm_url");
        if (accounting && !accounting->empty()) accountingPixelUrl_ = accounting;
        auto tracking = stringForKey(response, "tracking_pixel");
        if (tracking && !tracking->empty()) trackingPixelUrl_ = tracking;
    }
}

void TapvertAd::didFinishParsingAdData(const json::JSONValue& parsed) {
    // Only the answer to the request in flight counts.
    if (state_ != kStateRequestSent) return;
    auto self = shared_from_this();
    static const json::JSONDictionary noKeys;
    const json::JSONDictionary* response = parsed.asDictionary();
    if (!response) response = &noKeys;

    std::optional<std::string> imageURL;
    readResponseKeys(*response, imageURL);

    if (!action_ || !jsonpUrl_) {
        requestDidFail();
        return;
    }
    if (const json::JSONValue* markup = response->find("markup"); markup && markup->isDictionary()) {
        setState(kStateLoadingFlexAd);
        platform::Size size;
        if (auto owner = adDelegate()) size = owner->adSize();
        // A markup without assets reports before create() returns; flexAdDidLoad keeps it then.
        auto flexAd = TapvertFlexAd::create(markup->dictionary(), weak_from_this(), delegate_,
                                            platform::Rect(0, 0, size.width, size.height));
        if (!flexAd_) flexAd_ = std::move(flexAd);
        return;
    }
    if (!actionImageName_ || !imageURL) {
        requestDidFail();
        return;
    }
    if (!text_ && medium_ == kMediumText) {
        requestDidFail();
        return;
    }

    setState(kStateLoadingImages);
    addDownload(*imageURL, std::string(kUserImageIdentifier), std::nullopt);
    if (state_ != kStateLoadingImages) return;
    auto cache = TapvertImageCache::sharedCache();
    if (cache->imageIsInCache(*actionImageName_)) actionImage_ = cache->fetchImageNamed(*actionImageName_);
    // An unreadable cache file is fetched again rather than leaving the ad without its icon.
    if (actionImage_.isNull()) {
        addDownload(TapvertAdServers::staticContentURL(std::string(TapvertAdServers::kActionIconPath) +
                                                       *actionImageName_ + ".png"),
                    std::string(kActionIconIdentifier), std::nullopt);
    }
}

void TapvertAd::requestDidSucceed() {
    auto self = shared_from_this();
    setState(kStateReady);
    if (auto owner = adDelegate()) owner->adDidLoad(self);
}

void TapvertAd::requestDidFail() {
    auto self = shared_from_this();
    cancelActiveDownloads();
    setState(kStateFailed);
    if (auto owner = adDelegate()) owner->adDidFailToLoad(self);
}

void TapvertAd::setState(int state) {
    state_ = state;
    if (tracing_.stateChanged) tracing_.stateChanged(state);
}

void TapvertAd::cancelActiveDownloads() {
    auto downloads = std::move(activeDownloads_);
    activeDownloads_.clear();
    for (const auto& download : downloads) download->cancel();
}

void TapvertAd::flexAdDidLoad(TapvertFlexAd& flexAd) {
    if (state_ != kStateLoadingFlexAd) return;
    // The controller shows the flex ad's container, so the ad holds its flex ad by now.
    flexAd_ = flexAd.shared_from_this();
    requestDidSucceed();
}

void TapvertAd::flexAd(TapvertFlexAd&, const platform::Error&) {
    if (state_ == kStateLoadingFlexAd) requestDidFail();
}

// ---------------------------------------------------------------- request parameters

platform::Color TapvertAd::backgroundColor() const {
    if (auto publisher = delegate())
        if (auto color = publisher->adBackgroundColor()) return *color;
    return kDefaultBackgroundColor;
}

platform::Color TapvertAd::textColor() const {
    if (auto publisher = delegate())
        if (auto color = publisher->primaryTextColor()) return *color;
    return platform::Color::white();
}

int TapvertAd::spinnerStyle() const {
    auto publisher = delegate();
    return publisher && publisher->useGraySpinner() ? 2 : 1;
}

TapvertAd::Parameters TapvertAd::userDemographicInfo() const {
    Parameters info;
    auto publisher = delegate();
    if (!publisher) return info;

    if (publisher->mayAskForLocation()) {
        if (auto answer = publisher->location()) {
            // A delegate without a position for now sends none; the other parameters still go.
            if (*answer) info["d[coord]"] = TapvertLocationManager::stringForLocation(**answer);
        } else {
            // With the service off or refused, no position leaves the device, not even one
            // cached before.
            auto manager = TapvertLocationManager::sharedManager();
            bool enabled = manager->locationServicesEnabled();
            if (enabled) manager->updateIfAppropriate();
            auto text = enabled ? manager->locationString() : std::nullopt;
            auto updated = enabled ? manager->lastUpdated() : std::nullopt;
            if (text && updated) {
                char seconds[64];
                std::snprintf(seconds, sizeof seconds, "%f", updated->secondsSince1970);
                info["d[coord]"] = *text;
                info["d[coord_timestamp]"] = seconds;
            }
        }
    }
    if (auto value = publisher->postalCode()) info["d[pc]"] = *value;
    if (auto value = publisher->areaCode()) info["d[ac]"] = *value;
    if (auto value = publisher->gender()) info["d[gender]"] = *value;
    if (auto value = publisher->dateOfBirth()) info["d[dob]"] = value->formatYYYYMMDD();
    return info;
}

TapvertAd::Parameters TapvertAd::buildParams() const {
    auto publisher = delegate();
    std::optional<std::string> publisherId;
    if (publisher) publisherId = publisher->publisherId();
    if (!publisherId) throw std::invalid_argument("no publisher id");

    Parameters params;
    params["s"] = *publisherId;
    params["f"] = "jsonp";
    params["v"] = kVersionParameter;
    params["ex"] = "1";
    params["client_sdk"] = "1";
    params["ad_type"] = format_ == 0 ? "bar" : "full_screen";
    if (auto identifier = platform::Device::current().uniqueIdentifier) params["isu"] = *identifier;
    if (publisher->useTestAd()) {
        params["m"] = "test";
        if (auto action = publisher->testAdAction()) params["test_action"] = *action;
    }
    for (auto& [key, value] : userDemographicInfo()) params[key] = value;
    params["l"] = TapvertLocalizer::sharedLocalizer()->preferredLanguage();
    if (auto search = publisher->searchString()) params["search"] = *search;
    if (auto keywords = publisher->keywords()) params["k"] = *keywords;
    return params;
}

std::string TapvertAd::queryStringFromDictionary(const Parameters& parameters) {
    // "&", "+" and "#" are escaped too: in a publisher's keywords or search text they would split
    // the value into other parameters, reach the server as a blank, or cut the rest of the query
    // off as a fragment (the publisher id among it).
    std::string query;
    for (const auto& [key, value] : parameters) {
        if (!query.empty()) query += '&';
        query += platform::addPercentEscapesForQueryComponent(key);
        query += '=';
        query += platform::addPercentEscapesForQueryComponent(value);
    }
    return query;
}

// ---------------------------------------------------------------- pixels

void TapvertAd::loadAccountingPixel() {
    if (accountingPixelLoaded_) return;
    accountingPixelLoaded_ = true;
    if (accountingPixelUrl_) startPixelDownload(*accountingPixelUrl_, kAccountingPixelIdentifier);
    if (trackingPixelUrl_) startPixelDownload(*trackingPixelUrl_, kTrackingPixelIdentifier);
}

void TapvertAd::startPixelDownload(const std::string& url, const std::string& identifier) {
    auto download = TapvertURLDownload::create();
    // The callbacks hold the ad until the pixel has been answered; the answer is not read.
    auto self = shared_from_this();
    download->setDelegate(std::weak_ptr<void>(self));
    auto finished = [self](const std::shared_ptr<TapvertURLDownload>& d) { self->pixelDownloadDidFinish(d); };
    download->setSuccessSelector(finished);
    download->setFailureSelector(finished);
    download->setIdentifier(identifier);
    pixelDownloads_.insert(download);
    download->loadContentsOfURLAtString(url);
}

void TapvertAd::pixelDownloadDidFinish(const std::shared_ptr<TapvertURLDownload>& download) {
    download->cancel();
    // Dropping the callbacks drops the download's hold on the ad.
    download->setSuccessSelector(nullptr);
    download->setFailureSelector(nullptr);
    pixelDownloads_.erase(download);
}

// ---------------------------------------------------------------- click

void TapvertAd::click() { clickWithData(std::nullopt); }

void TapvertAd::clickWithData(const std::optional<json::JSONDictionary>& data) {
    setState(kStateClicking);
    std::optional<std::string> body;
    if (data) {
        try {
            body = json::JSONSerializer::serializeDictionary(*data);
        } catch (const json::JSONSerializerException& error) {
            // Data that cannot be written fails the click, reported on a later pass like any
            // other click result, so the caller has started its click feedback by then.
            platform::logf("TapvertAd: cannot send click data: %s", error.what());
            clickDidFail();
            return;
        }
    }
    if (tracing_.clickSent) tracing_.clickSent(body);
    addDownload(jsonpUrl_.value_or(""), std::nullopt, body, kAnswerTimeoutInterval);
}

void TapvertAd::performClickWithData(const std::string& body) {
    if (body.empty()) {
        clickDidFail();
        return;
    }
    json::JSONValue response = json::JSONDeserializer::deserializeAsDictionary(body, nullptr);
    // An answer that is not a JSON object names no destination: the click failed.
    if (!response.isDictionary()) {
        clickDidFail();
        return;
    }
    if (tracing_.clickAnswered) tracing_.clickAnswered(response.dictionary());
    clickDidSucceedWithResponse(response.dictionary());
}

void TapvertAd::clickDidSucceedWithResponse(const json::JSONDictionary& response) {
    setState(kStateReady);
    reportClickResult([response](TapvertAdDelegate& owner, const std::shared_ptr<TapvertAd>& ad) {
        owner.clickDidSucceed(ad, response);
    });
}

void TapvertAd::clickDidFail() {
    setState(kStateReady);
    reportClickResult([](TapvertAdDelegate& owner, const std::shared_ptr<TapvertAd>& ad) { owner.clickDidFail(ad); });
}

void TapvertAd::reportClickResult(std::function<void(TapvertAdDelegate&, const std::shared_ptr<TapvertAd>&)> report) {
    // Always on a later pass: a click whose URL cannot even be started fails inside
    // clickWithData, before the caller has started its click feedback, whose restoration
    // would then come first and leave the spinner up for good. The ad lives until then.
    platform::RunLoop::main().post([self = shared_from_this(), report = std::move(report)] {
        if (auto owner = self->adDelegate()) report(*owner, self);
    });
}

// ---------------------------------------------------------------- description and tests

std::string TapvertAd::description() const {
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    std::string downloads = "{(";
    bool first = true;
    for (const auto& download : activeDownloads_) {
        if (!first) downloads += ", ";
        downloads += download->description();
        first = false;
    }
    downloads += ")}";
    return std::string("<TapvertAd ") + address + ": '" + text_.value_or("(null)") + "', '" +
           action_.value_or("(null)") + "', " + imageDescription(userImage_) + ", " +
           imageDescription(actionImage_) + ", " + downloads + ">";
}

void TapvertAd::receiveResponseForTesting(const json::JSONValue& response) {
    if (state_ != kStateNew) return;
    setState(kStateRequestSent);
    didFinishParsingAdData(response);
}

void TapvertAd::receiveClickAnswerForTesting(const std::string& body) {
    setState(kStateClicking);
    performClickWithData(body);
}

std::shared_ptr<TapvertAd> TapvertAd::loadedAdForTesting(const json::JSONDictionary& response,
                                                         platform::Image userImage, platform::Image actionImage,
                                                         std::weak_ptr<TapvertDelegate> delegate) {
    auto ad = create(0);
    ad->setDelegate(std::move(delegate));
    std::optional<std::string> imageURL;
    ad->readResponseKeys(response, imageURL);
    ad->userImage_ = std::move(userImage);
    ad->actionImage_ = std::move(actionImage);
    ad->state_ = kStateReady;
    return ad;
}

} // namespace tapvert

#pragma once
// TapvertAd: one advertisement from request to click. It gathers the request parameters from
// the publisher's delegate and the device, asks the ad server, reads the JSON answer on a
// thread of its own, fetches the ad's image and action icon (or hands markup to the flex ad
// builder), and reports "loaded" or "failed" to its owner. Later it fires the accounting and
// tracking pixels once, on the first draw, and sends clicks with the recorded touches.
//
// Ownership: the controller owns the ad (shared_ptr) and is its adDelegate; both delegates
// are weak. The ad owns its downloads and its flex ad. While the background parse runs, and
// while a pixel download runs, the ad keeps itself alive; every callback to the adDelegate
// happens with the ad alive, so the owner may drop it inside the callback.
//
// Main thread only; nothing but the parse of the answer runs elsewhere, and that touches only
// its own copy of the body.

#include "ads/core/TapvertAdDelegate.h"
#include "ads/core/TapvertDelegate.h"
#include "ads/core/TapvertURLDownload.h"
#include "ads/flex/TapvertFlexAdDelegate.h"
#include "json/JSONValue.h"
#include "platform/foundation/Error.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace tapvert {

class TapvertFlexAd;

class TapvertAd : public std::enable_shared_from_this<TapvertAd>, public TapvertFlexAdDelegate {
public:
    enum State : int {
        kStateNew = 0,                // created, nothing requested
        kStateLoadingBrowserIcons = 1,
        kStateReadyToRequest = 2,     // browser icons present
        kStateRequestSent = 3,
        kStateLoadingImages = 4,
        kStateLoadingFlexAd = 5,
        kStateReady = 6,              // loaded, or a click has finished
        kStateFailed = 7,
        kStateClicking = 8,           // click request in flight
    };
    enum Medium : int { kMediumText = 0, kMediumImageBanner = 1, kMediumSearch = 2 };

    static constexpr const char* kVersionParameter = "20090605-iSDK-7419ab865dadbc75";
    static constexpr platform::Color kDefaultBackgroundColor{0.443, 0.514, 0.631, 1.0};
    // The longest the ad server's answer and a click's answer may take in all, however slowly
    // they trickle in: the HTTP time-out, counted from the start instead of the last byte.
    static constexpr double kAnswerTimeoutInterval = TapvertURLDownload::kDefaultTimeoutInterval;

    // Request parameters, key to value, in the order they go out.
    using Parameters = std::map<std::string, std::string>;

    // Format 0 asks for a banner ("ad_type" "bar"), any other value for a full-screen ad.
    static std::shared_ptr<TapvertAd> create(int format = 0);
    ~TapvertAd();
    TapvertAd(const TapvertAd&) = delete;
    TapvertAd& operator=(const TapvertAd&) = delete;

    void setDelegate(std::weak_ptr<TapvertDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<TapvertDelegate> delegate() const { return delegate_.lock(); }
    void setAdDelegate(std::weak_ptr<TapvertAdDelegate> adDelegate) { adDelegate_ = std::move(adDelegate); }
    std::shared_ptr<TapvertAdDelegate> adDelegate() const { return adDelegate_.lock(); }

    // Starts loading; only in state 0.
    void request();
    int state() const { return state_; }
    // Loaded (state 6) or clicking (state 8).
    bool readyForDisplay() const { return state_ == kStateReady || state_ == kStateClicking; }

    // The click: a GET of the click URL, or with data a POST of it as JSON (the banner views
    // send {"interactions": ...}). The result goes to the adDelegate on a later pass of the
    // run loop, even when the click cannot start; the ad lives until it has been handled.
    void click();
    void clickWithData(const std::optional<json::JSONDictionary>& data);

    // Fires the accounting and tracking pixels; only the first call acts.
    void loadAccountingPixel();
    bool accountingPixelLoaded() const { return accountingPixelLoaded_; }

    // Derived from the publisher's delegate.
    platform::Color backgroundColor() const;
    platform::Color textColor() const;
    int spinnerStyle() const; // 1 white, 2 grey

    // The request's demographic parameters and all of its parameters. buildParams() throws
    // std::invalid_argument when the delegate gives no publisher id (the request then goes
    // out without a query).
    Parameters userDemographicInfo() const;
    Parameters buildParams() const;
    // "k=v&k=v" with both sides percent-escaped by the ASCII rule, and "&", "+" and "#" escaped
    // too, so no value can change the query's shape; "" for no parameters.
    static std::string queryStringFromDictionary(const Parameters& parameters);
    // The URL the ad request goes to (the delegate's endpoint, else the ad server's).
    std::string requestURL() const;

    // "<TapvertAd 0x...: 'text', 'action', userImage, actionImage, activeDownloads>".
    std::string description() const;

    int format() const { return format_; }
    int medium() const { return medium_; }
    const std::optional<std::string>& text() const { return text_; }
    const std::optional<std::string>& action() const { return action_; }
    const std::optional<std::string>& actionImageName() const { return actionImageName_; }
    const std::optional<std::string>& jsonpUrl() const { return jsonpUrl_; }
    const std::optional<std::string>& suggestionUrl() const { return suggestionUrl_; }
    const std::optional<std::string>& searchPlaceholder() const { return searchPlaceholder_; }
    const std::optional<std::string>& searchHelpURL() const { return searchHelpURL_; }
    const std::optional<std::string>& accountingPixelUrl() const { return accountingPixelUrl_; }
    const std::optional<std::string>& trackingPixelUrl() const { return trackingPixelUrl_; }
    const std::optional<std::string>& userString() const { return userString_; }
    const platform::Image& userImage() const { return userImage_; }
    const platform::Image& actionImage() const { return actionImage_; }
    const std::shared_ptr<TapvertFlexAd>& flexAd() const { return flexAd_; }
    size_t activeDownloadCount() const { return activeDownloads_.size(); }

    // The flex ad's results.
    void flexAdDidLoad(TapvertFlexAd& flexAd) override;
    void flexAd(TapvertFlexAd& flexAd, const platform::Error& error) override;

    // Download results (the downloads' callbacks).
    void downloadDidSucceed(const std::shared_ptr<TapvertURLDownload>& download);
    void downloadDidFail(const std::shared_ptr<TapvertURLDownload>& download);

    // What the ad does, for tools and tests that want to watch it: every state it enters, the
    // body of each click it sends (none for a GET) and each click answer it reads.
    struct Tracing {
        std::function<void(int state)> stateChanged;
        std::function<void(const std::optional<std::string>& body)> clickSent;
        std::function<void(const json::JSONDictionary& response)> clickAnswered;
    };
    void setTracing(Tracing tracing) { tracing_ = std::move(tracing); }

    // ---- tests ----
    // Handles `response` as if the ad server had sent it (the ad must be new); images and
    // icons are then fetched from the static-content server as usual.
    void receiveResponseForTesting(const json::JSONValue& response);
    // Handles `body` as the server's answer to a click of this loaded ad: read and reported to
    // the adDelegate on a later pass of the run loop, as a real answer is.
    void receiveClickAnswerForTesting(const std::string& body);
    // An ad already loaded from `response`, with the given pictures and no network at all.
    static std::shared_ptr<TapvertAd> loadedAdForTesting(const json::JSONDictionary& response,
                                                         platform::Image userImage,
                                                         platform::Image actionImage,
                                                         std::weak_ptr<TapvertDelegate> delegate = {});

private:
    explicit TapvertAd(int format);

    void loadBrowserIcons();
    void browserIconsDidFinishLoading();
    void requestAdFromServer();
    // `totalTimeout` > 0 bounds the whole download (see kAnswerTimeoutInterval).
    void addDownload(const std::string& url, const std::optional<std::string>& identifier,
                     const std::optional<std::string>& body, double totalTimeout = 0);
    void loadAdWithData(const std::string& body);
    void didFinishParsingAdData(const json::JSONValue& response);
    // Reads the response's keys into the fields and gives the image URL, if the ad names one.
    void readResponseKeys(const json::JSONDictionary& response, std::optional<std::string>& imageURL);
    void requestDidSucceed();
    void requestDidFail();
    void performClickWithData(const std::string& body);
    void clickDidSucceedWithResponse(const json::JSONDictionary& response);
    void clickDidFail();
    void reportClickResult(std::function<void(TapvertAdDelegate&, const std::shared_ptr<TapvertAd>&)> report);
    void startPixelDownload(const std::string& url, const std::string& identifier);
    void pixelDownloadDidFinish(const std::shared_ptr<TapvertURLDownload>& download);
    void cancelActiveDownloads();
    void setState(int state);

    std::weak_ptr<TapvertDelegate> delegate_;
    std::weak_ptr<TapvertAdDelegate> adDelegate_;
    int state_ = kStateNew;
    std::set<std::shared_ptr<TapvertURLDownload>> activeDownloads_;
    int format_;
    int medium_ = kMediumText;
    std::optional<std::string> text_;
    std::optional<std::string> action_;
    std::optional<std::string> actionImageName_;
    std::optional<std::string> jsonpUrl_;
    std::optional<std::string> suggestionUrl_;
    std::optional<std::string> searchPlaceholder_;
    std::optional<std::string> searchHelpURL_;
    bool accountingPixelLoaded_ = false;
    std::optional<std::string> accountingPixelUrl_;
    std::optional<std::string> trackingPixelUrl_;
    std::optional<std::string> userString_;
    platform::Image userImage_;
    platform::Image actionImage_;
    std::shared_ptr<TapvertFlexAd> flexAd_;
    // Pixel downloads in flight; each one's callbacks hold the ad until it ends.
    std::set<std::shared_ptr<TapvertURLDownload>> pixelDownloads_;
    Tracing tracing_;
};

} // namespace tapvert

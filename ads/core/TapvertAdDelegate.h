#pragma once
// TapvertAdDelegate: how an ad reports to its owner (the controller). Load and click results
// arrive here; the owner also tells the ad the size of the banner area. The ad holds its owner
// weakly and keeps itself alive until each callback has returned, so the owner may drop the
// ad inside the callback. Main thread only.

#include "json/JSONValue.h"
#include "platform/graphics/Geometry.h"

#include <memory>
#include <string>

namespace tapvert {

class TapvertAd;

class TapvertAdDelegate {
public:
    virtual ~TapvertAdDelegate() = default;

    // The ad is ready to show (state 6).
    virtual void adDidLoad(const std::shared_ptr<TapvertAd>& ad) = 0;
    // The ad failed to load (state 7).
    virtual void adDidFailToLoad(const std::shared_ptr<TapvertAd>& ad) = 0;
    // The click request answered; `response` is the parsed answer ("redirect_url",
    // "acquisition_url", "contact").
    virtual void clickDidSucceed(const std::shared_ptr<TapvertAd>& ad, const json::JSONDictionary& response) = 0;
    // The click request failed or answered with nothing usable.
    virtual void clickDidFail(const std::shared_ptr<TapvertAd>& ad) = 0;
    // The banner area's size; a markup ad is built at it.
    virtual platform::Size adSize() = 0;
    // The search banner asks for the search screen with these.
    virtual void displaySearchWithAd(const std::shared_ptr<TapvertAd>& ad, const std::string& placeholderText,
                                     const std::string& webpageURL) {}
};

} // namespace tapvert

#pragma once
// TapvertDelegate: what a host application tells the ad library. It is the library's whole
// configuration: the publisher id (the one required answer), colours, test settings,
// demographics, how web clicks open, and two notifications about the banner's first ad.
//
// Every optional method has a default that stands for "not implemented". Object answers are
// std::optional: std::nullopt means "not implemented, or answered nil", and the library then
// uses its own default. Where the two must be told apart the signature says so (location(),
// presentWebView()).
//
// The library never owns the delegate (it holds a weak_ptr); a delegate that is gone counts
// as one that implements nothing. Called on the main thread only.

#include "platform/foundation/Date.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/Color.h"
#include "platform/location/Location.h"

#include <optional>
#include <string>

namespace tapvert {

class TapvertView;

class TapvertDelegate {
public:
    virtual ~TapvertDelegate() = default;

    // Request parameter "s". Required. An empty answer (nil) still sends the request, with an
    // empty query.
    virtual std::optional<std::string> publisherId() = 0;

    // Sent once, for the banner's first ad only.
    virtual void didReceiveAd(TapvertView& view) {}
    virtual void didFailToReceiveAd(TapvertView& view) {}

    // The ad's background colour (default RGBA 0.443, 0.514, 0.631, 1), the search screen's tint.
    virtual std::optional<platform::Color> adBackgroundColor() { return std::nullopt; }
    // The ad's text colour (default white).
    virtual std::optional<platform::Color> primaryTextColor() { return std::nullopt; }
    virtual std::optional<platform::Color> secondaryTextColor() { return std::nullopt; }
    // A grey click spinner instead of the white one.
    virtual bool useGraySpinner() { return false; }

    // Whether any position is sent with ad requests.
    virtual bool mayAskForLocation() { return false; }
    // The position to send. The outer optional says whether the delegate provides positions
    // at all (std::nullopt: the library's own location manager is used); the inner one is the
    // answer, which may be nil (no position is sent).
    using LocationAnswer = std::optional<std::optional<platform::Location>>;
    virtual LocationAnswer location() { return std::nullopt; }

    // Test ads ("m" = "test") and the action the test ad should have ("test_action").
    virtual bool useTestAd() { return false; }
    virtual std::optional<std::string> testAdAction() { return std::nullopt; }

    // Demographics; each is left out of the request when nil.
    virtual std::optional<std::string> postalCode() { return std::nullopt; }
    virtual std::optional<std::string> areaCode() { return std::nullopt; }
    virtual std::optional<platform::Date> dateOfBirth() { return std::nullopt; }
    virtual std::optional<std::string> gender() { return std::nullopt; }
    virtual std::optional<std::string> keywords() { return std::nullopt; }
    virtual std::optional<std::string> searchString() { return std::nullopt; }

    // Web clicks open in the embedded browser (and its icons are fetched before the first
    // request) unless this answers false.
    virtual bool useEmbeddedWebView() { return true; }
    // Opens a web click itself when useEmbeddedWebView() answers false. Answer true when
    // handled; the default (false) means "not implemented", and the system's URL handler
    // opens the URL instead.
    virtual bool presentWebView(const platform::URL& url) { return false; }
    // The embedded browser's bar style and tint; the browser's own when nil.
    virtual std::optional<int> embeddedWebViewBarStyle() { return std::nullopt; }
    virtual std::optional<platform::Color> embeddedWebViewTintColor() { return std::nullopt; }

    // Declared for hosts; the library sends none of them.
    virtual void willPresentModalCanvas() {}
    virtual void willPresentWebView() {}
    virtual void didDismissModalCanvas() {}
    virtual void didDismissWebView() {}

    // The ad request endpoint to use instead of the ad server's default one.
    virtual std::optional<std::string> adserverEndpoint() { return std::nullopt; }
};

} // namespace tapvert

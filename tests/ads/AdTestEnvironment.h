#pragma once
// What the ad library's tests share: a local ad server on loopback with a few extra canned
// ads, the ad library's caches in a fresh documents directory per test, the manual clock, a
// known device and language, and recording stand-ins for the publisher's delegate and the
// ad's owner.

#include "ads/core/TapvertAd.h"
#include "ads/core/TapvertAdDelegate.h"
#include "ads/core/TapvertDelegate.h"
#include "platform/foundation/RunLoop.h"
#include "tests/support/DevServerProcess.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace adtest {

// A publisher delegate whose answers the test sets.
class TestPublisher : public tapvert::TapvertDelegate {
public:
    std::optional<std::string> publisherIdAnswer = "a1f0c3e9d27b58a";
    bool testAd = true;
    std::optional<std::string> testAction;
    std::optional<std::string> endpoint;
    bool embeddedWebView = true;
    bool handlesWebViews = false;
    std::optional<std::string> postal, area, sex, words, search;
    std::optional<platform::Date> birth;
    bool allowLocation = false;
    LocationAnswer locationAnswer;
    std::optional<platform::Color> background;

    int receivedAds = 0;
    int failedAds = 0;
    std::vector<std::string> presentedWebViews;

    std::optional<std::string> publisherId() override { return publisherIdAnswer; }
    void didReceiveAd(tapvert::TapvertView&) override { ++receivedAds; }
    void didFailToReceiveAd(tapvert::TapvertView&) override { ++failedAds; }
    std::optional<platform::Color> adBackgroundColor() override { return background; }
    bool useTestAd() override { return testAd; }
    std::optional<std::string> testAdAction() override { return testAction; }
    std::optional<std::string> adserverEndpoint() override { return endpoint; }
    bool useEmbeddedWebView() override { return embeddedWebView; }
    bool presentWebView(const platform::URL& url) override {
        if (!handlesWebViews) return false;
        presentedWebViews.push_back(url.absoluteString());
        return true;
    }
    std::optional<std::string> postalCode() override { return postal; }
    std::optional<std::string> areaCode() override { return area; }
    std::optional<std::string> gender() override { return sex; }
    std::optional<std::string> keywords() override { return words; }
    std::optional<std::string> searchString() override { return search; }
    std::optional<platform::Date> dateOfBirth() override { return birth; }
    bool mayAskForLocation() override { return allowLocation; }
    LocationAnswer location() override { return locationAnswer; }
};

// An ad owner that records what its ads report.
class RecordingOwner : public tapvert::TapvertAdDelegate {
public:
    int loaded = 0;
    int failed = 0;
    int clicksSucceeded = 0;
    int clicksFailed = 0;
    std::optional<json::JSONDictionary> clickResponse;
    // Set to drop the ad inside its own callback, as an owner may.
    std::shared_ptr<tapvert::TapvertAd>* dropInCallback = nullptr;

    void adDidLoad(const std::shared_ptr<tapvert::TapvertAd>&) override { ++loaded; drop(); }
    void adDidFailToLoad(const std::shared_ptr<tapvert::TapvertAd>&) override { ++failed; drop(); }
    void clickDidSucceed(const std::shared_ptr<tapvert::TapvertAd>&, const json::JSONDictionary& response) override {
        ++clicksSucceeded;
        clickResponse = response;
    }
    void clickDidFail(const std::shared_ptr<tapvert::TapvertAd>&) override { ++clicksFailed; }
    platform::Size adSize() override { return {320, 48}; }
    int results() const { return loaded + failed; }

private:
    void drop() {
        if (dropInCallback) dropInCallback->reset();
    }
};

class AdTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    static platform::RunLoop& loop() { return platform::RunLoop::main(); }
    static testsupport::DevServerProcess& server() { return *server_; }
    // Every request the server saw, control paths excluded, with the given path.
    static std::vector<testsupport::LoggedRequest> requestsTo(const std::string& path);

    // A new ad of `publisher` owned by `owner`, requested; returns once it has loaded or
    // failed (or after ten real seconds).
    std::shared_ptr<tapvert::TapvertAd> loadAd(const std::shared_ptr<TestPublisher>& publisher,
                                               const std::shared_ptr<RecordingOwner>& owner);
    // Runs the loop until `done` or ten real seconds; time on the manual clock stands still.
    static bool waitFor(const std::function<bool()>& done) { return loop().runUntil(done, 10.0); }
    // Lets in-flight work settle and moves the clock a little, so that late requests would show.
    static void settle() { loop().advance(0.5); }

    static constexpr const char* kDeviceIdentifier = "0123456789abcdef0123456789abcdef01234567";
    std::string documents_;

private:
    static inline testsupport::DevServerProcess* server_ = nullptr;
    static inline std::string contentDir_;
};

} // namespace adtest

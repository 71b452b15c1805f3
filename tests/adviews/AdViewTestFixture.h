/*
 * Gives every banner view test the same starting state and the helpers to inspect it. SetUp
 * switches the run loop to its manual clock and records `start`. It then points the documents
 * directory at a fresh temporary directory and fixes the locale and device identity. Last, it
 * resets the ad library's cached state and the application. TearDown restores the default ad
 * servers, removes the overrides and deletes the directory. Ads come from textAd, which hands over
 * the fixture's `publisher`, so tests set colours on that one object; time moves only through
 * loop() or at(), and drawn pixels are checked with colorNear.
 */
#pragma once
// What the banner views' tests share: the manual clock, a fresh Application, the ad
// library's caches in a temporary documents directory, English as the user's language, a
// publisher delegate whose answers the test sets, and ads built loaded from a response
// dictionary with pictures of known colours (no network unless a test starts the local ad
// server).

#include "ads/core/TapvertAd.h"
#include "ads/core/TapvertAdServers.h"
#include "ads/core/TapvertDelegate.h"
#include "ads/core/TapvertImageCache.h"
#include "ads/core/TapvertLocalizer.h"
#include "ads/core/TapvertURLDownload.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserLocale.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/core/Window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace adviewtest {

// Every answer comes from a public field or a fixed value, so a test sets the fields before
// building its ad or view; the colour answers stay empty optionals until set.
class TestPublisher : public tapvert::TapvertDelegate {
public:
    bool graySpinner = false;
    std::optional<platform::Color> background;
    std::optional<platform::Color> text;
    std::optional<std::string> publisherId() override { return "a1f0c3e9d27b58a"; }
    bool useGraySpinner() override { return graySpinner; }
    std::optional<platform::Color> adBackgroundColor() override { return background; }
    std::optional<platform::Color> primaryTextColor() override { return text; }
};

// A picture of one colour.
inline platform::Image solidImage(platform::Size size, const platform::Color& color) {
    // Scale 1.0 gives one pixel per point, so a test can read the colour back at any whole point
    // inside `size`.
    platform::GraphicsContext context(size, 1.0);
    context.setFillColor(color);
    context.fillRect(platform::Rect({0, 0}, size));
    return context.makeImage();
}

// All four channels must lie within `tolerance` of the expected ones. On a miss, the message
// carries both colours, so an EXPECT_TRUE failure shows what was drawn.
inline ::testing::AssertionResult colorNear(const platform::Color& actual, const platform::Color& expected,
                                            double tolerance = 0.02) {
    if (std::fabs(actual.red - expected.red) <= tolerance && std::fabs(actual.green - expected.green) <= tolerance &&
        std::fabs(actual.blue - expected.blue) <= tolerance && std::fabs(actual.alpha - expected.alpha) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got " << actual.description() << ", expected " << expected.description();
}

class AdViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The manual clock is installed first, so `start` and every later reading come from it and
        // nothing moves until a test advances it.
        loop().useManualClock();
        start = loop().now();
        // mkdtemp replaces the six X's in place, so the pattern must be a writable array. A null
        // return fails the assertion, which ends SetUp and skips the test body.
        char pattern[] = "/tmp/adviews-documents-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        documents_ = pattern;
        platform::FileSystem::setDocumentsDirectoryOverride(documents_);
        platform::UserLocale::setOverride(platform::UserLocale{{"en"}, "en_US"});
        platform::Device::setOverride(
            platform::DeviceIdentity{"Test PC", "Debian GNU/Linux", "12", "x86_64", std::string(40, 'a')});
        // These resets come after the overrides above are in place, so the user agent, image cache
        // and localizer begin each test fresh.
        tapvert::TapvertURLDownload::resetUserAgentForTesting();
        tapvert::TapvertImageCache::resetForTesting();
        tapvert::TapvertLocalizer::resetForTesting();
        app().resetForTesting();
        app().setLaunchesURLs(false);
    }
    void TearDown() override {
        // Half a second of the manual clock runs before the application is reset and the overrides
        // are removed.
        loop().advance(0.5);
        app().resetForTesting();
        tapvert::TapvertAdServers::useDefaults();
        platform::FileSystem::setDocumentsDirectoryOverride(std::nullopt);
        platform::UserLocale::setOverride(std::nullopt);
        platform::Device::setOverride(std::nullopt);
        // The error_code overload of remove_all reports failure instead of throwing, so a
        // directory that cannot be removed does not fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(documents_, ignored);
    }

    static platform::RunLoop& loop() { return platform::RunLoop::main(); }
    static platform::Application& app() { return platform::Application::shared(); }
    // Moves the clock to `seconds` after the test's start.
    void at(double seconds) { loop().advance(start + seconds - loop().now()); }

    // A loaded text ad ("url" action) with a 38 x 38 icon and a 20 x 20 action icon.
    std::shared_ptr<tapvert::TapvertAd> textAd(const std::string& text = "Pizza sounds, fresh every day",
                                               const std::string& clickURL = "http://127.0.0.1:9/click") {
        // The two pictures are handed over directly, so the ad is loaded without any download. It
        // receives the fixture's publisher, whose fields decide its colours.
        json::JSONDictionary response{{"text", json::JSONValue::fromUTF8(text)},
                                      {"6", json::JSONValue::fromUTF8("url")},
                                      {"204", json::JSONValue::fromUTF8("/static/iphone/img/ad_icon.png")},
                                      {"jsonp_url", json::JSONValue::fromUTF8(clickURL)}};
        return tapvert::TapvertAd::loadedAdForTesting(response, solidImage({38, 38}, kIconColor),
                                                      solidImage({20, 20}, kActionColor), publisher);
    }

    // The window is kept in window_ so it outlives the caller's pointer until the next call
    // replaces it or the fixture ends.
    std::shared_ptr<platform::Window> showWindow() {
        window_ = std::make_shared<platform::Window>(platform::Rect(0, 0, 320, 480));
        window_->makeKeyAndVisible();
        return window_;
    }

    // The two colours differ clearly in red and green, so a single sampled pixel tells which
    // picture was drawn there.
    static inline const platform::Color kIconColor = platform::Color::rgba(1, 0.5, 0);
    static inline const platform::Color kActionColor = platform::Color::rgba(0, 0.6, 0);

    // Read from the manual clock in SetUp; at() measures from it.
    double start = 0;
    std::shared_ptr<TestPublisher> publisher = std::make_shared<TestPublisher>();

private:
    std::string documents_;
    std::shared_ptr<platform::Window> window_;
};

} // namespace adviewtest

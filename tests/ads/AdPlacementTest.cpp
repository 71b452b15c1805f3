// The soundboard's side of the banner, in-process on the manual clock against the local ad
// server: placement on the first ad, the 60-second refresh, and a failed first ad.

#include "tests/ads/AdTestEnvironment.h"

#include "ads/core/TapvertController.h"
#include "ads/core/TapvertURLDownload.h"
#include "ads/core/TapvertViewInternal.h"
#include "app/ZOKAAppDelegate.h"
#include "platform/foundation/Log.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/core/Bundle.h"

using namespace adtest;
using tollywump::ZOKAAppDelegate;

namespace {

// Launches the whole soundboard app in-process against the local ad server. After each test it
// shuts the app down and resets the server's armed faults.
class AdPlacementTest : public AdTest {
protected:
    void SetUp() override {
        AdTest::SetUp();
        // The launched delegate loads its resources from the source tree's resources directory.
        platform::Bundle::main().setResourceDirectory(TOLLYWUMP_SOURCE_DIR "/resources");
    }
    void TearDown() override {
        // The app is terminated and the shared Application reset first. Only then is the loop
        // pumped for the /__reset request and settled by AdTest::TearDown.
        platform::Application::shared().terminate();
        platform::Application::shared().resetForTesting();
        control("/__reset");
        AdTest::TearDown();
    }

    std::shared_ptr<ZOKAAppDelegate> launch() {
        // The ad server comes in through AppOptions, and the returned pointer lets a test inspect
        // tapvertAd(), autoslider() and window().
        tollywump::AppOptions options;
        options.adServer = server().baseURL();
        auto delegate = std::make_shared<ZOKAAppDelegate>(options);
        platform::Application::shared().launch(delegate);
        return delegate;
    }
    // Waits for the ad being loaded (the first one, or a fresh one) to be settled.
    void waitForAd(const std::shared_ptr<ZOKAAppDelegate>& app) {
        // The wait ends at once when the app has no banner, as after a failed first ad. Otherwise
        // it waits until the displayed ad is absent or ready and no load is in flight. The cast
        // assumes the banner is a TapvertViewInternal, and waitFor's ten-second limit goes
        // unchecked.
        waitFor([&] {
            if (!app->tapvertAd()) return true;
            auto controller = std::static_pointer_cast<tapvert::TapvertViewInternal>(app->tapvertAd())->controller();
            auto first = controller->currentlyDisplayedAd();
            bool firstSettled = !first || first->state() == tapvert::TapvertAd::kStateReady;
            return firstSettled && !controller->loadingAd();
        });
    }
    // A request to one of the server's control paths, answered before this returns.
    void control(const std::string& pathAndQuery) {
        auto download = tapvert::TapvertURLDownload::create();
        bool done = false;
        // The token only serves as the download's delegate. The download holds it weakly, and it
        // lives until control returns.
        auto token = std::make_shared<int>();
        download->setDelegate(std::weak_ptr<void>(token));
        // Success and failure both end the wait, so a control path answered with an error still
        // lets the test go on.
        download->setSuccessSelector([&](auto&) { done = true; });
        download->setFailureSelector([&](auto&) { done = true; });
        download->loadContentsOfURLAtString(server().baseURL() + pathAndQuery);
        waitFor([&] { return done; });
    }
    // Counts /ad_source.php requests since AdTest::SetUp cleared the server's log.
    static size_t adRequests() { return requestsTo("/ad_source.php").size(); }
};

} // namespace

TEST_F(AdPlacementTest, FirstAdPlacesTheBannerAndStartsTheRefresh) {
    platform::LogCapture log;
    auto app = launch();
    // These checks run before the loop has been pumped: the banner exists but has no superview,
    // and there is no refresh timer yet.
    ASSERT_TRUE(app->tapvertAd());
    EXPECT_EQ(app->tapvertAd()->superview(), nullptr) << "not shown before its first ad";
    EXPECT_EQ(app->autoslider(), nullptr);

    waitForAd(app);
    auto banner = app->tapvertAd();
    ASSERT_TRUE(banner);
    EXPECT_EQ(log.count("Tapvert: Did receive ad"), 1u);
    EXPECT_EQ(banner->superview(), app->window());
    // The banner's frame in window coordinates runs from y 432 to 480 (432 + 48) across the full
    // 320-point width.
    EXPECT_EQ(banner->convertRect(banner->bounds(), nullptr), platform::Rect(0, 432, 320, 48));
    EXPECT_EQ(app->window()->subviews().back(), banner) << "in front of the soundboard";
    ASSERT_TRUE(app->autoslider());
    EXPECT_TRUE(app->autoslider()->repeats());
    EXPECT_EQ(app->autoslider()->interval(), 60.0);

    // The publisher's settings went out with the request.
    auto request = requestsTo("/ad_source.php").at(0);
    // The s value is checked exactly, and the request must carry no m or d[coord] parameter.
    EXPECT_EQ(request.query.at("s"), "a1f0c3e9d27b58a");
    EXPECT_EQ(request.query.count("m"), 0u);
    EXPECT_EQ(request.query.count("d[coord]"), 0u);
    auto controller = std::static_pointer_cast<tapvert::TapvertViewInternal>(banner)->controller();
    EXPECT_EQ(controller->currentlyDisplayedAd()->backgroundColor(), platform::Color::black());
    EXPECT_EQ(controller->currentlyDisplayedAd()->textColor(), platform::Color::white());

    // Every 60 seconds from the first ad on, whatever the later ads do.
    auto timer = app->autoslider();
    // waitForAd does not move the manual clock, so the clock still stands where the timer was
    // made. Each minute, 59.9 s on the clock is not yet due, and 0.1 s more reaches the fire date.
    // Minute 1 goes from 1 request to 2 with the next fire at firstFire + 60; minute 3 goes from 3
    // to 4 at firstFire + 180. Each time it must be the same timer object.
    const double firstFire = timer->fireDate();
    for (int minute = 1; minute <= 3; ++minute) {
        loop().advance(59.9);
        EXPECT_EQ(adRequests(), size_t(minute)) << "minute " << minute;
        loop().advance(0.1);
        waitForAd(app);
        EXPECT_EQ(adRequests(), size_t(minute + 1)) << "minute " << minute;
        EXPECT_EQ(app->autoslider(), timer);
        EXPECT_DOUBLE_EQ(timer->fireDate(), firstFire + 60.0 * minute);
    }
    // Three refreshes must add no second "Did receive ad" line and must leave the banner's frame
    // as it was.
    EXPECT_EQ(log.count("Tapvert: Did receive ad"), 1u);
    EXPECT_EQ(banner->convertRect(banner->bounds(), nullptr), platform::Rect(0, 432, 320, 48));
}

TEST_F(AdPlacementTest, FailedFirstAdDropsTheBannerForGood) {
    // The server is armed to answer /ad_source.php with status 500 before launch, so the very
    // first ad request fails.
    control("/__arm?path=/ad_source.php&times=-1&status=500");
    platform::LogCapture log;
    auto app = launch();
    // The wait ends when the failed banner is dropped and tapvertAd() becomes null.
    waitForAd(app);
    EXPECT_EQ(log.count("Tapvert: Did fail to receive ad"), 1u);
    EXPECT_EQ(log.count("Tapvert: Did receive ad"), 0u);
    EXPECT_EQ(app->tapvertAd(), nullptr);
    EXPECT_EQ(app->autoslider(), nullptr);
    for (const auto& view : app->window()->subviews())
        EXPECT_EQ(std::dynamic_pointer_cast<tapvert::TapvertView>(view), nullptr);

    // 300 s covers five refresh intervals, and settle adds half a second more; still only the
    // launch's single request may appear.
    loop().advance(300);
    settle();
    EXPECT_EQ(adRequests(), 1u) << "no second request";
}

TEST_F(AdPlacementTest, KeysPressTheCharacterAndTabReturnClicksTheBanner) {
    platform::LogCapture log;
    auto app = launch();
    waitForAd(app);
    ASSERT_TRUE(app->tapvertAd() && app->tapvertAd()->superview());
    auto& application = platform::Application::shared();
    // The /click checks below then see only requests caused by these key presses.
    server().clearRequestLog();

    // Space presses the character, as a tap does, and not again while the weird picture shows.
    EXPECT_TRUE(application.handleKeyPress(platform::KeyName::Space));
    // Return straight after Space is still handled (true) but adds no press while the picture
    // shows. After 1.5 s on the clock, Return presses the character again.
    EXPECT_TRUE(application.handleKeyPress(platform::KeyName::Return));
    EXPECT_EQ(log.count("Button pressed..."), 1u);
    loop().advance(1.5);
    EXPECT_TRUE(application.handleKeyPress(platform::KeyName::Return));
    EXPECT_EQ(log.count("Button pressed..."), 2u);

    // Tab moves to the banner; Return there clicks the ad.
    ASSERT_TRUE(application.handleKeyPress(platform::KeyName::Tab));
    EXPECT_EQ(application.keyWindow()->focusedView(), app->tapvertAd());
    EXPECT_TRUE(application.handleKeyPress(platform::KeyName::Return));
    // The click request goes out asynchronously, so the loop runs until the server logs it. The
    // press count staying at 2 shows Return on the focused banner does not press the character.
    waitFor([&] { return !requestsTo("/click").empty(); });
    EXPECT_EQ(requestsTo("/click").size(), 1u);
    EXPECT_EQ(log.count("Button pressed..."), 2u);
}

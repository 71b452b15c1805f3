// The ad library against servers that never finish an answer: one silent, one that trickles
// a byte a second, one that sends headers for ever. On the manual clock, a second at a time:
// the ad request and the click's answer each end in one failure within the 60-second HTTP
// time-out, whatever the server does, and the banner keeps the ad it shows.

#include "tests/ads/AdTestEnvironment.h"

#include "ads/core/TapvertController.h"
#include "ads/core/TapvertView.h"
#include "ads/core/TapvertViewInternal.h"
#include "ads/views/TapvertSingleAdView.h"
#include "app/ZOKAAppDelegate.h"
#include "platform/foundation/Log.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/core/Bundle.h"
#include "tests/support/HostileServer.h"

using namespace adtest;
using namespace tapvert;
using testsupport::HostileServer;

namespace {

constexpr HostileServer::Kind kEveryKind[] = {HostileServer::Kind::Silent, HostileServer::Kind::Trickle,
                                               HostileServer::Kind::EndlessHeaders};

class HostileServersTest : public AdTest {
protected:
    void SetUp() override {
        AdTest::SetUp();
        settleLimit_ = loop().settleLimit();
    }
    void TearDown() override {
        loop().setSettleLimit(settleLimit_);
        AdTest::TearDown();
    }
    // A hostile exchange never settles: the loop waits only a moment for it at each step.
    void expectHostility() { loop().setSettleLimit(0.02); }
    void expectCalm() { loop().setSettleLimit(settleLimit_); }

    // Moves the clock a second at a time until `ended` or `seconds` have passed; answers when
    // it ended, in seconds from now, or a negative value.
    static double secondsUntil(const std::function<bool()>& ended, int seconds) {
        const double start = loop().now();
        for (int second = 0; second < seconds && !ended(); ++second) loop().advance(1);
        return ended() ? loop().now() - start : -1;
    }
    static std::shared_ptr<TapvertController> controllerOf(const std::shared_ptr<TapvertView>& banner) {
        return std::static_pointer_cast<TapvertViewInternal>(banner)->controller();
    }
    static std::shared_ptr<platform::View> currentAdView(const std::shared_ptr<TapvertView>& banner) {
        for (const auto& subview : banner->subviews())
            if (subview->tag() == TapvertController::kCurrentAdViewTag) return subview;
        return nullptr;
    }
    // Counts the times `ad` enters the failed state.
    static std::shared_ptr<int> countFailures(const std::shared_ptr<TapvertAd>& ad) {
        auto failures = std::make_shared<int>(0);
        TapvertAd::Tracing tracing;
        tracing.stateChanged = [failures](int state) { *failures += state == TapvertAd::kStateFailed; };
        ad->setTracing(std::move(tracing));
        return failures;
    }

private:
    double settleLimit_ = 0;
};

// The soundboard's delegate with its ad requests sent to another server.
class AppWithAdEndpoint : public tollywump::ZOKAAppDelegate {
public:
    AppWithAdEndpoint(tollywump::AppOptions options, std::string endpoint)
        : ZOKAAppDelegate(std::move(options)), endpoint_(std::move(endpoint)) {}
    std::optional<std::string> adserverEndpoint() override { return endpoint_; }

private:
    std::string endpoint_;
};

} // namespace

TEST_F(HostileServersTest, FreshAdFailsOnceWithinTheTimeOutAndTheBannerKeepsItsAd) {
    for (auto kind : kEveryKind) {
        SCOPED_TRACE(HostileServer::name(kind));
        expectCalm();
        auto publisher = std::make_shared<TestPublisher>();
        publisher->testAction = "text";
        auto banner = TapvertView::requestAdWithDelegate(publisher);
        ASSERT_TRUE(waitFor([&] { return publisher->receivedAds == 1; }));
        auto controller = controllerOf(banner);
        auto shownAd = controller->currentlyDisplayedAd();
        auto shownView = currentAdView(banner);

        HostileServer server(kind);
        ASSERT_TRUE(server.isRunning());
        publisher->endpoint = server.baseURL() + "/ad_source.php";
        expectHostility();
        loop().advance(TapvertController::kFreshAdInterval);
        banner->requestFreshAd();
        auto loading = controller->loadingAd();
        ASSERT_TRUE(loading);
        auto failures = countFailures(loading);

        double ended = secondsUntil([&] { return !controller->loadingAd(); }, 90);
        EXPECT_GT(ended, 0) << "the request ended";
        EXPECT_LE(ended, TapvertAd::kAnswerTimeoutInterval);
        EXPECT_EQ(*failures, 1);
        EXPECT_EQ(loading->state(), TapvertAd::kStateFailed);
        EXPECT_EQ(server.connectionsAccepted(), 1);
        EXPECT_EQ(server.connectionsClosedByClient(), 1) << "the library hung up";
        EXPECT_EQ(controller->currentlyDisplayedAd(), shownAd);
        EXPECT_EQ(currentAdView(banner), shownView) << "the banner still shows its ad";
        EXPECT_EQ(publisher->failedAds, 0) << "a fresh ad's failure is not the publisher's business";

        // The next refresh, from a server that answers, brings a new ad.
        expectCalm();
        publisher->endpoint.reset();
        loop().advance(TapvertController::kFreshAdInterval);
        banner->requestFreshAd();
        ASSERT_TRUE(waitFor([&] { return !controller->loadingAd(); }));
        EXPECT_NE(controller->currentlyDisplayedAd(), shownAd);
        EXPECT_EQ(controller->currentlyDisplayedAd()->state(), TapvertAd::kStateReady);
        loop().advance(1); // the flip
    }
}

TEST_F(HostileServersTest, FirstAdFailsOnceWithinTheTimeOutAndTheAppDropsTheBanner) {
    platform::Bundle::main().setResourceDirectory(TOLLYWUMP_SOURCE_DIR "/resources");
    for (auto kind : kEveryKind) {
        SCOPED_TRACE(HostileServer::name(kind));
        HostileServer hostile(kind);
        platform::LogCapture log;
        tollywump::AppOptions options;
        options.adServer = server().baseURL();
        auto app = std::make_shared<AppWithAdEndpoint>(options, hostile.baseURL() + "/ad_source.php");
        expectHostility();
        platform::Application::shared().launch(app);
        ASSERT_TRUE(app->tapvertAd());

        double ended = secondsUntil([&] { return !app->tapvertAd(); }, 90);
        EXPECT_GT(ended, 0);
        EXPECT_LE(ended, TapvertAd::kAnswerTimeoutInterval + 1);
        EXPECT_EQ(log.count("Tapvert: Did fail to receive ad"), 1u);
        EXPECT_EQ(log.count("Tapvert: Did receive ad"), 0u);
        EXPECT_EQ(app->autoslider(), nullptr);
        platform::Application::shared().terminate();
        platform::Application::shared().resetForTesting();
        expectCalm();
    }
}

TEST_F(HostileServersTest, ClickAnswerFailsOnceWithinTheTimeOut) {
    for (auto kind : kEveryKind) {
        SCOPED_TRACE(HostileServer::name(kind));
        HostileServer server(kind);
        auto owner = std::make_shared<RecordingOwner>();
        json::JSONDictionary response{{"6", json::JSONValue::fromUTF8("url")},
                                      {"jsonp_url", json::JSONValue::fromUTF8(server.baseURL() + "/click")},
                                      {"text", json::JSONValue::fromUTF8("Tap me")}};
        auto ad = TapvertAd::loadedAdForTesting(response, {}, {});
        ad->setAdDelegate(owner);
        expectHostility();
        ad->clickWithData(json::JSONDictionary{{"interactions", json::JSONValue::fromArray({})}});

        double ended = secondsUntil([&] { return owner->clicksFailed + owner->clicksSucceeded > 0; }, 90);
        EXPECT_GT(ended, 0);
        EXPECT_LE(ended, TapvertAd::kAnswerTimeoutInterval + 1); // reported on the loop's next pass
        loop().advance(5);
        EXPECT_EQ(owner->clicksFailed, 1);
        EXPECT_EQ(owner->clicksSucceeded, 0);
        EXPECT_EQ(ad->state(), TapvertAd::kStateReady);
        EXPECT_EQ(server.connectionsClosedByClient(), 1);
        expectCalm();
    }
}

// An ad's picture has no deadline: a large one on a slow line still arrives as long as bytes
// keep coming. One that stalls fails the ad within the time-out; one that trickles keeps the ad
// loading, and the banner's next refresh drops it.
TEST_F(HostileServersTest, PictureThatStallsFailsTheAdAndOneThatTricklesKeepsItLoading) {
    for (auto kind : kEveryKind) {
        SCOPED_TRACE(HostileServer::name(kind));
        HostileServer server(kind);
        auto owner = std::make_shared<RecordingOwner>();
        auto ad = TapvertAd::create(0);
        ad->setAdDelegate(owner);
        expectHostility();
        ad->receiveResponseForTesting(json::JSONValue::fromDictionary(json::JSONDictionary{
            {"6", json::JSONValue::fromUTF8("url")},
            {"jsonp_url", json::JSONValue::fromUTF8(server.baseURL() + "/click")},
            {"banner", json::JSONValue::fromUTF8(server.baseURL() + "/banner.png")}}));
        ASSERT_EQ(ad->state(), TapvertAd::kStateLoadingImages);

        double ended = secondsUntil([&] { return owner->results() > 0; }, 120);
        if (kind == HostileServer::Kind::Trickle) {
            EXPECT_LT(ended, 0) << "still loading, bytes still coming";
            EXPECT_EQ(ad->state(), TapvertAd::kStateLoadingImages);
            EXPECT_GE(server.bytesSent(), 100u);
        } else {
            EXPECT_GT(ended, 0);
            EXPECT_LE(ended, TapvertURLDownload::kDefaultTimeoutInterval);
            EXPECT_EQ(owner->failed, 1);
            EXPECT_EQ(ad->state(), TapvertAd::kStateFailed);
        }
        ad.reset();
        loop().advance(1);
        EXPECT_EQ(server.connectionsClosedByClient(), 1) << "dropping the ad hangs up";
        expectCalm();
    }
}

// The banner and its controller against the local ad server, on the manual clock: the first
// ad, the fresh-ad throttle, the flip, image banners, failures, and where clicks lead.

#include "tests/ads/AdTestEnvironment.h"
#include "tests/support/ServerControl.h"

#include "ads/core/TapvertController.h"
#include "ads/core/TapvertView.h"
#include "ads/core/TapvertViewInternal.h"
#include "ads/views/TapvertOldSchoolSingleAdView.h"
#include "platform/foundation/Log.h"
#include "platform/ui/controls/ModalPanel.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/animation/TransitionAnimation.h"

#include <gmock/gmock.h>

using namespace adtest;
using namespace tapvert;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Fixture helpers shared by the tests below. Each helper drives the banner through the loop and
// waitFor that come from AdTest, so waiting and advancing move the manual clock, not real time.
class ControllerTest : public AdTest {
protected:
    // A banner for `publisher`; returns once its first ad has loaded or failed.
    std::shared_ptr<TapvertView> makeBanner(const std::shared_ptr<TestPublisher>& publisher) {
        // Starts the first ad request. The wait below counts both outcomes, so a first ad that
        // fails still lets the helper return instead of waiting forever.
        auto banner = TapvertView::requestAdWithDelegate(publisher);
        waitFor([&] { return publisher->receivedAds + publisher->failedAds > 0; });
        return banner;
    }
    static std::shared_ptr<TapvertController> controllerOf(const std::shared_ptr<TapvertView>& banner) {
        // The static cast assumes the view handed out by requestAdWithDelegate is a
        // TapvertViewInternal, because the controller is only reachable through that type.
        return std::static_pointer_cast<TapvertViewInternal>(banner)->controller();
    }
    // Returns the subview tagged 1, or null when there is none, as after a failed first ad. During
    // a flip the outgoing view carries tag 0 (the flip test expects this), so this returns the
    // incoming view.
    static std::shared_ptr<TapvertSingleAdView> currentAdView(const std::shared_ptr<TapvertView>& banner) {
        for (const auto& subview : banner->subviews())
            if (subview->tag() == 1) return std::dynamic_pointer_cast<TapvertSingleAdView>(subview);
        return nullptr;
    }
    // Counts every logged request to the ad source, the first ad's included. The throttle tests
    // compare these counts before and after each fresh-ad request.
    static size_t adRequests() { return requestsTo("/ad_source.php").size(); }
    // The next request to `path` gets `faults` (the server's query form, e.g. "delay=0.5").
    static bool armServer(const std::string& path, const std::string& faults) {
        // The arming is a control request to the test server. With times=1 only the next matching
        // request gets the faults, and the result says whether the server accepted the arming.
        return testsupport::requestServerControl(server().baseURL() + "/__arm?path=" + path + "&times=1&" + faults);
    }
    static json::JSONDictionary tapData() {
        // Two touch records for one tap. The click tests expect exactly these strings as the JSON
        // body posted to /click.
        json::JSONArray touches{json::JSONValue::fromUTF8("0,160,24,1.000000"), json::JSONValue::fromUTF8("1,160,24,1.100000")};
        return json::JSONDictionary{{"interactions", json::JSONValue::fromArray(touches)}};
    }
    // Asks for a fresh ad and waits for it when one was requested.
    void requestFreshAd(const std::shared_ptr<TapvertView>& banner) {
        // The request may be throttled or refused, and then no load starts. In that case loadingAd
        // is already null and the wait below returns at once.
        banner->requestFreshAd();
        auto controller = controllerOf(banner);
        // Waiting for loadingAd to clear covers both outcomes, an ad that arrived and flipped in,
        // and a load that failed.
        waitFor([&] { return !controller->loadingAd(); });
    }
    // Taps the current ad and waits until its click has been answered and dispatched and the
    // click feedback has run its course.
    void clickCurrentAd(const std::shared_ptr<TapvertView>& banner) {
        auto controller = controllerOf(banner);
        auto adView = currentAdView(banner);
        // An ASSERT failure here only returns from this helper; the calling test keeps running.
        ASSERT_TRUE(adView);
        json::JSONArray touches{json::JSONValue::fromUTF8("0,160,24,1.000000"), json::JSONValue::fromUTF8("1,160,24,1.100000")};
        controller->click(*adView, json::JSONDictionary{{"interactions", json::JSONValue::fromArray(touches)}});
        // The ad leaves the ready state while its click is in progress. Waiting for ready again
        // means the click answer has been received and handled.
        waitFor([&] { return controller->currentlyDisplayedAd()->state() == TapvertAd::kStateReady; });
        // A store-link cleaner exists only while a store redirect chain is being walked, so a null
        // cleaner means any store walk is over.
        waitFor([&] { return !controller->storeLinkCleaner(); });
        loop().advance(1.2); // the click feedback's shortest cycle is 1.1 s
    }
    // Presses the default button of every alert the click showed (Call, Add) and waits until
    // `opened` URLs have gone to the system.
    void confirmAlerts(size_t opened) {
        // Presses the default button on every modal panel currently shown. When the click showed
        // no alert, nothing is pressed.
        for (const auto& panel : platform::ModalPanel::shownPanels()) panel->clickButtonAtIndex(panel->defaultButtonIndex());
        // With opened at 0 this condition holds at once, which is how refused URLs and actions
        // without a destination pass through.
        waitFor([&] { return platform::Application::shared().openedURLs().size() >= opened; });
    }
};

} // namespace

TEST_F(ControllerTest, FirstAdGoesIntoTheBannerAndIsAnnouncedOnce) {
    auto publisher = std::make_shared<TestPublisher>();
    publisher->testAction = "text";
    auto banner = makeBanner(publisher);
    auto controller = controllerOf(banner);

    // Pins the exact version string that the view reports.
    EXPECT_EQ(TapvertView::version(), "20090605");
    EXPECT_EQ(banner->frame(), platform::Rect(0, 0, 320, 48));
    // Requires that none of the bits in the mask 18 are set on the banner.
    EXPECT_EQ(banner->autoresizingMask() & 18u, 0u);
    EXPECT_EQ(publisher->receivedAds, 1);
    EXPECT_EQ(publisher->failedAds, 0);

    ASSERT_EQ(banner->subviews().size(), 1u);
    // The first ad in the banner must be the classic single-ad view, placed at the full 320 by 48
    // banner frame.
    auto adView = std::dynamic_pointer_cast<TapvertOldSchoolSingleAdView>(banner->subviews()[0]);
    ASSERT_TRUE(adView);
    EXPECT_EQ(adView->tag(), 1);
    EXPECT_EQ(adView->frame(), platform::Rect(0, 0, 320, 48));
    // The view and the controller must share the same ad object, and the view must point back to
    // this controller.
    EXPECT_EQ(adView->ad(), controller->currentlyDisplayedAd());
    EXPECT_EQ(adView->controller(), controller);
    EXPECT_EQ(controller->adSize(), (platform::Size{320, 48}));
}

TEST_F(ControllerTest, FailedFirstAdIsReportedOnceAndLeavesTheBannerEmpty) {
    auto publisher = std::make_shared<TestPublisher>();
    publisher->testAction = "text:not_json";
    auto banner = makeBanner(publisher);
    // settle runs any pending work, so a second failure report or a late ad would show up in the
    // counts below.
    settle();
    EXPECT_EQ(publisher->failedAds, 1);
    EXPECT_EQ(publisher->receivedAds, 0);
    EXPECT_TRUE(banner->subviews().empty());
    EXPECT_EQ(controllerOf(banner)->currentlyDisplayedAd(), nullptr);
}

// Trace on the manual clock, starting from t=0. The request at t=0 goes out (2 requests). At t=10
// and t=29.9 nothing is sent. Because a throttled call does not move the last-request date, at
// t=30 exactly 30 s have passed and a third request goes out.
TEST_F(ControllerTest, FreshAdsAreThrottledToOneRequestPerThirtySeconds) {
    auto publisher = std::make_shared<TestPublisher>();
    publisher->testAction = "text";
    auto banner = makeBanner(publisher);
    ASSERT_EQ(adRequests(), 1u);

    requestFreshAd(banner); // t = 0: no earlier request to wait for
    EXPECT_EQ(adRequests(), 2u);
    loop().advance(10);
    requestFreshAd(banner); // t = 10: throttled
    EXPECT_EQ(adRequests(), 2u);
    loop().advance(19.9);
    requestFreshAd(banner); // t = 29.9: still throttled, and the date stays at 0
    EXPECT_EQ(adRequests(), 2u);
    loop().advance(0.1);
    requestFreshAd(banner); // t = 30
    EXPECT_EQ(adRequests(), 3u);
    // Later ads replace the shown one silently; only the first ad from makeBanner reaches the
    // delegate.
    EXPECT_EQ(publisher->receivedAds, 1) << "only the first ad is announced";
}

TEST_F(ControllerTest, FreshAdFlipsInAndTheOldViewLeavesWhenTheFlipEnds) {
    auto publisher = std::make_shared<TestPublisher>();
    publisher->testAction = "text";
    auto banner = makeBanner(publisher);
    auto controller = controllerOf(banner);
    std::weak_ptr<TapvertSingleAdView> oldView = currentAdView(banner);
    std::weak_ptr<TapvertAd> oldAd = controller->currentlyDisplayedAd();

    publisher->testAction = "call";
    requestFreshAd(banner);
    // The flip is expected to start at this moment, once the fresh ad has loaded. The transition
    // sample and the advances below are measured from here.
    const double flipStart = loop().now();

    auto newView = currentAdView(banner);
    ASSERT_TRUE(newView);
    EXPECT_NE(newView, oldView.lock());
    EXPECT_EQ(newView->ad(), controller->currentlyDisplayedAd());
    EXPECT_EQ(newView->ad()->action(), "call");
    EXPECT_EQ(controller->loadingAd(), nullptr);
    EXPECT_EQ(banner->subviews().size(), 1u);
    ASSERT_FALSE(oldView.expired()) << "the outgoing view lives until the flip ends";
    // The outgoing view is still alive but has lost tag 1, which is why currentAdView already
    // returned the new view.
    EXPECT_EQ(oldView.lock()->tag(), 0);

    // Samples the midpoint of the 0.7 s transition, so the test finds the flip whether it is timed
    // from this moment or slightly earlier.
    auto frame = banner->layer().transitionAt(flipStart + 0.35);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->transition->type, platform::TransitionType::FlipFromRight);
    EXPECT_DOUBLE_EQ(frame->transition->duration, 0.7);

    // 0.69 s is still inside the 0.7 s flip. The next 0.02 s brings the total to 0.71 s, past the
    // end, and runUntilIdle delivers the stop callback.
    loop().advance(0.69);
    EXPECT_FALSE(oldView.expired());
    loop().advance(0.02);
    loop().runUntilIdle();
    EXPECT_TRUE(oldView.expired()) << "did-stop releases the outgoing view";
    // The old ad is expected to be released together with the view that held it.
    EXPECT_TRUE(oldAd.expired());
    EXPECT_FALSE(banner->layer().transitionAt(loop().now()));
    EXPECT_EQ(publisher->receivedAds, 1);
}

TEST_F(ControllerTest, FailedFreshAdKeepsTheCurrentOneSilently) {
    auto publisher = std::make_shared<TestPublisher>();
    publisher->testAction = "text";
    auto banner = makeBanner(publisher);
    auto controller = controllerOf(banner);
    auto shownAd = controller->currentlyDisplayedAd();
    auto shownView = currentAdView(banner);

    // Each fault is tried in turn. The 30 s advance clears the throttle, so every iteration really
    // sends a request (before + 1) and the failure path is exercised.
    for (const char* fault : {"text:http_500", "text:truncated", "text:bad_image", "text:no_action"}) {
        SCOPED_TRACE(fault);
        publisher->testAction = fault;
        loop().advance(30);
        size_t before = adRequests();
        requestFreshAd(banner);
        EXPECT_EQ(adRequests(), before + 1);
        EXPECT_EQ(controller->loadingAd(), nullptr);
        EXPECT_EQ(controller->currentlyDisplayedAd(), shownAd);
        EXPECT_EQ(currentAdView(banner), shownView);
        // A failed fresh ad is not reported: failedAds stays 0, and the shown ad and view are
        // kept.
        EXPECT_EQ(publisher->failedAds, 0);
    }
}

TEST_F(ControllerTest, NoFreshAdWhileAnImageBannerShows) {
    auto publisher = std::make_shared<TestPublisher>();
    publisher->testAction = "banner";
    auto banner = makeBanner(publisher);
    auto controller = controllerOf(banner);
    // The rest of this test depends on the first ad being an image banner.
    ASSERT_EQ(controller->currentlyDisplayedAd()->medium(), TapvertAd::kMediumImageBanner);

    publisher->testAction = "text";
    for (int i = 0; i < 3; ++i) {
        loop().advance(30);
        requestFreshAd(banner);
        // Even while no request is sent, each call moves the last fresh-ad request date to the
        // current clock time.
        EXPECT_EQ(controller->lastRequestForFreshAd()->secondsSince1970, loop().now());
    }
    settle();
    // Only the first ad's request was ever sent; all three fresh-ad calls were refused while the
    // image banner was shown.
    EXPECT_EQ(adRequests(), 1u);
    EXPECT_EQ(controller->loadingAd(), nullptr);
}

TEST_F(ControllerTest, SearchAdShowsInTheClassicBanner) {
    auto publisher = std::make_shared<TestPublisher>();
    publisher->testAction = "search";
    auto banner = makeBanner(publisher);
    ASSERT_EQ(publisher->receivedAds, 1);
    auto adView = std::dynamic_pointer_cast<TapvertOldSchoolSingleAdView>(currentAdView(banner));
    ASSERT_TRUE(adView);
    EXPECT_EQ(adView->ad()->medium(), TapvertAd::kMediumSearch);
}

TEST_F(ControllerTest, ClickLeadsWhereTheActionSays) {
    const std::string base = server().baseURL();
    struct Case {
        const char* selector;
        std::function<void(TestPublisher&)> configure;
        std::vector<std::string> opened;   // by the system's URL handler
        std::vector<std::string> presented; // by the publisher's presentWebView
    };
    // The landing page URL gets the ad's id appended, so the checks compare prefixes, not whole
    // URLs.
    const std::string landing = base + "/static/pages/landing.html?ad=";
    const std::string store = "http://apps.tollystore.example/store/app/tollywump-pro/id284417350?mt=8";
    // Each case gives a test action, an optional publisher setup, and the URL prefixes the click
    // should open or present. When the publisher handles web views itself, the URL goes to
    // presentWebView instead of the system. The click_500 and noredirect cases open nothing.
    const Case cases[] = {
        {"url", nullptr, {landing}, {}},
        {"url", [](TestPublisher& p) { p.embeddedWebView = false; }, {landing}, {}},
        {"url", [](TestPublisher& p) { p.embeddedWebView = false; p.handlesWebViews = true; }, {}, {landing}},
        {"system", nullptr, {landing}, {}},
        {"itunes", nullptr, {store}, {}}, // the cleaner walks the chain even though it starts on the ad server
        {"app", nullptr, {store}, {}},
        {"canvas", nullptr, {base + "/static/pages/canvas-content.html?ad="}, {}},
        {"call", nullptr, {"tel://5550100"}, {}}, // after the alert's Call and the acquisition report
        {"text:click_500", nullptr, {}, {}},
        {"noredirect", nullptr, {}, {}},
    };
    // Both lists must have the same length, and each actual URL must start with the prefix at the
    // same index. rfind(prefix, 0) == 0 is the prefix test.
    auto startsWith = [](const std::vector<std::string>& actual, const std::vector<std::string>& prefixes) {
        if (actual.size() != prefixes.size()) return false;
        for (size_t i = 0; i < actual.size(); ++i)
            if (actual[i].rfind(prefixes[i], 0) != 0) return false;
        return true;
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.selector);
        // Resets the shared application state, so openedURLs counts only this case's URLs.
        platform::Application::shared().resetForTesting();
        platform::Application::shared().setLaunchesURLs(false);
        auto publisher = std::make_shared<TestPublisher>();
        publisher->testAction = c.selector;
        if (c.configure) c.configure(*publisher);
        auto banner = makeBanner(publisher);
        auto controller = controllerOf(banner);
        auto adView = currentAdView(banner);
        ASSERT_TRUE(adView);
        // Clears the log, so the only /click request counted below is this case's click.
        server().clearRequestLog();

        json::JSONArray touches{json::JSONValue::fromUTF8("0,160,24,1.000000"), json::JSONValue::fromUTF8("1,160,24,1.100000")};
        controller->click(*adView, json::JSONDictionary{{"interactions", json::JSONValue::fromArray(touches)}});
        // User interaction is turned off on the ad view as soon as the click starts; it is the
        // click feedback.
        EXPECT_FALSE(adView->isUserInteractionEnabled());
        waitFor([&] { return controller->currentlyDisplayedAd()->state() == TapvertAd::kStateReady; });
        waitFor([&] { return !controller->storeLinkCleaner(); });
        loop().advance(1.2); // the click feedback's shortest cycle is 1.1 s
        // The call case opens its URL only after the alert's default button is pressed, so the
        // wait counts the URLs each case expects.
        confirmAlerts(c.opened.size());

        EXPECT_TRUE(startsWith(platform::Application::shared().openedURLs(), c.opened))
            << ::testing::PrintToString(platform::Application::shared().openedURLs());
        EXPECT_TRUE(startsWith(publisher->presentedWebViews, c.presented))
            << ::testing::PrintToString(publisher->presentedWebViews);
        auto clicks = requestsTo("/click");
        // Exactly one click request is expected, whatever redirects or alerts followed it.
        ASSERT_EQ(clicks.size(), 1u);
        EXPECT_EQ(clicks[0].body, R"({"interactions":["0,160,24,1.000000","1,160,24,1.100000"]})");
        EXPECT_TRUE(adView->isUserInteractionEnabled()) << "the click feedback was restored";
    }
}

TEST_F(ControllerTest, NothingReachesADestroyedBanner) {
    auto publisher = std::make_shared<TestPublisher>();
    publisher->testAction = "text";

    // Dropped while its first ad loads.
    auto banner = TapvertView::requestAdWithDelegate(publisher);
    // A weak pointer checks that dropping the banner also destroys its controller.
    std::weak_ptr<TapvertController> controller = controllerOf(banner);
    banner.reset();
    EXPECT_TRUE(controller.expired());
    settle();
    // Neither callback may reach the publisher after the banner is gone, even though its first
    // request was still pending.
    EXPECT_EQ(publisher->receivedAds + publisher->failedAds, 0);

    // Dropped in the middle of a flip, and while a fresh ad loads.
    banner = makeBanner(publisher);
    // At t=0 the fresh ad is not throttled, so it loads and a flip starts.
    requestFreshAd(banner);
    loop().advance(30);
    // This call does not wait, so the banner is dropped while the new request is still in flight.
    banner->requestFreshAd();
    banner.reset();
    loop().advance(1);
    settle();
    // The only announcement is the one from makeBanner.
    EXPECT_EQ(publisher->receivedAds, 1);
}

TEST_F(ControllerTest, OnlyURLsAPersonMeansToLeaveForReachTheSystem) {
    struct Case {
        const char* kind;     // the click answer's redirect_url, see AdTestEnvironment
        const char* url;
        std::vector<const char*> actions;
        bool allowed;
    };
    // Every action the controller knows that goes to the URL (a contact never does), and one
    // it does not.
    const std::vector<const char*> everyAction = {"url", "canvas", "call", "app", "itunes", "system", "frobnicate"};
    // Each case pairs a redirect kind with the actions to try it under. Allowed URLs must reach
    // the system unchanged. Refused ones, including the http URL without a host, must open nothing
    // and log one refusal.
    const Case cases[] = {
        {"to_http", "http://example.com/page", {"system"}, true},
        {"to_https", "https://example.com/page", {"system"}, true},
        {"to_tel", "tel:5550100", {"system", "call"}, true},
        {"to_mailto", "mailto:hello@tollywump.example", {"system"}, true},
        {"to_sms", "sms:5550100", {"system"}, true},
        {"to_itms", "itms://tollystore.example/app/id284417350", {"system", "itunes"}, true},
        {"to_itms_apps", "itms-apps://tollystore.example/app/id284417350", {"system"}, true},
        {"to_maps", "maps:q=pizza", {"frobnicate"}, true},
        {"to_file", "file:///etc/passwd", everyAction, false},
        {"to_javascript", "javascript:alert(1)", {"url", "system", "frobnicate"}, false},
        {"to_ssh", "ssh://root@example.com", {"call", "system"}, false},
        {"to_smb", "smb://fileserver/share", {"app", "system"}, false},
        {"to_hostless_http", "http:/etc/passwd", {"url", "system"}, false},
    };

    for (const auto& c : cases) {
        for (const char* action : c.actions) {
            SCOPED_TRACE(std::string(c.kind) + ":" + action);
            platform::Application::shared().resetForTesting();
            platform::Application::shared().setLaunchesURLs(false);
            auto publisher = std::make_shared<TestPublisher>();
            publisher->testAction = std::string(c.kind) + ":" + action;
            auto banner = makeBanner(publisher);
            ASSERT_EQ(publisher->receivedAds, 1);
            // The capture starts after the first ad has loaded, so only log lines from the click
            // are counted.
            platform::LogCapture log;

            clickCurrentAd(banner);
            // Refused cases expect no URL, so confirmAlerts does not wait.
            confirmAlerts(c.allowed ? 1 : 0);

            const auto& opened = platform::Application::shared().openedURLs();
            if (c.allowed) {
                EXPECT_THAT(opened, ElementsAre(c.url));
                EXPECT_EQ(log.count("Tapvert: refused to open " + std::string(c.url) + " from a click answer"), 0u);
            } else {
                EXPECT_TRUE(opened.empty()) << ::testing::PrintToString(opened);
                EXPECT_EQ(log.count("Tapvert: refused to open " + std::string(c.url) + " from a click answer"), 1u);
                // A refused URL must not start a store-link walk.
                EXPECT_EQ(controllerOf(banner)->storeLinkCleaner(), nullptr) << "no store walk for a refused URL";
            }
            // The click feedback ends the same way whether the URL was opened or refused.
            EXPECT_TRUE(currentAdView(banner)->isUserInteractionEnabled()) << "the click feedback was restored";
        }
    }
}

TEST_F(ControllerTest, AContactIsOfferedWhateverDestinationItsAnswerAlsoNames) {
    auto publisher = std::make_shared<TestPublisher>();
    publisher->testAction = "contactfile:contact";
    auto banner = makeBanner(publisher);
    ASSERT_EQ(publisher->receivedAds, 1);
    platform::LogCapture log;

    clickCurrentAd(banner);
    // A contact answer must show exactly one panel, and the title check ties that panel to the
    // ad's card.
    const auto panels = platform::ModalPanel::shownPanels();
    ASSERT_EQ(panels.size(), 1u) << "the card is offered";
    EXPECT_THAT(panels[0]->title(), HasSubstr("Tollywump"));
    // The file destination named in the answer must not even be checked, since no refusal is
    // logged for it.
    EXPECT_EQ(log.count("Tapvert: refused to open file:///etc/passwd from a click answer"), 0u)
        << "the unused destination is never looked at";
    EXPECT_TRUE(platform::Application::shared().openedURLs().empty());
}

// A fresh ad may flip in at any moment of a click on the old one; the user tapped, so the
// destination opens all the same, once, and the old ad goes when its answer has been handled.
TEST_F(ControllerTest, ClickOnTheOldAdOpensItsDestinationWhateverMomentTheSwapComes) {
    // Four moments at which the fresh ad can replace the one being clicked. Each moment is run
    // from a new banner.
    enum class Moment { TouchEndsAfterTheSwap, AnswerDuringTheFlip, AnswerAfterTheFlip, SpinnerStillUp };
    const std::pair<Moment, const char*> moments[] = {
        {Moment::TouchEndsAfterTheSwap, "the touch ends on the outgoing view"},
        {Moment::AnswerDuringTheFlip, "the answer comes during the flip"},
        {Moment::AnswerAfterTheFlip, "the answer comes after the flip, the old view gone"},
        {Moment::SpinnerStillUp, "the answer was handled, the spinner still up"},
    };
    const std::string landing = server().baseURL() + "/static/pages/landing.html?ad=";
    for (auto [moment, name] : moments) {
        SCOPED_TRACE(name);
        platform::Application::shared().resetForTesting();
        platform::Application::shared().setLaunchesURLs(false);
        auto publisher = std::make_shared<TestPublisher>();
        publisher->testAction = "system";
        auto banner = makeBanner(publisher);
        auto controller = controllerOf(banner);
        std::weak_ptr<TapvertSingleAdView> oldView = currentAdView(banner);
        std::weak_ptr<TapvertAd> oldAd = controller->currentlyDisplayedAd();
        ASSERT_FALSE(oldView.expired());
        auto opened = [] { return platform::Application::shared().openedURLs().size(); };
        publisher->testAction = "text";
        // Moves the clock past the 30 s fresh-ad throttle, so requestFreshAd below really loads
        // and flips in a new ad.
        loop().advance(30); // past the fresh-ad throttle of the case before

        switch (moment) {
        case Moment::TouchEndsAfterTheSwap:
            requestFreshAd(banner);
            ASSERT_NE(currentAdView(banner), oldView.lock());
            // The tap lands on a view that is already outgoing (tag 0).
            controller->click(*oldView.lock(), tapData());
            break;
        case Moment::AnswerDuringTheFlip:
            // A 0.3 s delay on the click answer is shorter than the 0.7 s flip, so the answer
            // arrives while the flip runs.
            ASSERT_TRUE(armServer("/click", "delay=0.3"));
            controller->click(*oldView.lock(), tapData());
            requestFreshAd(banner);
            ASSERT_NE(currentAdView(banner), oldView.lock());
            EXPECT_EQ(opened(), 0u) << "not answered yet";
            break;
        case Moment::AnswerAfterTheFlip: {
            // With a 0.5 s answer delay and the settle limit at zero during the one-second
            // advance, the test expects the flip to end and the old view to be freed while the
            // answer is still pending. The old limit is restored afterwards.
            ASSERT_TRUE(armServer("/click", "delay=0.5"));
            controller->click(*oldView.lock(), tapData());
            requestFreshAd(banner);
            double limit = loop().settleLimit();
            loop().setSettleLimit(0); // the flip ends before the answer arrives
            loop().advance(1);
            loop().setSettleLimit(limit);
            EXPECT_TRUE(oldView.expired()) << "the flip is over";
            EXPECT_EQ(opened(), 0u) << "not answered yet";
            break;
        }
        case Moment::SpinnerStillUp:
            controller->click(*oldView.lock(), tapData());
            // Here the destination opens before the fresh ad is requested, while the old ad's
            // spinner may still be up.
            ASSERT_TRUE(waitFor([&] { return opened() == 1; }));
            requestFreshAd(banner);
            break;
        }
        // In every moment the old ad's destination opens exactly once.
        ASSERT_TRUE(waitFor([&] { return opened() == 1; })) << "the destination opens";
        EXPECT_EQ(platform::Application::shared().openedURLs()[0].rfind(landing, 0), 0u)
            << platform::Application::shared().openedURLs()[0];
        // Two seconds covers both the 0.7 s flip and the 1.1 s click feedback.
        loop().advance(2); // the flip and any click feedback are over
        EXPECT_EQ(opened(), 1u);
        // The old ad must be released once its click answer has been handled.
        EXPECT_TRUE(oldAd.expired()) << "the old ad goes once its answer was handled";
        auto current = currentAdView(banner);
        ASSERT_TRUE(current);
        EXPECT_EQ(current->ad(), controller->currentlyDisplayedAd());
        EXPECT_TRUE(current->isUserInteractionEnabled());
        // The new view must show no spinner and must accept touches.
        EXPECT_FALSE(current->spinner());
        EXPECT_EQ(requestsTo("/click").size(), 1u);
        // Clears the request log, so the next moment's click count starts from zero.
        server().clearRequestLog();
    }
}

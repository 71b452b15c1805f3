// The ad record against the local ad server: what it asks, how it reads each kind of answer,
// the pixels, the click and its body, and how it ends when the server misbehaves.

#include "tests/ads/AdTestEnvironment.h"


#include "ads/core/TapvertAdServers.h"
#include "ads/core/TapvertImageCache.h"
#include "ads/core/TapvertLocationManager.h"
#include "ads/flex/TapvertFlexAd.h"
#include "ads/flex/TapvertFlexAdContainerView.h"
#include "json/JSONDeserializer.h"
#include "platform/location/SimulatedLocationService.h"

#include <gmock/gmock.h>

#include <regex>

using namespace adtest;
using tapvert::TapvertAd;
using ::testing::HasSubstr;

namespace {

// Wraps each record string as a JSON string in an array under "interactions", which is the click
// data the server expects.
json::JSONDictionary interactions(std::initializer_list<const char*> records) {
    json::JSONArray array;
    for (const char* record : records) array.push_back(json::JSONValue::fromUTF8(record));
    return json::JSONDictionary{{"interactions", json::JSONValue::fromArray(std::move(array))}};
}

} // namespace

// Sets every field the publisher can give and then checks the one request to the ad endpoint
// exactly.
TEST_F(AdTest, RequestCarriesEveryParameterEscapedAndTheDeviceHeaders) {
    auto publisher = std::make_shared<TestPublisher>();
    publisher->testAction = "text";
    publisher->postal = "94 110";
    publisher->area = "415";
    publisher->sex = "f";
    publisher->birth = platform::Date::fromSeconds(320673600); // 1980-02-29, noon UTC
    publisher->words = "pizza sounds";
    publisher->search = "pizza";
    auto owner = std::make_shared<RecordingOwner>();

    auto ad = loadAd(publisher, owner);
    ASSERT_EQ(owner->loaded, 1);

    auto requests = requestsTo("/ad_source.php");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    // The parameters come in alphabetical order, joined with &. Bracketed keys are escaped to %5B
    // and %5D, and the space in "94 110" becomes %20. The birth time appears as the eight-digit
    // d[dob] value.
    EXPECT_EQ(requests[0].rawQuery,
              "ad_type=bar&client_sdk=1&d%5Bac%5D=415&d%5Bdob%5D=19800229&d%5Bgender%5D=f&d%5Bpc%5D=94%20110"
              "&ex=1&f=jsonp&isu=" + std::string(kDeviceIdentifier) +
              "&k=pizza%20sounds&l=fr&m=test&s=a1f0c3e9d27b58a&search=pizza&test_action=text"
              "&v=20090605-iSDK-7419ab865dadbc75");
    // The device identifier goes out twice: as the isu parameter and as this header.
    EXPECT_EQ(requests[0].headers["X-TAPVERT-ISU"], kDeviceIdentifier);
    EXPECT_THAT(requests[0].headers["USER-AGENT"],
                HasSubstr("(Test PC; U; CPU Debian GNU/Linux 12 like Mac OS X; HW x86_64; fr_fr)"));
    EXPECT_THAT(requests[0].headers["USER-AGENT"], HasSubstr("(Tapvert-iSDK-20090605)"));

    // The browser's icons and the strings file were asked for before the ad.
    auto log = server().requestLog();
    // adIndex stays 0 until the ad request is seen, so only icon requests logged before it are
    // counted. For the strings file, only the fact that it was requested is recorded.
    size_t adIndex = 0, icons = 0;
    bool strings = false;
    for (size_t i = 0; i < log.size(); ++i) {
        if (log[i].path == "/ad_source.php") adIndex = i;
        if (log[i].path.rfind("/static/iphone/browser/", 0) == 0 && adIndex == 0) ++icons;
        if (log[i].path == "/static/iphone/i18n/20090605/fr.strings") strings = true;
    }
    EXPECT_EQ(icons, 4u);
    EXPECT_TRUE(strings);
}

TEST_F(AdTest, ParametersFollowThePublishersAnswers) {
    struct Case {
        const char* name;
        std::function<void(TestPublisher&)> configure;
        const char* path;
        std::function<void(const testsupport::LoggedRequest&)> check;
    };
    // Each case configures a fresh publisher, loads one ad, and checks the single request at its
    // path; the log is cleared first so earlier cases don't count.
    const Case cases[] = {
        {"no test ad: neither m nor test_action", [](TestPublisher& p) { p.testAd = false; p.testAction = "text"; },
         "/ad_source.php",
         [](const testsupport::LoggedRequest& r) {
             // Turning off the test ad drops both m and test_action, even though a test action is
             // still set.
             EXPECT_EQ(r.query.count("m"), 0u);
             EXPECT_EQ(r.query.count("test_action"), 0u);
             EXPECT_EQ(r.query.at("s"), "a1f0c3e9d27b58a");
         }},
        {"the publisher's endpoint", [](TestPublisher& p) { p.endpoint = server().baseURL() + "/elsewhere/ads"; },
         "/elsewhere/ads",
         [](const testsupport::LoggedRequest& r) { EXPECT_EQ(r.query.at("f"), "jsonp"); }},
        {"no publisher id: an empty query", [](TestPublisher& p) { p.publisherIdAnswer.reset(); }, "/ad_source.php",
         [](const testsupport::LoggedRequest& r) { EXPECT_EQ(r.rawQuery, ""); }},
        {"keywords and search text reach the server whole",
         [](TestPublisher& p) { p.words = "fish & chips+c#"; p.search = "a=b&s=x"; }, "/ad_source.php",
         [](const testsupport::LoggedRequest& r) {
             // query.at returns decoded values, so a round trip that comes back whole shows that
             // &, + and # were escaped.
             EXPECT_EQ(r.query.at("k"), "fish & chips+c#");
             EXPECT_EQ(r.query.at("search"), "a=b&s=x");
             EXPECT_EQ(r.query.at("s"), "a1f0c3e9d27b58a");
             EXPECT_EQ(r.query.at("v"), "20090605-iSDK-7419ab865dadbc75");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server().clearRequestLog();
        auto publisher = std::make_shared<TestPublisher>();
        c.configure(*publisher);
        auto owner = std::make_shared<RecordingOwner>();
        auto ad = loadAd(publisher, owner);
        // results() counts loads and failures together, so each case must end exactly once.
        EXPECT_EQ(owner->results(), 1);
        auto requests = requestsTo(c.path);
        ASSERT_EQ(requests.size(), 1u);
        c.check(requests[0]);
    }
}

TEST_F(AdTest, LocationGoesOutOnlyWhenAllowed) {
    auto publisher = std::make_shared<TestPublisher>();
    auto ad = TapvertAd::create(0);
    ad->setDelegate(publisher);

    // buildParams is called directly, so no request is needed. The delegate's position is ignored
    // until location is allowed.
    publisher->locationAnswer = std::optional<platform::Location>(platform::Location{37.5, -122.25, 10, {}});
    EXPECT_EQ(ad->buildParams().count("d[coord]"), 0u) << "location not allowed";

    publisher->allowLocation = true;
    auto params = ad->buildParams();
    // Each coordinate is printed with six decimals, and no timestamp goes with the delegate's own
    // position.
    EXPECT_EQ(params.at("d[coord]"), "37.500000,-122.250000");
    EXPECT_EQ(params.count("d[coord_timestamp]"), 0u);

    // A delegate with no position for now: no coordinates, and the rest of the request intact.
    publisher->locationAnswer = std::optional<platform::Location>();
    params = ad->buildParams();
    EXPECT_EQ(params.count("d[coord]"), 0u);
    EXPECT_EQ(params.at("s"), "a1f0c3e9d27b58a");

    // No position of its own: the location cache's, with its time, while the service is on.
    publisher->locationAnswer.reset();
    auto service = std::make_shared<platform::SimulatedLocationService>();
    // The simulated service replaces the system one. The manager is reset so that it starts fresh
    // with it; both are undone at the end of the test.
    platform::LocationService::setSystemServiceOverride(service);
    tapvert::TapvertLocationManager::resetForTesting();
    auto manager = tapvert::TapvertLocationManager::sharedManager();
    manager->setLocationString("48.856600,2.352200");
    manager->setLastUpdated(platform::Date::fromSeconds(1244160000.25));
    params = ad->buildParams();
    EXPECT_EQ(params.at("d[coord]"), "48.856600,2.352200");
    // The cached time also prints with six decimals, so 1244160000.25 becomes "1244160000.250000".
    EXPECT_EQ(params.at("d[coord_timestamp]"), "1244160000.250000");

    // The cached position stays on the device while the service is off, and for good once the
    // user refused.
    service->setEnabled(false);
    params = ad->buildParams();
    EXPECT_EQ(params.count("d[coord]"), 0u) << "service off";
    EXPECT_EQ(params.count("d[coord_timestamp]"), 0u) << "service off";
    service->setEnabled(true);
    // Turning the service back on brings the cached position back.
    EXPECT_EQ(ad->buildParams().count("d[coord]"), 1u);
    // The user refuses: the service reports it to the manager.
    manager->didFailWithError(*service, platform::Error::make(platform::LocationError::kDomain,
                                                              platform::LocationError::Denied));
    // After the refusal, no position goes out even though the service is still enabled.
    params = ad->buildParams();
    EXPECT_EQ(params.count("d[coord]"), 0u) << "refused";
    EXPECT_EQ(params.count("d[coord_timestamp]"), 0u) << "refused";
    EXPECT_EQ(params.at("s"), "a1f0c3e9d27b58a");

    // Only EXPECTs come before this line, so the override is always removed and does not reach
    // later tests.
    platform::LocationService::setSystemServiceOverride(nullptr);
    tapvert::TapvertLocationManager::resetForTesting();
}

TEST_F(AdTest, QueryStringJoinsEscapedPairs) {
    // Pairs are joined with &. Only the characters that would change the query's shape or escaping
    // are escaped: "=", "/" and ":" in a value stay, while "%" becomes %25 and a space becomes
    // %20.
    const std::pair<TapvertAd::Parameters, const char*> cases[] = {
        {{}, ""},
        {{{"d[pc]", "a b"}}, "d%5Bpc%5D=a%20b"},
        {{{"a", "x=y/z:w%"}, {"b", "2"}}, "a=x=y/z:w%25&b=2"},
        // What would change the query's shape is escaped too.
        {{{"k", "fish & chips+c#"}}, "k=fish%20%26%20chips%2Bc%23"},
    };
    for (const auto& [parameters, query] : cases) EXPECT_EQ(TapvertAd::queryStringFromDictionary(parameters), query);
}

TEST_F(AdTest, EachKindOfAnswerLoadsOrFailsOnce) {
    struct Case {
        const char* selector;
        bool loads;
        int medium = 0;
        platform::Size imageSize = {};
        bool pixels = false;
        const char* iconName = "url";
    };
    // Fields left out take the defaults: medium 0, an empty size, no pixels, and the "url" icon.
    // For the failing rows only the end state is checked.
    const Case cases[] = {
        {"text", true, 0, {38, 38}},
        {"banner", true, 1, {320, 48}, true},     // no text needed
        {"search", true, 2, {38, 38}, false, "search"},
        {"bannersearch", true, 2, {320, 48}},      // "20" wins; no pixels on a search ad
        {"blankpixels", true, 1, {320, 48}},       // empty pixel URLs are none
        {"callicon", true, 0, {38, 38}, false, "call"},
        {"bannerandpath", true, 1, {320, 48}},
        {"stringmarkup", true, 0, {38, 38}},
        {"nullsearch", true, 2, {38, 38}},
        {"text:no_text", false},
        {"numbertext", false},
        {"text:no_action", false},
        {"text:no_click_url", false},
        {"text:no_image", false},
        {"text:bad_image", false},
        {"banner:bad_image", false},
        {"text:bad_icon", false},
        {"missingicon", false},
        {"text:http_500", false},
        {"text:not_json", false},
        {"text:empty", false},
        {"text:truncated", false},
        {"text:large", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selector);
        auto publisher = std::make_shared<TestPublisher>();
        publisher->testAction = c.selector;
        auto owner = std::make_shared<RecordingOwner>();
        auto ad = loadAd(publisher, owner);
        // settle gives a duplicate report time to arrive, so the counts below prove each ad
        // reported exactly once.
        settle(); // a second report would show now
        EXPECT_EQ(owner->loaded, c.loads ? 1 : 0);
        EXPECT_EQ(owner->failed, c.loads ? 0 : 1);
        EXPECT_EQ(ad->activeDownloadCount(), 0u);
        if (!c.loads) {
            EXPECT_EQ(ad->state(), TapvertAd::kStateFailed);
            continue;
        }
        EXPECT_EQ(ad->state(), TapvertAd::kStateReady);
        EXPECT_TRUE(ad->readyForDisplay());
        EXPECT_EQ(ad->medium(), c.medium);
        EXPECT_EQ(ad->userImage().size(), c.imageSize);
        // Every loaded ad gets a 20x20 action icon, whatever its kind.
        EXPECT_EQ(ad->actionImage().size(), (platform::Size{20, 20}));
        EXPECT_EQ(ad->actionImageName(), c.iconName);
        EXPECT_EQ(ad->accountingPixelUrl().has_value(), c.pixels);
        EXPECT_EQ(ad->trackingPixelUrl().has_value(), c.pixels);
        // Only markup answers get a flex ad.
        EXPECT_FALSE(ad->flexAd());
    }
}

TEST_F(AdTest, MarkupAnswerLoadsThroughItsFlexAd) {
    auto publisher = std::make_shared<TestPublisher>();
    publisher->testAction = "markup";
    auto owner = std::make_shared<RecordingOwner>();
    // The container is built at the banner's 320x48 size and filled with the markup's views.
    auto ad = loadAd(publisher, owner);
    settle();
    EXPECT_EQ(owner->loaded, 1);
    EXPECT_EQ(owner->failed, 0);
    EXPECT_EQ(ad->state(), TapvertAd::kStateReady);
    ASSERT_TRUE(ad->flexAd());
    ASSERT_TRUE(ad->flexAd()->containerView());
    EXPECT_EQ(ad->flexAd()->containerView()->frame(), platform::Rect(0, 0, 320, 48)) << "built at the banner's size";
    EXPECT_FALSE(ad->flexAd()->containerView()->subviews().empty());
    EXPECT_EQ(requestsTo("/static/iphone/img/ad_icon.png").size(), 1u) << "its assets were fetched";

    // The same owner is reused, so its load count goes to 2. When the answer has text as well as
    // markup, a flex ad is still built, but its container stays empty and no icon is fetched.
    publisher->testAction = "textmarkup";
    auto textAndMarkup = loadAd(publisher, owner);
    EXPECT_EQ(owner->loaded, 2);
    ASSERT_TRUE(textAndMarkup->flexAd());
    EXPECT_TRUE(textAndMarkup->flexAd()->containerView()->subviews().empty());
    EXPECT_TRUE(textAndMarkup->userImage().isNull()) << "no icon fetched for a markup ad";
}

TEST_F(AdTest, StatesRunFromNewToReadyOrFailed) {
    struct Case {
        const char* selector;
        std::vector<int> states;
    };
    // State 0 is not traced, because tracing starts after creation; the check on the new ad's
    // state covers it. A click moves a ready ad to 8, and success brings it back to 6. An error
    // answer fails at 3, before any image; a bad icon fails at 4, while images load.
    const Case cases[] = {
        {"text", {1, 2, 3, 4, 6, 8, 6}}, // loaded, then clicked
        {"text:bad_icon", {1, 2, 3, 4, 7}},
        {"text:http_500", {1, 2, 3, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selector);
        auto publisher = std::make_shared<TestPublisher>();
        publisher->testAction = c.selector;
        auto owner = std::make_shared<RecordingOwner>();
        auto ad = TapvertAd::create(0);
        EXPECT_EQ(ad->state(), TapvertAd::kStateNew);
        std::vector<int> states;
        // Only the first tracing callback is set; it records each state the ad enters, in order.
        ad->setTracing({[&](int state) { states.push_back(state); }, nullptr, nullptr});
        ad->setDelegate(publisher);
        ad->setAdDelegate(owner);
        ad->request();
        waitFor([&] { return owner->results() > 0; });
        if (owner->loaded) {
            ad->click();
            waitFor([&] { return owner->clicksSucceeded > 0; });
        }
        // A request on an ad that is no longer new adds no state, which the exact sequence check
        // confirms.
        ad->request(); // only a new ad requests
        settle();
        EXPECT_EQ(states, c.states);
    }
}

TEST_F(AdTest, CachedIconsAreNotFetchedAgain) {
    auto publisher = std::make_shared<TestPublisher>();
    publisher->testAction = "text";
    auto owner = std::make_shared<RecordingOwner>();
    auto first = loadAd(publisher, owner);
    auto second = loadAd(publisher, owner);
    ASSERT_EQ(owner->loaded, 2);
    // The action icon is cached between ads and the ad's own image is not: url.png is fetched
    // once, ad_icon.png twice, and the browser's back icon once.
    EXPECT_EQ(requestsTo("/static/iphone/img/url.png").size(), 1u);
    EXPECT_EQ(requestsTo("/static/iphone/img/ad_icon.png").size(), 2u);
    EXPECT_EQ(requestsTo("/static/iphone/browser/back.png").size(), 1u);
    EXPECT_EQ(second->actionImage().size(), (platform::Size{20, 20}));
}

TEST_F(AdTest, NoBrowserIconsWithoutTheEmbeddedBrowser) {
    auto publisher = std::make_shared<TestPublisher>();
    publisher->embeddedWebView = false;
    auto owner = std::make_shared<RecordingOwner>();
    auto ad = TapvertAd::create(0);
    ad->setDelegate(publisher);
    ad->setAdDelegate(owner);
    ad->request();
    // Without the embedded browser, the ad reaches "request sent" within request() itself,
    // skipping the browser icons.
    EXPECT_EQ(ad->state(), TapvertAd::kStateRequestSent);
    waitFor([&] { return owner->results() > 0; });
    EXPECT_EQ(owner->loaded, 1);
    for (const auto& request : server().requestLog())
        EXPECT_EQ(request.path.find("/static/iphone/browser/"), std::string::npos) << request.path;
}

TEST_F(AdTest, PixelsAreRequestedOnceAndHoldTheAdUntilAnswered) {
    auto publisher = std::make_shared<TestPublisher>();
    publisher->testAction = "banner";
    auto owner = std::make_shared<RecordingOwner>();
    auto ad = loadAd(publisher, owner);
    ASSERT_EQ(owner->loaded, 1);

    std::weak_ptr<TapvertAd> weak = ad;
    // Three calls still give a single request for each pixel.
    for (int i = 0; i < 3; ++i) ad->loadAccountingPixel();
    ad.reset();
    // The pixel downloads hold the ad while they are in flight, so dropping the last outside
    // reference does not destroy it.
    EXPECT_FALSE(weak.expired()) << "the pixel downloads keep the ad";
    settle();
    // Once both answers have been handled and the loop is idle, the downloads let go and the ad is
    // destroyed.
    loop().runUntilIdle();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(requestsTo("/pixel/accounting").size(), 1u);
    EXPECT_EQ(requestsTo("/pixel/tracking").size(), 1u);
}

TEST_F(AdTest, PixelsOfATextAdAreIgnored) {
    auto publisher = std::make_shared<TestPublisher>();
    publisher->testAction = "text"; // the server sends cpm_url and tracking_pixel anyway
    auto owner = std::make_shared<RecordingOwner>();
    auto ad = loadAd(publisher, owner);
    ad->loadAccountingPixel();
    settle();
    // A text ad marks its pixel as loaded without requesting either pixel.
    EXPECT_TRUE(ad->accountingPixelLoaded());
    EXPECT_TRUE(requestsTo("/pixel/accounting").empty());
    EXPECT_TRUE(requestsTo("/pixel/tracking").empty());
}

TEST_F(AdTest, ClickPostsTheTouchRecordsAsJSON) {
    auto publisher = std::make_shared<TestPublisher>();
    publisher->testAction = "text";
    auto owner = std::make_shared<RecordingOwner>();
    auto ad = loadAd(publisher, owner);
    ASSERT_EQ(owner->loaded, 1);

    ad->clickWithData(interactions({"0,212,30,4.250000", "1,212,30,4.400000"}));
    // During the click the ad is "clicking" but can still be displayed; it returns to "ready" once
    // the answer arrives.
    EXPECT_EQ(ad->state(), TapvertAd::kStateClicking);
    EXPECT_TRUE(ad->readyForDisplay());
    waitFor([&] { return owner->clicksSucceeded + owner->clicksFailed > 0; });
    ASSERT_EQ(owner->clicksSucceeded, 1);
    EXPECT_EQ(ad->state(), TapvertAd::kStateReady);
    ASSERT_TRUE(owner->clickResponse);
    EXPECT_THAT((*owner->clickResponse)["redirect_url"].stringUTF8(), HasSubstr("/static/pages/landing.html"));

    auto clicks = requestsTo("/click");
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].method, "POST");
    // The records are posted as compact JSON with no Content-Type header, and the device header
    // goes along with them.
    EXPECT_EQ(clicks[0].body, R"({"interactions":["0,212,30,4.250000","1,212,30,4.400000"]})");
    EXPECT_EQ(clicks[0].headers.count("Content-Type"), 0u);
    EXPECT_EQ(clicks[0].headers["X-TAPVERT-ISU"], kDeviceIdentifier);

    // Without data the click is a GET.
    ad->click();
    waitFor([&] { return owner->clicksSucceeded > 1; });
    clicks = requestsTo("/click");
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[1].method, "GET");
}

TEST_F(AdTest, FailedClicksLeaveTheAdReadyToClickAgain) {
    // Each failing answer, whether an error status, an empty body or a body that is not JSON, is
    // clicked twice. The failure count rises each time, no success is reported, and the ad is back
    // to "ready" after each failure.
    for (const char* selector : {"text:click_500", "text:click_empty", "text:click_not_json"}) {
        SCOPED_TRACE(selector);
        auto publisher = std::make_shared<TestPublisher>();
        publisher->testAction = selector;
        auto owner = std::make_shared<RecordingOwner>();
        auto ad = loadAd(publisher, owner);
        ASSERT_EQ(owner->loaded, 1);
        for (int attempt = 1; attempt <= 2; ++attempt) {
            ad->clickWithData(interactions({"1,1,1,0.000000"}));
            waitFor([&] { return owner->clicksFailed + owner->clicksSucceeded >= attempt; });
            EXPECT_EQ(owner->clicksFailed, attempt);
            EXPECT_EQ(owner->clicksSucceeded, 0);
            EXPECT_EQ(ad->state(), TapvertAd::kStateReady);
        }
    }
}

TEST_F(AdTest, NoResultReachesAGoneOwnerOrAGoneAd) {
    auto publisher = std::make_shared<TestPublisher>();
    publisher->testAction = "text";

    // The owner goes while the ad loads: the ad finishes quietly.
    auto owner = std::make_shared<RecordingOwner>();
    auto ad = TapvertAd::create(0);
    ad->setDelegate(publisher);
    ad->setAdDelegate(owner);
    ad->request();
    // The owner goes while the request is in flight. The ad still reaches "ready", and nothing is
    // reported.
    owner.reset();
    waitFor([&] { return ad->state() == TapvertAd::kStateReady; });
    EXPECT_EQ(ad->state(), TapvertAd::kStateReady);

    // The ad is dropped while its request is in flight: nothing is reported.
    auto owner2 = std::make_shared<RecordingOwner>();
    auto dropped = TapvertAd::create(0);
    dropped->setDelegate(publisher);
    dropped->setAdDelegate(owner2);
    dropped->request();
    // Dropping the ad mid-request ends it without any report to the owner, even after settle.
    dropped.reset();
    settle();
    EXPECT_EQ(owner2->results(), 0);

    // The owner drops the ad inside its callback.
    auto owner3 = std::make_shared<RecordingOwner>();
    auto held = TapvertAd::create(0);
    // The owner clears held from inside the failure callback, so the ad is destroyed while it
    // reports. It must report once, and the pointer ends up null.
    owner3->dropInCallback = &held;
    held->setDelegate(publisher);
    held->setAdDelegate(owner3);
    publisher->testAction = "text:no_image";
    held->request();
    waitFor([&] { return owner3->failed > 0; });
    EXPECT_EQ(owner3->failed, 1);
    EXPECT_EQ(held, nullptr);
}

TEST_F(AdTest, DescriptionNamesTextActionImagesAndDownloads) {
    auto ad = TapvertAd::loadedAdForTesting(
        json::JSONDeserializer::deserializeAsDictionary(R"({"text": "Hi", "6": "url", "jsonp_url": "x"})", nullptr)
            .dictionary(),
        platform::Image(), platform::Image());
    // The regex accepts any hex address and pins the rest: the text, the action name taken from
    // key "6", two "(null)" fields, and an empty download set.
    EXPECT_TRUE(std::regex_match(ad->description(), std::regex("<TapvertAd 0x[0-9a-f]+: 'Hi', 'url', \\(null\\), "
                                                               "\\(null\\), \\{\\(\\)\\}>")))
        << ad->description();
}

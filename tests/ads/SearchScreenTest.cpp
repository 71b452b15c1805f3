// The search screen against the local ad server, on the manual clock: the banner's picture
// sliding up, live suggestions and their stale answers, the suggestion URL, the keyboard's
// arithmetic, a search sent as the ad's click, and the way back. Without a display: the search
// screen shows no help page here, and the click's landing page goes to the system.

#include "tests/ads/AdTestEnvironment.h"

#include "ads/core/TapvertController.h"
#include "ads/core/TapvertView.h"
#include "ads/core/TapvertViewInternal.h"
#include "ads/landing/TapvertSearchViewController.h"
#include "ads/views/TapvertSearchAdView.h"
#include "json/JSONDeserializer.h"
#include "platform/ui/controls/Keyboard.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/core/Window.h"

#include <gmock/gmock.h>

using namespace adtest;
using namespace tapvert;
using platform::Keyboard;
using platform::Rect;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;

namespace {

class SearchScreenTest : public AdTest {
protected:
    void SetUp() override {
        AdTest::SetUp();
        Keyboard::shared().resetForTesting();
    }
    void TearDown() override {
        // Whatever is still on screen leaves, so that the banner and its screens can go.
        if (auto shown = TapvertModalViewController::onScreenModalViewController()) shown->relinquishScreen();
        loop().advance(2.0);
        banner.reset();
        hostWindow.reset();
        Keyboard::shared().resetForTesting();
        AdTest::TearDown();
    }

    // A banner showing a search ad of `selector` at the bottom of the host's window, as the
    // soundboard places it: the window holds one full-screen view, the banner at y = 432.
    void showSearchBanner(const std::string& selector = "search") {
        // The selector chooses which test ad the server sends, for example "searchslow" or
        // "search:no_suggestions".
        publisher->testAction = selector;
        banner = TapvertView::requestAdWithDelegate(publisher);
        // Waits for either outcome, so a failed load ends the wait and is then reported by the
        // next assertion.
        ASSERT_TRUE(waitFor([&] { return publisher->receivedAds + publisher->failedAds > 0; }));
        ASSERT_EQ(publisher->receivedAds, 1);
        // A 320x480 window holding one full-size view. The banner's 48-point frame at y = 432 puts
        // it flush with the bottom, since 432 + 48 = 480.
        hostWindow = std::make_shared<platform::Window>(Rect(0, 0, 320, 480));
        auto content = std::make_shared<platform::View>(Rect(0, 0, 320, 480));
        hostWindow->addSubview(content);
        hostWindow->makeKeyAndVisible();
        banner->setFrame(Rect(0, 432, 320, 48));
        content->addSubview(banner);
        // The ad view is expected as the banner's first subview; at() throws if there is none.
        ASSERT_TRUE(std::dynamic_pointer_cast<TapvertSearchAdView>(banner->subviews().at(0))) << "a search banner";
    }
    std::shared_ptr<TapvertController> controller() const {
        // static_pointer_cast does no check, so this relies on the banner object really being a
        // TapvertViewInternal.
        return std::static_pointer_cast<TapvertViewInternal>(banner)->controller();
    }
    // Null until the banner is tapped; openSearchScreen asserts that it exists.
    std::shared_ptr<TapvertSearchViewController> screen() const { return controller()->searchController(); }
    static void tap(platform::Point point) {
        // A Began and an Ended at the same point with no move in between make a plain tap.
        app().sendTouch(platform::TouchPhase::Began, point);
        app().sendTouch(platform::TouchPhase::Ended, point);
    }
    // Taps the banner and lets the slide (0.72 s from y = 432) and the fade-in (0.4 s) run.
    void openSearchScreen(const std::string& selector = "search") {
        showSearchBanner(selector);
        tap({160, 456});
        // 0.72 + 0.4 + 0.01 = 1.13 s: the slide, then the fade, then 10 ms more so the last frame
        // is passed.
        loop().advance(0.72 + 0.4 + 0.01);
        ASSERT_TRUE(screen());
        ASSERT_EQ(TapvertModalViewController::onScreenModalViewController(), screen());
    }
    static void type(const std::string& text) {
        // One insertText per character makes each prefix its own text change. That is why typing
        // "piz" gives the three suggestion requests "p", "pi" and "piz".
        for (char c : text) app().insertText(std::string(1, c));
    }
    void waitForSuggestions() {
        // Returns once no suggestion download is still active, which includes stale answers, so
        // late arrivals have already been handled.
        ASSERT_TRUE(waitFor([&] { return screen()->activeSuggestionDownloads().empty(); }));
    }
    std::vector<std::string> shownSuggestions() const {
        std::vector<std::string> texts;
        // The visible cells come in row order, so the result reads the list from top to bottom.
        for (const auto& cell : screen()->suggestionTable()->visibleCells()) texts.push_back(cell->textLabel()->text());
        return texts;
    }
    static std::vector<std::string> suggestionQueries() {
        std::vector<std::string> queries;
        for (const auto& request : requestsTo("/suggest")) queries.push_back(request.query.at("query"));
        return queries;
    }
    static platform::Application& app() { return platform::Application::shared(); }

    // Arms faults on the server for its next requests ("path=/suggest&times=1&malformed=1").
    static void armServer(const std::string& query) {
        auto download = TapvertURLDownload::create();
        auto listener = std::make_shared<int>();
        bool done = false;
        download->setDelegate(listener);
        download->setSuccessSelector([&](const auto&) { done = true; });
        download->setFailureSelector([&](const auto&) { done = true; });
        download->loadContentsOfURLAtString(server().baseURL() + "/__arm?" + query);
        ASSERT_TRUE(waitFor([&] { return done; }));
        download->cancel();
    }

    // Types "piz", then chooses the second suggestion or presses Return, and checks the one
    // click that follows, the screen meanwhile, and the way the landing page goes.
    void searchAndExpectOneClick(bool chooseSecondRow, const std::string& query) {
        // The postal code must come back as d[pc] in the click body.
        publisher->postal = "94000";
        openSearchScreen();
        type("piz");
        waitForSuggestions();
        auto search = screen();
        // The table's frame is taken before the search, because the table leaves the screen once
        // the search starts.
        Rect tableFrame = search->suggestionTable()->frame();
        if (chooseSecondRow) {
            // 20 + 48 + 44 + 22 = 134 falls in the middle of the second row, which is "pizza
            // delivery" in the list for "piz".
            tap({100, 20 + 48 + 44 + 22}); // status bar, search bar, one row, half a row
        } else {
            app().handleKeyPress(platform::KeyName::Return);
        }

        EXPECT_FALSE(search->suggestionTable()->superview()) << "the table leaves the screen";
        EXPECT_EQ(search->searchBar()->text(), query);
        ASSERT_TRUE(search->spinner());
        // The 25x25 spinner is centred on the table's old frame: each origin coordinate is the
        // centre minus 12.5.
        EXPECT_EQ(search->spinner()->frame(),
                  Rect(tableFrame.center().x - 12.5, tableFrame.center().y - 12.5, 25, 25));
        EXPECT_TRUE(search->spinner()->isAnimating());
        EXPECT_EQ(search->spinner()->style(), platform::ActivityIndicatorViewStyle::White);

        // The landing page reaches the system only after the click's answer, so this wait also
        // covers the click.
        ASSERT_TRUE(waitFor([&] { return !app().openedURLs().empty(); }));
        auto clicks = requestsTo("/click");
        ASSERT_EQ(clicks.size(), 1u);
        EXPECT_EQ(clicks[0].method, "POST");
        json::JSONError error;
        auto body = json::JSONDeserializer::deserialize(clicks[0].body, &error);
        ASSERT_TRUE(body.isDictionary()) << clicks[0].body;
        EXPECT_EQ(body["query"].stringUTF8(), query);
        EXPECT_EQ(body["d[pc]"].stringUTF8(), "94000");
        // A search click carries the query and the demographics, but no touch records.
        EXPECT_FALSE(body.asDictionary()->contains(u"interactions"));
        EXPECT_THAT(app().openedURLs().back(), HasSubstr("/static/pages/search.html?q="));

        // The landing page went to the desktop: nothing is left to wait for on the search screen.
        loop().advance(0.4 + 0.72 + 0.01);
        EXPECT_EQ(TapvertModalViewController::onScreenModalViewController(), nullptr);
        EXPECT_FALSE(banner->isHidden());
    }

    std::shared_ptr<TestPublisher> publisher = std::make_shared<TestPublisher>();
    std::shared_ptr<TapvertView> banner;
    std::shared_ptr<platform::Window> hostWindow;
};

} // namespace

TEST_F(SearchScreenTest, TapSlidesTheBannerUpAndTheBarTakesTheFocus) {
    // The publisher's background colour becomes the search field's tint, which is checked below.
    const platform::Color publishersColor{0.1, 0.6, 0.3, 1.0};
    publisher->background = publishersColor;
    showSearchBanner();
    tap({160, 456});
    auto search = screen();
    ASSERT_TRUE(search);
    EXPECT_EQ(search->transitionAnimation(), TapvertModalViewController::kTransitionAdMovesToTop);
    // The banner is hidden at the tap itself, before any time has passed.
    EXPECT_TRUE(banner->isHidden()) << "its picture slides instead";
    EXPECT_TRUE(requestsTo("/click").empty()) << "opening the screen is no click";

    loop().advance(0.72 + 0.4 + 0.01);
    ASSERT_EQ(TapvertModalViewController::onScreenModalViewController(), search);
    // The inner field of the search bar takes the focus, not the bar's container.
    EXPECT_EQ(app().firstResponder(), search->searchBar()->searchBar());
    EXPECT_EQ(search->view()->backgroundColor(), TapvertSearchViewController::kBackgroundColor);
    EXPECT_EQ(search->searchBar()->frame(), Rect(0, 0, 320, 48));
    EXPECT_EQ(search->searchBar()->placeholder(), "Pizza, sounds, anything");
    EXPECT_EQ(search->searchBar()->searchBar()->tintColor(), publishersColor);
    ASSERT_TRUE(search->searchBar()->tileImageView()) << "the ad's picture as the tile";
    EXPECT_TRUE(search->suggestionTable()->isHidden());
    // 460 is the screen height minus the 20-point status bar. The table starts at 48 and, with the
    // keyboard reset, is 460 − 48 = 412 tall.
    EXPECT_EQ(search->suggestionTable()->frame(), Rect(0, 48, 320, 460 - 48)) << "to the bottom: no keyboard covers it";
    EXPECT_EQ(search->webView(), nullptr) << "no display, no page";
}

TEST_F(SearchScreenTest, TypingShowsLiveSuggestionsInReusableCells) {
    openSearchScreen();
    type("piz");
    waitForSuggestions();
    // The three requests run side by side and may be logged in any order.
    EXPECT_THAT(suggestionQueries(), UnorderedElementsAre("p", "pi", "piz")) << "one request per text, none cancelled";
    EXPECT_FALSE(screen()->suggestionTable()->isHidden());
    EXPECT_THAT(shownSuggestions(), ElementsAre("pizza", "pizza delivery", "pizza near me"));
    // Row 1 of section 0 is the second row. Its reuse identifier is its own text.
    auto cell = screen()->suggestionTable()->cellForRowAtIndexPath({0, 1});
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->reuseIdentifier(), "pizza delivery");
    EXPECT_EQ(cell->textLabel()->font().name(), "Helvetica");
    EXPECT_EQ(cell->textLabel()->font().pointSize(), 15);
}

TEST_F(SearchScreenTest, AnAnswerForAnOlderTextIsDropped) {
    // With "pi" answered late, the answer for "piz" arrives first.
    openSearchScreen("searchslow"); // "pi" is answered half a second late
    type("pi");
    type("z");
    // has_value turns true with the first answer, the one for "piz", while the one for "pi" is
    // still open.
    ASSERT_TRUE(waitFor([&] { return screen()->suggestionList().has_value(); }));
    EXPECT_EQ(screen()->activeSuggestionDownloads().size(), 1u) << "the answer for \"pi\" is still on its way";
    EXPECT_THAT(shownSuggestions(), ElementsAre("pizza", "pizza delivery", "pizza near me"));

    // After the late "pi" answer arrives, the list is unchanged, because an answer counts only for
    // the text currently in the field.
    waitForSuggestions();
    EXPECT_THAT(suggestionQueries(), UnorderedElementsAre("p", "pi", "piz"));
    EXPECT_THAT(shownSuggestions(), ElementsAre("pizza", "pizza delivery", "pizza near me"))
        << "the late answer for \"pi\" changed nothing";
}

TEST_F(SearchScreenTest, ClearingTheTextHidesTheTableAndAsksNothing) {
    openSearchScreen();
    type("pi");
    waitForSuggestions();
    ASSERT_FALSE(screen()->suggestionTable()->isHidden());
    // Two BackSpaces take "pi" to "p" and then to the empty text.
    app().handleKeyPress(platform::KeyName::BackSpace);
    app().handleKeyPress(platform::KeyName::BackSpace);
    waitForSuggestions();
    EXPECT_TRUE(screen()->suggestionTable()->isHidden());
    EXPECT_FALSE(screen()->suggestionList());
    EXPECT_EQ(screen()->suggestionTable()->numberOfRowsInSection(0), 0);
    // The second "p" shows there is no cache: the shorter text is asked again. The empty text is
    // never sent.
    EXPECT_THAT(suggestionQueries(), UnorderedElementsAre("p", "pi", "p")) << "no request for the empty text";
}

TEST_F(SearchScreenTest, AnAdWithoutSuggestionURLNeverAsks) {
    openSearchScreen("search:no_suggestions");
    type("pizza");
    // settle lets anything queued run, so a request would have shown up by now.
    settle();
    EXPECT_TRUE(requestsTo("/suggest").empty());
    EXPECT_TRUE(screen()->suggestionTable()->isHidden());
}

TEST_F(SearchScreenTest, EmptyAndUnreadableAnswersLeaveTheTableEmpty) {
    openSearchScreen();
    type("pi");
    waitForSuggestions();
    // "pizzz" has no suggestions. The table stays visible but shows no rows, and the list is left
    // without a value.
    type("zzz"); // "pizzz": the server knows no such word
    waitForSuggestions();
    EXPECT_FALSE(screen()->suggestionTable()->isHidden()) << "visible, as it was";
    EXPECT_EQ(screen()->suggestionTable()->numberOfRowsInSection(0), 0);
    EXPECT_FALSE(screen()->suggestionList());


    // An answer that is not JSON empties the list the same way.
    app().handleKeyPress(platform::KeyName::BackSpace);
    app().handleKeyPress(platform::KeyName::BackSpace);
    app().handleKeyPress(platform::KeyName::BackSpace); // "pi" again
    waitForSuggestions();
    // The server's answer for "pi" has six entries, which shows the table was full just before the
    // unreadable answer.
    ASSERT_EQ(shownSuggestions().size(), 6u);
    // times=1 limits the fault to the next /suggest request, the one for "pie".
    armServer("path=/suggest&times=1&malformed=1");
    type("e");
    waitForSuggestions();
    EXPECT_FALSE(screen()->suggestionTable()->isHidden());
    EXPECT_EQ(screen()->suggestionTable()->numberOfRowsInSection(0), 0);
}

TEST_F(SearchScreenTest, SuggestionURLEscapesTheTextAndAppendsTheDemographics) {
    // The text is escaped byte by byte and appended as "&query=" to a base URL that already has a
    // query. For example, "fish & chips=yes" becomes fish%20%26%20chips=yes, and a literal %
    // becomes %25.
    struct Case {
        std::string text;
        std::string expected;
    } cases[] = {
        {"pizza pie", "http://s/suggest?ad=1&query=pizza%20pie"},
        // One query whatever it holds: "&", "+" and "#" would start a pair, read as a blank or
        // end the query; "=" inside a value is harmless and stays.
        {"fish & chips=yes", "http://s/suggest?ad=1&query=fish%20%26%20chips=yes"},
        {"c++ #1", "http://s/suggest?ad=1&query=c%2B%2B%20%231"},
        {"caf\xC3\xA9 100%", "http://s/suggest?ad=1&query=caf%C3%A9%20100%25"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TapvertSearchViewController::suggestionRequestURL("http://s/suggest?ad=1", c.text, {}), c.expected);
    // The demographics follow the query in the order given. Brackets in their keys are escaped to
    // %5B and %5D, and the space in "94 000" becomes %20.
    EXPECT_EQ(TapvertSearchViewController::suggestionRequestURL("http://s/suggest?ad=1", "p",
                                                                {{"d[gender]", "f"}, {"d[pc]", "94 000"}}),
              "http://s/suggest?ad=1&query=p&d%5Bgender%5D=f&d%5Bpc%5D=94%20000");

    // What the server receives.
    publisher->postal = "94000";
    openSearchScreen();
    // "s" and then "s " send two requests, and the second one ends in %20.
    type("s");
    app().insertText(" ");
    waitForSuggestions();
    std::vector<std::string> rawQueries;
    // rawQuery keeps the escapes as they were sent, so what the server decodes cannot hide them.
    for (const auto& request : requestsTo("/suggest")) rawQueries.push_back(request.rawQuery);
    // The two requests travel side by side: either may be logged first.
    EXPECT_THAT(rawQueries, UnorderedElementsAre(HasSubstr("&query=s&d%5Bpc%5D=94000"),
                                                 HasSubstr("&query=s%20&d%5Bpc%5D=94000")));
}

TEST_F(SearchScreenTest, TheTableEndsAboveTheKeyboardAndReachesTheBottomWhenItHides) {
    // With a 216-point keyboard, the table is 460 − 48 − 216 = 196 tall.
    Keyboard::shared().setHeight(216);
    openSearchScreen();
    EXPECT_EQ(screen()->suggestionTable()->frame(), Rect(0, 48, 320, 460 - 48 - 216));
    // The table follows the keyboard: it regains full height when the field gives up focus, and
    // shrinks again when the field takes it back.
    screen()->searchBar()->resignFirstResponder();
    EXPECT_EQ(screen()->suggestionTable()->frame(), Rect(0, 48, 320, 460 - 48));
    screen()->searchBar()->becomeFirstResponder();
    EXPECT_EQ(screen()->suggestionTable()->frame(), Rect(0, 48, 320, 460 - 48 - 216));
}

TEST_F(SearchScreenTest, ChoosingASuggestionSendsOneClickWithTheQueryAndTheDemographics) {
    searchAndExpectOneClick(/*chooseSecondRow=*/true, "pizza delivery");
}

TEST_F(SearchScreenTest, ReturnSendsTheTypedTextAsTheQuery) {
    searchAndExpectOneClick(/*chooseSecondRow=*/false, "piz");
}

// Return in an empty field sends no click and shows no spinner.
TEST_F(SearchScreenTest, ASearchWithoutTextDoesNothing) {
    openSearchScreen();
    app().handleKeyPress(platform::KeyName::Return);
    settle();
    EXPECT_TRUE(requestsTo("/click").empty());
    EXPECT_FALSE(screen()->spinner());
}

TEST_F(SearchScreenTest, CancelGivesTheScreenBackWithTheReverseSlide) {
    openSearchScreen();
    auto search = screen();
    auto field = search->searchBar()->searchBar();
    // The cancel button's centre is converted out of the field's coordinates so that the tap lands
    // on it.
    tap(field->convertPoint(field->cancelButtonFrame()->center(), nullptr));
    // The focus and the keyboard go away at once, before any time passes.
    EXPECT_FALSE(app().firstResponder());
    EXPECT_FALSE(Keyboard::shared().isVisible());

    // After the 0.4 s fade-out, the host window is key again and the banner's picture slides while
    // the banner itself stays hidden. After a further 0.72 s the picture is gone and the banner
    // shows.
    loop().advance(0.4 + 0.01);
    EXPECT_TRUE(hostWindow->isKeyWindow());
    ASSERT_TRUE(search->screenshotOfAd()) << "the banner's picture slides home";
    EXPECT_TRUE(banner->isHidden());
    loop().advance(0.72);
    EXPECT_FALSE(search->screenshotOfAd());
    EXPECT_FALSE(banner->isHidden());
    EXPECT_EQ(TapvertModalViewController::onScreenModalViewController(), nullptr);
    EXPECT_TRUE(requestsTo("/click").empty());
}

// The banner may bring a fresh ad while the search's click is on its way; the answer still
// leads to the results page and gives the screen back.
TEST_F(SearchScreenTest, SearchAnsweredAfterAFreshAdReplacedTheSearchedOneStillOpensTheResults) {
    openSearchScreen();
    // Delays the next /click answer by half a second, so the fresh ad loads before the search's
    // answer arrives.
    armServer("path=/click&times=1&delay=0.5");
    type("pie");
    app().handleKeyPress(platform::KeyName::Return);
    // A text ad, so that the fresh ad is a different ad from the searched one.
    publisher->testAction = "text";
    auto searched = controller()->currentlyDisplayedAd();
    banner->requestFreshAd();
    ASSERT_TRUE(waitFor([&] { return !controller()->loadingAd(); }));
    ASSERT_NE(controller()->currentlyDisplayedAd(), searched) << "the fresh ad came first";

    ASSERT_TRUE(waitFor([&] { return !app().openedURLs().empty(); }));
    // ElementsAre with one matcher means exactly one URL was opened, and it carries the search
    // text.
    EXPECT_THAT(app().openedURLs(), ElementsAre(HasSubstr("/static/pages/search.html?q=pie")));
    loop().advance(2);
    EXPECT_EQ(TapvertModalViewController::onScreenModalViewController(), nullptr);
    EXPECT_EQ(requestsTo("/click").size(), 1u);
}

TEST_F(SearchScreenTest, AFailedSearchClickGivesTheScreenBack) {
    // The selector makes the server answer the click with an error, so no landing page is opened.
    openSearchScreen("search:click_500");
    type("pie");
    app().handleKeyPress(platform::KeyName::Return);
    settle(); // the click fails, and the screen fades out
    EXPECT_EQ(requestsTo("/click").size(), 1u);
    EXPECT_TRUE(app().openedURLs().empty());
    // The 0.72 s slide then brings the banner back and leaves no screen showing.
    loop().advance(0.72 + 0.01);
    EXPECT_EQ(TapvertModalViewController::onScreenModalViewController(), nullptr);
    EXPECT_FALSE(banner->isHidden());
}

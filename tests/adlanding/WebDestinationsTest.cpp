// The embedded browser and the canvas on real WebKit against the local ad server, in-process:
// bars, spinner and title, the link policy on real taps, load-error alerts, Done; the canvas's
// geometry, probe, content hand-over and bridge. The run loop is on the manual clock; page
// loads are real and settle before virtual time moves. (A canvas page that is not ours is
// tried on the program itself, in LandingEndToEndTest.)

#include "tests/ads/AdTestEnvironment.h"

#include "ads/core/TapvertAdServers.h"
#include "ads/core/TapvertLocalizer.h"
#include "ads/landing/TapvertBrowserController.h"
#include "ads/landing/TapvertCanvasController.h"
#include "platform/ui/controls/AlertView.h"
#include "platform/ui/controls/ModalPanel.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/core/Window.h"
#include "ads/core/TapvertURLDownload.h"

#include <gmock/gmock.h>

#include <regex>

using namespace adtest;
using namespace tapvert;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class WebDestinationsTest : public AdTest {
protected:
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
        GTEST_SKIP() << "real WebKit is left out of the sanitizer run";
#endif
        AdTest::SetUp();
        ASSERT_TRUE(platform::WebView::isAvailable()) << "no display";
        hostWindow = std::make_shared<platform::Window>(platform::Rect{0, 0, 320, 480});
        banner = std::make_shared<platform::View>(platform::Rect{0, 432, 320, 48});
        hostWindow->addSubview(banner);
        hostWindow->makeKeyAndVisible();
    }
    void TearDown() override {
        browser.reset();
        canvas.reset();
        for (auto& panel : platform::ModalPanel::shownPanels()) panel->dismissWithClickedButtonIndex(0);
        // Pages dropped mid-load finish closing down in WebKit's own time.
        loop().runUntil([] { return false; }, 0.3);
        AdTest::TearDown();
        platform::Application::shared().resetForTesting();
    }

    std::string page(const std::string& path) const { return server().baseURL() + path; }
    static platform::Application& app() { return platform::Application::shared(); }
    static std::string localized(const std::string& key) {
        return TapvertLocalizer::sharedLocalizer()->localizedStringForKey(key);
    }

    // Presents the browser on `path` and waits until the page has loaded and it is shown.
    void openBrowser(const std::string& path) {
        browser = TapvertBrowserController::create();
        browser->presentBrowserFromView(banner, *platform::URL::parse(page(path)));
        loop().advance(0.81);
        ASSERT_TRUE(waitFor([&] { return !browser->webView()->isLoading(); }));
        loop().advance(0.01);
    }
    // Taps, as a person would, the element of the shown page with `id`.
    void tapElement(platform::WebView& webView, const std::string& id) {
        const std::string box = webView.stringByEvaluatingJavaScript(
            "(function(){var e=document.getElementById('" + id + "');e.scrollIntoView({block:'center'});"
            "var r=e.getBoundingClientRect();"
            "return Math.round(r.left+r.width/2)+','+Math.round(r.top+r.height/2);})()");
        std::smatch match;
        ASSERT_TRUE(std::regex_match(box, match, std::regex("(-?\\d+),(-?\\d+)"))) << id << ": " << box;
        const platform::Point onScreen =
            webView.convertPoint({std::stod(match[1]), std::stod(match[2])}, nullptr);
        const platform::Point screen = webView.window()->convertPointToScreen(onScreen);
        app().sendTouch(platform::TouchPhase::Began, screen);
        app().sendTouch(platform::TouchPhase::Ended, screen);
        // The page hears the press in WebKit's own time: give it half a real second.
        loop().runUntil([] { return false; }, 0.5);
        loop().advance(0.05);
    }
    // A freshly loaded offscreen page takes its first press as focus only: press somewhere
    // inert first, as a person's first click on a window would.
    void focusPage(platform::WebView& webView, const std::string& inertId) { tapElement(webView, inertId); }
    std::string titleShown() const { return browser->topToolbar()->title(); }
    std::string pageURL() const {
        auto url = browser->webView()->url();
        return url ? url->absoluteString() : std::string();
    }
    // A request to the server's control paths, done before it returns.
    void control(const std::string& pathAndQuery) {
        auto download = TapvertURLDownload::create();
        auto token = std::make_shared<int>();
        bool done = false;
        download->setDelegate(std::weak_ptr<void>(token));
        download->setSuccessSelector([&](auto&) { done = true; });
        download->setFailureSelector([&](auto&) { done = true; });
        download->loadContentsOfURLAtString(page(pathAndQuery));
        ASSERT_TRUE(waitFor([&] { return done; }));
    }
    static std::vector<std::string> alertMessages() {
        std::vector<std::string> messages;
        for (auto& panel : platform::ModalPanel::shownPanels()) messages.push_back(panel->message());
        return messages;
    }

    std::shared_ptr<platform::Window> hostWindow;
    std::shared_ptr<platform::View> banner;
    std::shared_ptr<TapvertBrowserController> browser;
    std::shared_ptr<TapvertCanvasController> canvas;
};

} // namespace

TEST_F(WebDestinationsTest, BrowserShowsThePageBetweenItsBarsWithTitleOnceLoaded) {
    // The page answers a little late, so the loading state can be seen.
    loop().setSettleLimit(0.2);
    browser = TapvertBrowserController::create();
    browser->presentBrowserFromView(banner, *platform::URL::parse(page("/static/pages/landing.html?delay=1")));
    loop().advance(0.81);
    ASSERT_TRUE(browser->isKeyWindow());
    EXPECT_EQ(browser->webView()->frame(), (platform::Rect{0, 44, 320, 372}));
    EXPECT_EQ(browser->topToolbar()->frame(), (platform::Rect{0, 0, 320, 44}));
    EXPECT_EQ(browser->bottomToolbar()->frame(), (platform::Rect{0, 416, 320, 44}));
    ASSERT_TRUE(browser->spinner()) << "spinning while the page loads";
    EXPECT_EQ(browser->spinner()->frame(), (platform::Rect{150, 12, 20, 20}));
    EXPECT_EQ(titleShown(), "");
    ASSERT_TRUE(browser->topToolbar()->leftButton());
    EXPECT_EQ(browser->topToolbar()->leftButton()->accessibilityLabel(), "Done");
    auto labels = [&] {
        std::vector<std::string> all;
        for (auto& item : browser->bottomToolbar()->items())
            if (!item->isSpace()) all.push_back(item->label());
        return all;
    };
    EXPECT_THAT(labels(), ElementsAre("Back", "Forward", "Stop", "Action"));

    ASSERT_TRUE(waitFor([&] { return !browser->webView()->isLoading(); }));
    loop().advance(0.01);
    EXPECT_FALSE(browser->spinner());
    EXPECT_EQ(titleShown(), "Tollywump Pro");
    EXPECT_THAT(labels(), ElementsAre("Back", "Forward", "Refresh", "Action"));
    EXPECT_FALSE(browser->bottomToolbar()->items()[0]->isEnabled()) << "nothing to go back to";
}

TEST_F(WebDestinationsTest, TappedLinksFollowThePolicy) {
    openBrowser("/static/pages/landing.html");
    const std::string landing = pageURL();
    focusPage(*browser->webView(), "where");

    tapElement(*browser->webView(), "call");
    EXPECT_THAT(app().openedURLs(), ElementsAre("tel://5550100"));
    EXPECT_EQ(pageURL(), landing) << "the browser stays on its page";

    tapElement(*browser->webView(), "mail");
    tapElement(*browser->webView(), "video");
    tapElement(*browser->webView(), "file");
    tapElement(*browser->webView(), "store");
    EXPECT_THAT(app().openedURLs(), ElementsAre("tel://5550100", "mailto:hello@tollywump.example",
                                                "http://www.youtube.com/watch?v=tollywump",
                                                "http://apps.tollystore.example/store/app/tollywump-pro/id284417350?mt=8"))
        << "the video page and the store go out; the file URL goes nowhere";
    EXPECT_EQ(pageURL(), landing);
    EXPECT_THAT(alertMessages(), IsEmpty());

    tapElement(*browser->webView(), "next");
    ASSERT_TRUE(waitFor([&] { return pageURL().find("page=2") != std::string::npos && !browser->webView()->isLoading(); }));
    loop().advance(0.01);
    EXPECT_EQ(titleShown(), "Tollywump Pro, page 2");
    EXPECT_TRUE(browser->bottomToolbar()->items()[0]->isEnabled()) << "back is possible now";
}

TEST_F(WebDestinationsTest, ScriptsCannotSendURLsOutOfTheApp) {
    openBrowser("/static/pages/landing.html");
    browser->webView()->stringByEvaluatingJavaScript("location.href = 'tel://5550199'; 'ok'");
    loop().runUntil([] { return false; }, 0.5); // WebKit decides on the navigation in its own time
    EXPECT_THAT(app().openedURLs(), IsEmpty());
}

TEST_F(WebDestinationsTest, TheAdsOwnRedirectsFollowThePolicyAsItsTapDid) {
    // An ad's URL often redirects to where it really leads: that is still the person's tap.
    const std::string store = "http://apps.tollystore.example/store/app/tollywump-pro/id284417350?mt=8";
    const char* destinations[] = {"tel://5550100", store.c_str()};
    for (const char* destination : destinations) {
        SCOPED_TRACE(destination);
        app().resetForTesting();
        openBrowser(std::string("/redirect?n=1&to=") + destination);
        EXPECT_THAT(app().openedURLs(), ElementsAre(destination));
        EXPECT_THAT(alertMessages(), IsEmpty());
    }
    // Once the page has loaded, its scripts are no tap.
    browser->webView()->loadRequest(platform::WebRequest{*platform::URL::parse(page("/static/pages/landing.html"))});
    ASSERT_TRUE(waitFor([&] { return !browser->webView()->isLoading(); }));
    browser->webView()->stringByEvaluatingJavaScript("location.href = 'tel://5550199'; 'ok'");
    loop().runUntil([] { return false; }, 0.5); // WebKit decides on the navigation in its own time
    EXPECT_THAT(app().openedURLs(), ElementsAre(store));
}

TEST_F(WebDestinationsTest, FailedLoadShowsItsAlertAndKeepsTheBrowser) {
    openBrowser("/static/pages/landing.html?status=404");
    const std::string refused = "http://127.0.0.1:" + std::to_string(testsupport::closedLoopbackPort()) + "/";
    browser->webView()->loadRequest(platform::WebRequest{*platform::URL::parse(refused)});
    ASSERT_TRUE(waitFor([&] { return !platform::ModalPanel::shownPanels().empty(); }));
    auto alert = platform::ModalPanel::shownPanels().front();
    EXPECT_EQ(alert->title(), localized("Whoops"));
    EXPECT_EQ(alert->message(), localized("Couldn't connect to that page."));
    EXPECT_EQ(alert->buttonTitleAtIndex(0), localized("Ok"));
    EXPECT_TRUE(browser->modalWindow()) << "the browser stays open";
}

TEST_F(WebDestinationsTest, ActionSheetOpensThePageOutsideOrMailsItsLinkWhole) {
    openBrowser("/static/pages/landing.html?page=2&x=a%20b");
    auto press = [&](int index) {
        browser->systemAction();
        auto panels = platform::ModalPanel::shownPanels();
        ASSERT_EQ(panels.size(), 1u);
        auto sheet = panels.front();
        EXPECT_EQ(sheet->title(), "");
        ASSERT_EQ(sheet->numberOfButtons(), 3);
        EXPECT_EQ(sheet->buttonTitleAtIndex(0), localized("Launch Safari"));
        EXPECT_EQ(sheet->buttonTitleAtIndex(1), localized("Email link"));
        EXPECT_EQ(sheet->buttonTitleAtIndex(2), localized("Cancel"));
        EXPECT_EQ(sheet->cancelButtonIndex(), 2);
        sheet->clickButtonAtIndex(index);
        loop().advance(0.5);
    };
    press(2);
    EXPECT_THAT(app().openedURLs(), IsEmpty()) << "Cancel does nothing";
    press(0);
    press(1);
    // The link travels whole in the body: its "?", "&" and "=" cannot end the field early.
    EXPECT_THAT(app().openedURLs(),
                ElementsAre(page("/static/pages/landing.html?page=2&x=a%20b"),
                            "mailto:?subject=Tollywump%20Pro,%20page%202&body=" + page("/static/pages/landing.html") +
                                "%3Fpage%3D2%26x%3Da%2520b"));
    EXPECT_TRUE(browser->modalWindow()) << "the browser stays open";
}

TEST_F(WebDestinationsTest, DoneGivesTheScreenBackAndKeepsThePageAliveTenSeconds) {
    openBrowser("/static/pages/landing.html");
    std::weak_ptr<platform::WebView> page = browser->webView();
    browser->dismissModal();
    loop().advance(0.81);
    EXPECT_TRUE(hostWindow->isKeyWindow());
    EXPECT_FALSE(browser->modalWindow());
    browser.reset();
    loop().advance(9.1); // 9.91 s after Done
    EXPECT_FALSE(page.expired()) << "kept alive after Done";
    loop().advance(0.1);
    EXPECT_TRUE(page.expired());
}

TEST_F(WebDestinationsTest, CanvasReceivesItsContentAndObeysItsButtons) {
    const std::string title = "Tollywump \"Pro\" \\ it's <b>loud</b>\n\xC3\xA9";
    canvas = TapvertCanvasController::create();
    canvas->presentCanvasFromView(banner, *platform::URL::parse(page("/static/pages/canvas-content.html?ad=7")), title);
    auto web = canvas->canvas();
    EXPECT_EQ(web->frame(), (platform::Rect{0, 82.5, 320, 295}));
    ASSERT_TRUE(waitFor([&] { return !web->initialLoad(); }));
    EXPECT_FALSE(web->viewWithTag(TapvertCanvasWebView::kSpinnerTag)) << "the spinner left";
    EXPECT_EQ(web->stringByEvaluatingJavaScript("tapvert.contentURL"), page("/static/pages/canvas-content.html?ad=7#sdk"));
    EXPECT_EQ(web->stringByEvaluatingJavaScript("tapvert.title"), title) << "exactly, quotes and backslash included";
    EXPECT_EQ(web->stringByEvaluatingJavaScript("document.querySelectorAll('b').length"), "0");
    EXPECT_FALSE(canvas->shouldAutorotateToInterfaceOrientation(3));
    EXPECT_TRUE(canvas->shouldAutorotateToInterfaceOrientation(1));

    loop().advance(0.81);
    ASSERT_EQ(TapvertModalViewController::onScreenModalViewController(), canvas);
    loop().advance(0.5);
    EXPECT_DOUBLE_EQ(canvas->background()->backgroundColor()->alpha, 1.0) << "darkened once shown";

    // A script's launch is no tap; the page's own button is.
    web->stringByEvaluatingJavaScript("tapvert.launch('http://example.com/'); 'ok'");
    loop().runUntil([] { return false; }, 0.5); // WebKit decides on the navigation in its own time
    EXPECT_THAT(app().openedURLs(), IsEmpty());
    focusPage(*web, "title");
    tapElement(*web, "open");
    EXPECT_THAT(app().openedURLs(), ElementsAre(page("/static/pages/canvas-content.html?ad=7")));

    tapElement(*web, "close");
    loop().advance(0.81);
    EXPECT_FALSE(canvas->modalWindow());
    EXPECT_TRUE(hostWindow->isKeyWindow());
}

TEST_F(WebDestinationsTest, ContentShownInPlaceOfTheCanvasPageStillLaunchesAndCloses) {
    // A canvas page may show the content in place of itself rather than in a frame: the content
    // then speaks to the app on its own, and is all there is to close the canvas with.
    canvas = TapvertCanvasController::create();
    canvas->presentCanvasFromView(banner, *platform::URL::parse(page("/static/pages/canvas-content.html?ad=7#offer")), "T");
    auto web = canvas->canvas();
    ASSERT_TRUE(waitFor([&] { return !web->initialLoad(); }));
    EXPECT_EQ(web->stringByEvaluatingJavaScript("tapvert.contentURL"),
              page("/static/pages/canvas-content.html?ad=7#offer#sdk"))
        << "the content's own fragment stays, \"#sdk\" after it";
    loop().advance(0.81);

    web->stringByEvaluatingJavaScript("location.href = tapvert.contentURL; 'ok'");
    auto contentShown = [&] {
        auto shown = web->url();
        return shown && shown->path() == "/static/pages/canvas-content.html" && !web->isLoading();
    };
    ASSERT_TRUE(waitFor(contentShown));
    loop().advance(0.01);
    EXPECT_EQ(web->stringByEvaluatingJavaScript("document.getElementById('mark').textContent"),
              "Opened by the ad library (#sdk).");

    focusPage(*web, "mark");
    tapElement(*web, "outside");
    EXPECT_THAT(app().openedURLs(), ElementsAre(page("/static/pages/landing.html")));
    EXPECT_TRUE(canvas->modalWindow()) << "launching leaves the canvas open";

    web->stringByEvaluatingJavaScript("location.href = 'tapvert://closecanvas'; 'ok'");
    loop().runUntil([] { return false; }, 0.5); // WebKit decides on the navigation in its own time
    loop().advance(0.81);
    EXPECT_FALSE(canvas->modalWindow()) << "closed";
    EXPECT_TRUE(hostWindow->isKeyWindow()) << "the screen given back";
}

TEST_F(WebDestinationsTest, CanvasWhosePageCannotLoadClosesAtOnceWithoutAnAlert) {
    tapvert::TapvertAdServers::setStaticContentBaseURL("http://127.0.0.1:" +
                                                       std::to_string(testsupport::closedLoopbackPort()));
    canvas = TapvertCanvasController::create();
    canvas->presentCanvasFromView(banner, *platform::URL::parse(page("/static/pages/canvas-content.html?ad=7")), "T");
    ASSERT_TRUE(waitFor([&] { return !canvas->modalWindow() || !canvas->canvas() || !canvas->canvas()->initialLoad(); }));
    loop().advance(0.81);
    EXPECT_FALSE(canvas->modalWindow()) << "closed";
    EXPECT_TRUE(hostWindow->isKeyWindow()) << "the screen given back";
    EXPECT_THAT(alertMessages(), IsEmpty());
    EXPECT_THAT(app().openedURLs(), IsEmpty());
}

// WebView on real WebKitGTK, against the local ad server: loads and their callbacks, the
// navigation question, failure codes, history, script evaluation and the page's picture in
// the compositor's frame. The run loop is on the manual clock; network and WebKit work is
// real and settles before virtual time moves.

#include "platform/web/WebView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/net/URLError.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/core/Compositor.h"
#include "platform/ui/core/Window.h"
#include "tests/support/DevServerProcess.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::Error;
using platform::URL;
using platform::WebNavigation;
using platform::WebNavigationType;
using platform::WebRequest;
using platform::WebView;

// Remembers every callback in order, and answers the navigation question with `policy`.
class RecordingDelegate : public platform::WebViewDelegate {
public:
    // The navigation and an "ask <address>" event are recorded before the policy is consulted, so
    // refused navigations are recorded too. With no policy set, every navigation is allowed.
    bool shouldStartLoad(WebView&, const WebNavigation& navigation) override {
        navigations.push_back(navigation);
        events.push_back("ask " + navigation.url.absoluteString());
        return policy ? policy(navigation) : true;
    }
    void didStartLoad(WebView&) override { events.push_back("start"); }
    // The finished count is never reset by the fixture, so it counts every load finished since the
    // test began.
    void didFinishLoad(WebView&) override {
        events.push_back("finish");
        ++finished;
    }
    // The code goes into the event text, so tests comparing the event list also see which failure
    // came.
    void didFailLoad(WebView&, const Error& error) override {
        events.push_back("fail " + std::to_string(error.code));
        errors.push_back(error);
    }

    // Set by a test to refuse navigations; it may be changed between loads, and the next ask uses
    // the new one.
    std::function<bool(const WebNavigation&)> policy;
    std::vector<std::string> events;
    std::vector<WebNavigation> navigations;
    std::vector<Error> errors;
    int finished = 0;
};

class WebViewTest : public ::testing::Test {
protected:
    // The manual clock means virtual time moves only when a test advances it. Both assertions stop
    // the test before a view is made if there is no display or no server. The delegate is attached
    // before any load so the first ask is recorded.
    void SetUp() override {
        loop().useManualClock();
        app().resetForTesting();
        app().setLaunchesURLs(false);
        ASSERT_TRUE(WebView::isAvailable()) << "no display";
        ASSERT_TRUE(server_.isRunning()) << server_.startError();
        view_ = std::make_shared<WebView>(platform::Rect{0, 0, 320, 240});
        view_->setDelegate(delegate_);
    }
    // The view and window go first, and the loop then runs the callbacks their release leaves
    // behind before the application is reset for the next test.
    void TearDown() override {
        view_.reset();
        window_.reset();
        loop().runUntilIdle();
        app().resetForTesting();
    }

    static platform::RunLoop& loop() { return platform::RunLoop::main(); }
    static platform::Application& app() { return platform::Application::shared(); }

    // Joins the server's base with a path, e.g. "/static/iphone/canvas.html" gives that page on
    // the local server.
    std::string page(const std::string& path) const { return server_.baseURL() + path; }
    // Dereferences the parse result unchecked, so callers pass only addresses that parse.
    static URL url(const std::string& text) { return *URL::parse(text); }

    // The timeout runs on the loop's clock, as the time-out test shows, so the 60 s default
    // matters only if a test advances that far.
    void load(const std::string& address, double timeout = 60.0,
              platform::WebCachePolicy policy = platform::WebCachePolicy::UseProtocolCachePolicy) {
        view_->loadRequest(WebRequest{url(address), policy, timeout});
    }
    // Waits (in real time) for the load in progress to finish or fail.
    bool loadEnds() {
        size_t before = delegate_->finished + delegate_->errors.size();
        (void)before;
        return loop().runUntil([&] { return !view_->isLoading() && (delegate_->finished > 0 || !delegate_->errors.empty()); },
                               20.0);
    }
    // The count is cumulative: the history test waits for 1, 2, 3 and then 4. Requiring that
    // nothing is loading keeps an earlier finish from ending the wait while a new load runs. After
    // 20 s it returns false, which the tests assert against.
    bool finishedLoads(int count) {
        return loop().runUntil([&] { return delegate_->finished >= count && !view_->isLoading(); }, 20.0);
    }
    // The frame is set before the view joins the 320×480 window. Pixel checks use window points: a
    // frame of {0, 100, 320, 200} covers rows 100 to 300, so (160, 200) falls inside it and (160,
    // 350) below it.
    void showInWindow(const platform::Rect& frame) {
        window_ = std::make_shared<platform::Window>(platform::Rect{0, 0, 320, 480});
        window_->makeKeyAndVisible();
        view_->setFrame(frame);
        window_->addSubview(view_);
    }
    // A press and release at `point` (screen points), as the shells send them.
    void click(platform::Point point) {
        // The loop runs between press and release so the press is handled before the release
        // arrives.
        app().sendTouch(platform::TouchPhase::Began, point);
        loop().runUntilIdle();
        app().sendTouch(platform::TouchPhase::Ended, point);
    }

    // Made per test; SetUp asserts that it is running before anything loads.
    testsupport::DevServerProcess server_;
    // Shared into the view by SetUp while the test keeps its own reference to read what was
    // recorded.
    std::shared_ptr<RecordingDelegate> delegate_ = std::make_shared<RecordingDelegate>();
    std::shared_ptr<WebView> view_;
    std::shared_ptr<platform::Window> window_;
};

// A plain request is asked about as type Other, not user initiated and in the main frame. The ask
// comes before "start", and "finish" follows with no failure in between.
TEST_F(WebViewTest, LoadAsksTheDelegateThenReportsStartAndFinish) {
    EXPECT_FALSE(view_->url());
    load(page("/"));
    ASSERT_TRUE(finishedLoads(1));

    EXPECT_EQ(delegate_->events, (std::vector<std::string>{"ask " + page("/"), "start", "finish"}));
    const WebNavigation& navigation = delegate_->navigations.at(0);
    EXPECT_EQ(navigation.type, WebNavigationType::Other);
    EXPECT_FALSE(navigation.userInitiated);
    EXPECT_TRUE(navigation.mainFrame);
    EXPECT_EQ(view_->url()->absoluteString(), page("/"));
    EXPECT_EQ(view_->title(), "tapvert-devserver");
    EXPECT_FALSE(view_->isLoading());
}

// Each case clears the errors, loads, and waits for the first failure. The size check after it
// catches a second report for the same load. A port with nothing listening gives a refusal, and a
// name under ".invalid" never resolves. Across all three cases nothing finishes.
TEST_F(WebViewTest, FailedLoadsReportURLLoadingCodes) {
    struct Case {
        std::string address;
        long code;
    };
    const std::string refused = "http://127.0.0.1:" + std::to_string(testsupport::closedLoopbackPort()) + "/";
    for (const Case& c : {Case{refused, platform::URLError::CannotConnectToHost},
                          Case{"http://nowhere.invalid/", platform::URLError::CannotFindHost},
                          Case{"nosuchscheme://page", platform::URLError::UnsupportedURL}}) {
        SCOPED_TRACE(c.address);
        delegate_->errors.clear();
        load(c.address);
        ASSERT_TRUE(loop().runUntil([&] { return !delegate_->errors.empty(); }, 20.0));
        EXPECT_EQ(delegate_->errors.front().domain, platform::URLError::kDomain);
        EXPECT_EQ(delegate_->errors.front().code, c.code);
        EXPECT_EQ(delegate_->errors.size(), 1u);
    }
    EXPECT_EQ(delegate_->finished, 0);
}

// Waiting for two events, the ask and the start, makes sure the load has begun before time moves.
// 1.9 s stays under the 2 s timeout; 0.2 s more reaches 2.1 s and crosses it. The failure then
// arrives through the loop.
TEST_F(WebViewTest, LoadWithoutProgressTimesOut) {
    // The server holds its answer back for 10 s; virtual time runs out after 2.
    loop().setSettleLimit(0.3);
    load(page("/?delay=10"), 2.0);
    ASSERT_TRUE(loop().runUntil([&] { return delegate_->events.size() >= 2; }));
    loop().advance(1.9);
    EXPECT_TRUE(delegate_->errors.empty());
    loop().advance(0.2);
    ASSERT_TRUE(loop().runUntil([&] { return !delegate_->errors.empty(); }));
    EXPECT_EQ(delegate_->errors.front().code, platform::URLError::TimedOut);
    EXPECT_EQ(delegate_->errors.size(), 1u);
    EXPECT_FALSE(view_->isLoading());
}

// Stopping only once the load is both running and started makes the stop cancel a load in flight
// rather than one not yet begun.
TEST_F(WebViewTest, StoppingALoadReportsCancelled) {
    load(page("/?delay=10"));
    ASSERT_TRUE(loop().runUntil([&] { return view_->isLoading() && delegate_->events.size() >= 2; }));
    view_->stopLoading();
    ASSERT_TRUE(loop().runUntil([&] { return !delegate_->errors.empty(); }));
    EXPECT_EQ(delegate_->errors.front().code, platform::URLError::Cancelled);
    EXPECT_FALSE(view_->isLoading());
}

// The events are cleared after the first load so only the second load's callbacks are seen. The
// one-second advance gives a start, finish or failure time to show up; only the ask comes, and the
// view keeps the first page's address.
TEST_F(WebViewTest, RefusedNavigationIsNeitherLoadedNorAFailure) {
    load(page("/"));
    ASSERT_TRUE(finishedLoads(1));
    delegate_->policy = [](const WebNavigation&) { return false; };
    delegate_->events.clear();

    load(page("/static/iphone/canvas.html"));
    loop().advance(1.0);
    ASSERT_TRUE(loop().runUntil([&] { return !view_->isLoading(); }));
    EXPECT_EQ(delegate_->events, (std::vector<std::string>{"ask " + page("/static/iphone/canvas.html")}));
    EXPECT_EQ(view_->url()->absoluteString(), page("/"));
}

// Going back and forward each finish a load of their own, so the cumulative count rises to 3 and
// then 4. Going back is asked about as BackForward.
TEST_F(WebViewTest, GoesBackAndForwardThroughHistory) {
    load(page("/"));
    ASSERT_TRUE(finishedLoads(1));
    EXPECT_FALSE(view_->canGoBack());
    load(page("/static/iphone/canvas.html"));
    ASSERT_TRUE(finishedLoads(2));
    ASSERT_TRUE(view_->canGoBack());
    EXPECT_FALSE(view_->canGoForward());

    view_->goBack();
    ASSERT_TRUE(finishedLoads(3));
    EXPECT_EQ(view_->url()->absoluteString(), page("/"));
    EXPECT_EQ(delegate_->navigations.back().type, WebNavigationType::BackForward);
    ASSERT_TRUE(view_->canGoForward());

    view_->goForward();
    ASSERT_TRUE(finishedLoads(4));
    EXPECT_EQ(view_->url()->absoluteString(), page("/static/iphone/canvas.html"));
    EXPECT_FALSE(view_->canGoForward());
}

TEST_F(WebViewTest, CachePolicyReachesTheServerAsRequestHeaders) {
    struct Case {
        platform::WebCachePolicy policy;
        std::string cacheControl;
        std::string pragma;
    };
    using P = platform::WebCachePolicy;
    int loads = 0;
    for (const Case& c : {Case{P::ReloadIgnoringLocalAndRemoteCacheData, "no-cache", "no-cache"},
                          Case{P::ReloadIgnoringLocalCacheData, "no-cache", ""},
                          Case{P::ReloadRevalidatingCacheData, "max-age=0", ""}}) {
        SCOPED_TRACE(int(c.policy));
        server_.clearRequestLog();
        load(page("/?n=" + std::to_string(loads)), 60.0, c.policy);
        ASSERT_TRUE(finishedLoads(++loads));
        auto log = server_.requestLog();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.front().headers["Cache-Control"], c.cacheControl);
        EXPECT_EQ(log.front().headers["Pragma"], c.pragma);
    }
}

// Results come back as text: the division gives "20.5" and true gives "true". Undefined, null, a
// thrown error and an unknown name all give "". The escaped accents come back as UTF-8 bytes, and
// the title's quote and backslash come back unescaped.
TEST_F(WebViewTest, ScriptResultsAsStrings) {
    view_->loadHTMLString("<title>Quotes \" and \\ here</title><script>var n = 41;</script>", url(page("/")));
    ASSERT_TRUE(finishedLoads(1));
    struct Case {
        std::string script;
        std::string result;
    };
    for (const Case& c : {Case{"'a' + 'b'", "ab"}, Case{"n + 1", "42"}, Case{"n / 2", "20.5"}, Case{"true", "true"},
                          Case{"undefined", ""}, Case{"null", ""}, Case{"throw new Error('no')", ""},
                          Case{"'\\u00e9t\\u00e9'", "\xC3\xA9t\xC3\xA9"}, Case{"document.title", "Quotes \" and \\ here"},
                          Case{"nosuchname.property", ""}}) {
        EXPECT_EQ(view_->stringByEvaluatingJavaScript(c.script), c.result) << c.script;
    }
    EXPECT_EQ(view_->title(), "Quotes \" and \\ here");
}

// The busy loop runs 1.5 s against a 0.2 s limit, so the first call gives up empty. The second
// call's 10 s limit outlasts the busy script.
TEST_F(WebViewTest, ScriptThatOutlastsItsTimeOutAnswersEmpty) {
    view_->loadHTMLString("<p>busy</p>", url(page("/")));
    ASSERT_TRUE(finishedLoads(1));
    EXPECT_EQ(view_->stringByEvaluatingJavaScript("var t = Date.now(); while (Date.now() - t < 1500) {} 'late'", 0.2), "");
    // The page is still there, and answers once the busy script is done.
    EXPECT_EQ(view_->stringByEvaluatingJavaScript("'after'", 10.0), "after");
}

// The posted callback runs while the outer call waits for its answer; the nested call returns ""
// at once instead of starting a second wait. The outer call still gets its answer, and a later
// call works normally.
TEST_F(WebViewTest, ScriptEvaluationInsideAWaitAnswersEmptyAtOnce) {
    view_->loadHTMLString("<p>page</p>", url(page("/")));
    ASSERT_TRUE(finishedLoads(1));
    std::string inner = "not run";
    // Runs during the outer call's nested wait, as any callback of the loop could.
    loop().post([&] { inner = view_->stringByEvaluatingJavaScript("'inner'"); });
    EXPECT_EQ(view_->stringByEvaluatingJavaScript("'outer'"), "outer");
    EXPECT_EQ(inner, "");
    EXPECT_EQ(view_->stringByEvaluatingJavaScript("'again'"), "again");
}

// The policy refuses "/next", so the link is never followed and each case starts from the same
// page. The link is a 200 px block filling the view, so window point (160, 200), which is y 100 in
// a view placed at y 100, lands on it. Only the real press and release counts as user initiated;
// both script clicks do not.
TEST_F(WebViewTest, OnlyARealClickIsUserInitiated) {
    showInWindow({0, 100, 320, 200});
    delegate_->policy = [](const WebNavigation& navigation) { return navigation.url.path() != "/next"; };
    view_->loadHTMLString("<style>body{margin:0} a{display:block;height:200px}</style>"
                          "<a id=link href='/next'>next</a>",
                          url(page("/")));
    ASSERT_TRUE(finishedLoads(1));

    struct Case {
        std::string how;
        std::function<void()> clickTheLink;
        bool userInitiated;
    };
    const Case cases[] = {
        {"a click by the page's script", [&] { view_->stringByEvaluatingJavaScript("setTimeout(() => link.click(), 0)"); }, false},
        {"a script we run", [&] { view_->stringByEvaluatingJavaScript("link.click()"); }, false},
        {"a press and release on the view", [&] { click({160, 200}); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Waiting for the count to grow past its value before the click skips navigations recorded
        // by earlier cases.
        size_t before = delegate_->navigations.size();
        c.clickTheLink();
        ASSERT_TRUE(loop().runUntil([&] { return delegate_->navigations.size() > before; }));
        const WebNavigation& navigation = delegate_->navigations.back();
        EXPECT_EQ(navigation.url.absoluteString(), page("/next"));
        EXPECT_EQ(navigation.type, WebNavigationType::LinkClicked);
        EXPECT_EQ(navigation.userInitiated, c.userInitiated);
        EXPECT_TRUE(navigation.mainFrame);
    }
    EXPECT_EQ(view_->url()->absoluteString(), page("/")) << "the refused link was not followed";
}

// The link targets the iframe, so its navigation is asked about as LinkClicked while the view
// itself does not start loading.
TEST_F(WebViewTest, SubFrameLoadsAreAskedAbout) {
    // Every navigation is asked about, a sub-frame's too (WebKit does not say which frame asks).
    view_->loadHTMLString("<iframe name=inner></iframe>"
                          "<a id=link target=inner href='/static/iphone/canvas.html'>in the frame</a>",
                          url(page("/")));
    ASSERT_TRUE(finishedLoads(1));
    delegate_->navigations.clear();
    view_->stringByEvaluatingJavaScript("link.click()");
    ASSERT_TRUE(loop().runUntil([&] { return !delegate_->navigations.empty(); }));
    EXPECT_EQ(delegate_->navigations[0].url.absoluteString(), page("/static/iphone/canvas.html"));
    EXPECT_EQ(delegate_->navigations[0].type, WebNavigationType::LinkClicked);
    EXPECT_FALSE(view_->isLoading()) << "a sub-frame's load is not the view's";
}

TEST_F(WebViewTest, PagePictureIsDrawnIntoTheScreenFrame) {
    showInWindow({0, 100, 320, 200});
    view_->loadHTMLString("<body style='margin:0;background:#ff0000'></body>", std::nullopt);
    ASSERT_TRUE(finishedLoads(1));
    loop().advance(0.1); // the picture taken after the load arrives before time moves

    // Drawn at scale 1.0, so frame pixels are window points: (160, 200) lies inside the view and
    // (160, 350) below its bottom edge at 300.
    platform::Compositor compositor(1.0);
    const platform::Image& frame = compositor.drawFrame();
    platform::Color inside = frame.pixelColor(160, 200);
    EXPECT_NEAR(inside.red, 1.0, 0.02);
    EXPECT_NEAR(inside.green, 0.0, 0.02);
    platform::Color outside = frame.pixelColor(160, 350);
    // Outside the view red must not dominate green, so the page's red does not spill past the
    // frame.
    EXPECT_LT(outside.red - outside.green, 0.5) << "the picture stays within the view";
}

TEST_F(WebViewTest, AFrameFilledAfterTheLoadIsPicturedBeforeVirtualTimeMoves) {
    showInWindow({0, 100, 320, 200});
    view_->loadHTMLString("<body style='margin:0;background:#000'>"
                          "<iframe id=frame style='border:0;width:320px;height:200px;background:#000'></iframe>",
                          url(page("/")));
    ASSERT_TRUE(finishedLoads(1));
    loop().advance(0.1);
    // As a canvas page is fed: its frame gets an address once the page itself has loaded. The
    // frame's document is one of the page's resources, not a load of the view.
    view_->stringByEvaluatingJavaScript("frame.src = '/static/pages/canvas-content.html'");
    // The frame's document is loaded as a page resource with no load callback to wait on, so this
    // advance alone must be enough for it to be pictured.
    loop().advance(0.1);

    platform::Compositor compositor(1.0);
    // Window point (300, 280) is view point (300, 180), inside the 320×200 iframe.
    platform::Color shown = compositor.drawFrame().pixelColor(300, 280);
    EXPECT_GT(shown.red, 0.9) << "the frame's document (#fff8e8) is pictured, not the empty black frame";
    EXPECT_LT(shown.blue, 0.95);
}

// The page turns blue 300 ms after it runs, so the first picture is red. The loop is polled for up
// to 10 s until the compositor's frame shows blue at a point inside the view.
TEST_F(WebViewTest, PagePictureFollowsChangesAfterTheLoad) {
    showInWindow({0, 100, 320, 200});
    view_->loadHTMLString("<body style='margin:0;background:#ff0000'>"
                          "<script>setTimeout(() => document.body.style.background = '#0000ff', 300)</script>",
                          std::nullopt);
    ASSERT_TRUE(finishedLoads(1));
    platform::Compositor compositor(1.0);
    auto blueOnScreen = [&] {
        platform::Color shown = compositor.frame().pixelColor(160, 200);
        return shown.blue > 0.9 && shown.red < 0.1;
    };
    EXPECT_TRUE(loop().runUntil(blueOnScreen, 10.0)) << "the page's repaint reaches the screen";
}

TEST_F(WebViewTest, PagePictureFollowsAResizeBeforeVirtualTimeMoves) {
    // Made without a frame, as a browser makes its page before it lays out its bars.
    view_ = std::make_shared<WebView>();
    view_->setDelegate(delegate_);
    view_->loadHTMLString("<body style='margin:0;background:#0000ff'>"
                          "<div style='width:160px;height:2000px;background:#00ff00'></div>",
                          std::nullopt);
    ASSERT_TRUE(finishedLoads(1));
    showInWindow({0, 44, 320, 392});
    loop().advance(0.1);

    platform::Compositor compositor(1.0);
    // (5, 50) is view point (5, 6), inside the 160 px wide green column. (315, 430) is view point
    // (315, 386): right of the column and above the bottom of the 392 px tall view, so it shows
    // blue only if the page is laid out at the new size.
    platform::Color left = compositor.frame().pixelColor(5, 50);
    platform::Color right = compositor.frame().pixelColor(315, 430);
    EXPECT_GT(left.green, 0.9);
    EXPECT_LT(left.blue, 0.1);
    EXPECT_GT(right.blue, 0.9) << "the page is laid out at the view's new size";
    EXPECT_LT(right.green, 0.1);
}

} // namespace

// The search screen's help page, with a real web view under the display: it gives way to the
// suggestions while there is text and comes back when the text is cleared; only web pages are
// shown.

#include "ads/core/TapvertAd.h"
#include "ads/landing/TapvertSearchViewController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/controls/Keyboard.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/core/Window.h"
#include "platform/web/WebView.h"

#include <gtest/gtest.h>

using namespace tapvert;
using platform::Rect;

namespace {

class SearchPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp, so the test body is skipped, but TearDown still runs with
        // `search` empty; the null check there covers this.
        if (!platform::WebView::isAvailable()) GTEST_SKIP() << "web views need a display";
        // With the manual clock, time moves only when a test calls loop().advance, so timed steps
        // happen at known points.
        loop().useManualClock();
        app().resetForTesting();
        app().setLaunchesURLs(false);
        platform::Keyboard::shared().resetForTesting();
        hostWindow = std::make_shared<platform::Window>(Rect{0, 0, 320, 480});
        auto content = std::make_shared<platform::View>(Rect{0, 0, 320, 480});
        hostWindow->addSubview(content);
        hostWindow->makeKeyAndVisible();
        // The banner is the 48-point strip at the foot of the 480-point window (432 + 48 = 480);
        // present() opens the search screen from it.
        banner = std::make_shared<platform::View>(Rect{0, 432, 320, 48});
        content->addSubview(banner);
    }
    void TearDown() override {
        // Relinquishing first and then advancing two seconds lets the timed steps of giving the
        // screen back run before the controller is released.
        if (search) search->relinquishScreen();
        loop().advance(2.0);
        search.reset();
        app().resetForTesting();
        platform::Keyboard::shared().resetForTesting();
    }
    static platform::RunLoop& loop() { return platform::RunLoop::main(); }
    static platform::Application& app() { return platform::Application::shared(); }

    // A search screen for an ad without suggestions whose help page is `page`.
    void present(const std::optional<std::string>& page) {
        json::JSONDictionary response{{"text", json::JSONValue::fromUTF8("Search")},
                                      {"20", json::JSONValue::fromNumber(1)},
                                      {"jsonp_url", json::JSONValue::fromUTF8("http://127.0.0.1:9/click")}};
        auto ad = TapvertAd::loadedAdForTesting(response, platform::Image(), platform::Image());
        search = TapvertSearchViewController::create();
        search->setWebpageURL(page);
        search->presentFromView(banner, ad);
        // Moves virtual time 1.13 seconds on, so the tests look at the screen only after those
        // timed steps have run.
        loop().advance(0.72 + 0.4 + 0.01);
    }
    size_t indexOf(const std::shared_ptr<platform::View>& view) const {
        const auto& subviews = search->view()->subviews();
        // Gives the view's position in the search view's subviews, or subviews.size() when it is
        // absent; for example, 3 for a missing view among three subviews.
        return size_t(std::find(subviews.begin(), subviews.end(), view) - subviews.begin());
    }

    std::shared_ptr<platform::Window> hostWindow;
    std::shared_ptr<platform::View> banner;
    std::shared_ptr<TapvertSearchViewController> search;
};

} // namespace

TEST_F(SearchPageTest, ThePageGivesWayWhileThereIsTextAndComesBackWhenItIsCleared) {
    present("http://127.0.0.1:9/help.html");
    auto page = search->webView();
    ASSERT_TRUE(page);
    // The page lies exactly over the suggestion table, so which one is seen depends only on
    // subview order, checked through indexOf.
    EXPECT_EQ(page->frame(), search->suggestionTable()->frame());
    EXPECT_GT(indexOf(page), indexOf(search->suggestionTable())) << "the page in front at first";

    app().insertText("p");
    EXPECT_EQ(indexOf(page), 0u) << "behind everything while there is text";
    app().handleKeyPress(platform::KeyName::BackSpace);
    // The last subview is the frontmost, so index size() - 1 means the page is on top.
    EXPECT_EQ(indexOf(page), search->view()->subviews().size() - 1) << "in front again";
    EXPECT_TRUE(search->suggestionTable()->isHidden());
}

TEST_F(SearchPageTest, OnlyWebPagesAreShown) {
    // After each rejected page, the screen is given back and time advanced as in TearDown, so the
    // next present() starts from an empty screen.
    for (const char* page : {"file:///etc/passwd", "javascript:alert(1)", "not a url"}) {
        SCOPED_TRACE(page);
        present(std::string(page));
        EXPECT_FALSE(search->webView());
        search->relinquishScreen();
        loop().advance(2.0);
    }
    present(std::nullopt);
    EXPECT_FALSE(search->webView());
}

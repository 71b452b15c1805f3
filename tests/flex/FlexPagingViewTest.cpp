// A flex ad's swipeable pages, built from markup and shown in a window on the manual clock:
// when an offset counts as a new page, the scroll records a click sends, the page the ad
// appears on, and the small page indicator that lights up while the pages move.

#include "tests/flex/FlexWindowTest.h"

#include "ads/core/TapvertController.h"
#include "ads/flex/TapvertFlexAd.h"
#include "ads/flex/TapvertFlexAdContainerView.h"
#include "ads/flex/TapvertPagingScrollView.h"
#include "json/JSONDeserializer.h"
#include "platform/ui/controls/PageIndicator.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/core/Window.h"

#include <gmock/gmock.h>

using namespace adtest;
using namespace platform;
using namespace tapvert;
using ::testing::ElementsAre;

namespace {

// Three pages of a 320 x 48 ad, each holding a box that fills it; `extra` adds keys to the
// pages element.
std::string threePages(const std::string& extra = "") {
    // The extra keys are spliced in right after the frame and before "p", so `extra` must begin
    // with a comma; each page is 320 points wide, so page n starts at offset 320 * n.
    return R"({"t": "p", "f": [0, 0, 320, 48])" + extra + R"(, "p": [
        {"v": [{"t": "P", "f": [0, 0, 320, 48]}]},
        {"v": [{"t": "P", "f": [0, 0, 320, 48]}]},
        {"v": [{"t": "P", "f": [0, 0, 320, 48]}]}]})";
}

class FlexPagingViewTest : public flextest::FlexWindowTest {
protected:
    // Shows an ad whose only view is the pages `element` at (0, 100) in the window, ready to
    // click to the local server, not yet drawn.
    std::shared_ptr<TapvertPagingScrollView> show(const std::string& element) {
        showMarkup(R"({"v": [)" + element + "]}", kTop);
        EXPECT_EQ(container->subviews().size(), 1u);
        // The cast yields null when the one subview is not a paging view, and an empty container
        // also leaves `pages` null, so callers wrap `show` in ASSERT_TRUE before using it.
        pages = container->subviews().empty()
                    ? nullptr
                    : std::dynamic_pointer_cast<TapvertPagingScrollView>(container->subviews()[0]);
        return pages;
    }
    // A quick swipe along the ad's middle row, from x1 to x2, ending `seconds` later.
    void swipe(double x1, double x2, double seconds = 0.1) {
        auto& app = Application::shared();
        app.sendTouch(TouchPhase::Began, {x1, kTop + 24});
        // Five evenly timed moves: swipe(250, 80) sends x = 216, 182, 148, 114, 80, one every 0.02
        // seconds, all on row kTop + 24, the ad's middle row in window coordinates.
        for (int step = 1; step <= 5; ++step) {
            loop().advance(seconds / 5);
            app.sendTouch(TouchPhase::Moved, {x1 + (x2 - x1) * step / 5, kTop + 24});
        }
        app.sendTouch(TouchPhase::Ended, {x2, kTop + 24});
    }
    void tap(Point point) {
        // Began and Ended come at the same clock time with no move between them, so the touch
        // reads as a tap and not a swipe.
        Application::shared().sendTouch(TouchPhase::Began, {point.x, kTop + point.y});
        Application::shared().sendTouch(TouchPhase::Ended, {point.x, kTop + point.y});
    }
    // Setting the offset directly moves the pages without any touch, so only the page tracking
    // reacts.
    void scrollTo(double x) { pages->scrollView()->setContentOffset({x, 0}); }
    // Reads the presentation opacity at the current clock, so a fade in flight counts, unlike the
    // model value from alpha().
    double indicatorAlpha() { return pages->pageControl()->layer().presentationState(loop().now()).opacity; }
    static constexpr double kTop = 100;
    std::shared_ptr<TapvertPagingScrollView> pages;
};

TEST_F(FlexPagingViewTest, APageCountsOnceMoreThanHalfOfItShowsAndEveryChangeIsSentInOrder) {
    ASSERT_TRUE(show(threePages()));
    at(0);
    draw();
    at(1);
    scrollTo(159);
    // Half of a 320-point page is 160: offset 159 is still page 0, and 160 is the first offset
    // that counts as page 1.
    EXPECT_TRUE(pages->storedScrolls().empty()) << "half a page less one point: still page 0";
    EXPECT_EQ(pages->pageControl()->currentPage(), 0);
    at(2);
    scrollTo(160);
    // A record is the page, then the seconds since the first draw; here the draw came at 0 and
    // this scroll at 2.
    EXPECT_THAT(pages->storedScrolls(), ElementsAre("1,2.000000"));
    EXPECT_EQ(pages->pageControl()->currentPage(), 1);
    at(3);
    scrollTo(640);
    at(4);
    scrollTo(0);
    at(5);
    tap({100, 24});
    auto clicks = clickInteractions();
    ASSERT_EQ(clicks.size(), 1u);
    // The tap at 5 sends every change so far, in order, under the default "scroll" key.
    EXPECT_THAT(records(clicks[0]["scroll"]), ElementsAre("1,2.000000", "2,3.000000", "0,4.000000"));
}

TEST_F(FlexPagingViewTest, AFingerSwipeTurnsOnePageAndATapOnThePageStillClicks) {
    // "ut" sets the key that the records go under in the click: "pages" here, in place of
    // "scroll".
    ASSERT_TRUE(show(threePages(R"(, "ut": "pages")")));
    at(0);
    draw();
    at(1);
    // A 170-point leftward swipe, more than half a page, so the pages settle on page 1 at offset
    // 320.
    swipe(250, 80);
    at(2);
    EXPECT_EQ(pages->scrollView()->contentOffset().x, 320);
    ASSERT_EQ(pages->storedScrolls().size(), 1u);
    EXPECT_THAT(pages->storedScrolls()[0], ::testing::StartsWith("1,1.")) << "recorded during the swipe";
    EXPECT_TRUE(clickInteractions().empty()) << "a swipe is not a click";

    at(3);
    tap({100, 24});
    auto clicks = clickInteractions();
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(records(clicks[0]["pages"]), pages->storedScrolls()) << "under the markup's tag";
    EXPECT_FALSE(clicks[0]["scroll"].hasValue());
    // One record per touch, began then ended, with the point in the ad's own coordinates (y 24,
    // not 124) and the time 3.
    EXPECT_THAT(records(clicks[0]["container"]["touches"]), ElementsAre("0,100,24,3.000000", "1,100,24,3.000000"));
}

TEST_F(FlexPagingViewTest, TheAdAppearsOnItsInitialPageWithoutARecord) {
    struct Case {
        const char* ip;
        int page;
    };
    // Beyond the last page shows the last, rather than a blank beyond the content.
    for (const Case& c : {Case{"2", 2}, Case{"\"1\"", 1}, Case{"7", 2}, Case{"-1", 0}}) {
        SCOPED_TRACE(c.ip);
        ASSERT_TRUE(show(threePages(std::string(R"(, "ip": )") + c.ip)));
        EXPECT_EQ(pages->scrollView()->contentOffset().x, 0) << "placed when it first appears";
        draw();
        EXPECT_EQ(pages->scrollView()->contentOffset().x, 320 * c.page);
        EXPECT_EQ(pages->pageControl()->currentPage(), c.page);
        EXPECT_TRUE(pages->storedScrolls().empty());
        // Takes this container out of the window so that the next case's draw shows only the newly
        // built ad.
        container->removeFromSuperview();
    }
}

TEST_F(FlexPagingViewTest, TheIndicatorSitsSmallAndFadedAtTheBottomAndLightsUpWhileThePagesMove) {
    ASSERT_TRUE(show(R"({"t": "p", "f": [40, 0, 234, 48], "p": [{"v": []}, {"v": []}, {"v": []}]})"));
    const auto& indicator = pages->pageControl();
    ASSERT_TRUE(indicator);
    Size needed = PageIndicator::sizeForNumberOfPages(3);
    EXPECT_EQ(indicator->bounds().size, (Size{needed.width, 12}));
    // The frame is 234 wide and 48 tall: the centre x is 234 / 2 = 117, and y is 48 - 12 / 2 = 42.
    EXPECT_EQ(indicator->center(), (Point{117, 42})) << "centred, on the bottom 12 points";
    EXPECT_EQ(indicator->transform(), AffineTransform::scale(0.7, 0.7));
    EXPECT_FALSE(indicator->isHidden());
    EXPECT_FALSE(indicator->isUserInteractionEnabled());
    // This is the model alpha; the bright moments below exist only in the presentation.
    EXPECT_EQ(indicator->alpha(), 0.35);
    EXPECT_EQ(indicator->superview().get(), pages.get());

    at(0);
    draw();
    EXPECT_NEAR(indicatorAlpha(), 1.0, 1e-9) << "shown when the ad appears";
    at(0.5);
    EXPECT_GT(indicatorAlpha(), 0.35);
    EXPECT_LT(indicatorAlpha(), 1.0);
    at(1.0);
    EXPECT_NEAR(indicatorAlpha(), 0.35, 1e-9) << "then faded over a second";

    at(2);
    auto& app = Application::shared();
    // x = 200 lies inside the pages, which span 40 to 274 in the window.
    app.sendTouch(TouchPhase::Began, {200, kTop + 24});
    loop().advance(0.1);
    app.sendTouch(TouchPhase::Moved, {150, kTop + 24});
    EXPECT_NEAR(indicatorAlpha(), 1.0, 1e-9) << "lit while the finger moves the pages";
    loop().advance(0.5);
    app.sendTouch(TouchPhase::Ended, {150, kTop + 24});
    // The finger lifts at 2.6; by 4 the second-long fade back has ended.
    at(4);
    EXPECT_NEAR(indicatorAlpha(), 0.35, 1e-9) << "and faded again after";
}

TEST_F(FlexPagingViewTest, ASinglePageHidesTheIndicatorAndNeverRecords) {
    ASSERT_TRUE(show(R"({"t": "p", "f": [0, 0, 320, 48], "p": [{"v": [{"t": "P", "f": [0, 0, 320, 48]}]}]})"));
    EXPECT_TRUE(pages->pageControl()->isHidden());
    at(0);
    draw();
    at(1);
    swipe(250, 80);
    at(2);
    // With one page the swipe has nowhere to go, so the offset stays 0 and nothing is recorded.
    EXPECT_EQ(pages->scrollView()->contentOffset().x, 0);
    EXPECT_TRUE(pages->storedScrolls().empty());
}

} // namespace

// The paging scroll view under the finger, on the manual clock: taps reach the content late
// but whole, drags cancel what the content already has, and a release rests on a page.

#include "UITestFixture.h"

#include "platform/ui/controls/PageIndicator.h"
#include "platform/ui/controls/ScrollView.h"

#include <gmock/gmock.h>

using namespace platform;
using ::testing::ElementsAre;

namespace {

// Logs each touch phase it receives, in order, so tests can see what was held back, delivered or
// cancelled.
class RecordingContent : public View {
public:
    using View::View;
    std::vector<std::string> phases;
    void touchesBegan(const TouchSet&, const Event&) override { phases.push_back("began"); }
    void touchesMoved(const TouchSet&, const Event&) override { phases.push_back("moved"); }
    void touchesEnded(const TouchSet&, const Event&) override { phases.push_back("ended"); }
    void touchesCancelled(const TouchSet&, const Event&) override { phases.push_back("cancelled"); }
};

// Records the x offset on every scroll and each lifecycle callback by name, in order; the
// decelerate flag picks which end-of-drag text is logged.
class RecordingScrollDelegate : public ScrollViewDelegate {
public:
    std::vector<std::string> events;
    std::vector<double> offsets;
    void scrollViewDidScroll(ScrollView& view) override { offsets.push_back(view.contentOffset().x); }
    void scrollViewWillBeginDragging(ScrollView&) override { events.push_back("willBeginDragging"); }
    void scrollViewDidEndDragging(ScrollView&, bool decelerate) override {
        events.push_back(decelerate ? "didEndDragging decelerating" : "didEndDragging");
    }
    void scrollViewDidEndDecelerating(ScrollView&) override { events.push_back("didEndDecelerating"); }
    void scrollViewDidEndScrollingAnimation(ScrollView&) override { events.push_back("didEndScrollingAnimation"); }
};

// A 320-wide paging view over 960 points of content gives three pages at offsets 0, 320 and 640.
// The content fills the whole content area, so every touch inside lands on it.
class ScrollViewTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        auto window = showWindow();
        scrollView = addView<ScrollView>(window, Rect(0, 0, 320, 100));
        scrollView->setContentSize({960, 100});
        scrollView->setPagingEnabled(true);
        scrollView->setDelegate(delegate);
        content = addView<RecordingContent>(scrollView, Rect(0, 0, 960, 100));
    }
    // All timing runs on the manual main loop. move and release advance it by `after` seconds
    // before sending, so that gap sets how fast the finger moved.
    static RunLoop& loop() { return RunLoop::main(); }
    void press(Point p) { app().sendTouch(TouchPhase::Began, p); }
    void move(Point p, double after) {
        loop().advance(after);
        app().sendTouch(TouchPhase::Moved, p);
    }
    void release(Point p, double after) {
        loop().advance(after);
        app().sendTouch(TouchPhase::Ended, p);
    }
    double offset() const { return scrollView->contentOffset().x; }

    std::shared_ptr<ScrollView> scrollView;
    std::shared_ptr<RecordingContent> content;
    std::shared_ptr<RecordingScrollDelegate> delegate = std::make_shared<RecordingScrollDelegate>();
};

// After a 0.05 s tap, began and ended are delivered together on release; nothing scrolls and the
// delegate hears nothing.
TEST_F(ScrollViewTest, QuickTapReachesTheContentWholeOnRelease) {
    press({100, 50});
    EXPECT_TRUE(content->phases.empty()) << "held back to tell a tap from a swipe";
    release({100, 50}, 0.05);
    EXPECT_THAT(content->phases, ElementsAre("began", "ended"));
    EXPECT_EQ(offset(), 0);
    EXPECT_TRUE(delegate->events.empty());
}

// Once kContentTouchDelay has passed, the content gets began. A 5-point move still goes to the
// content; a further 95 points cancels it and scrolls, so the offset equals 200 - 100 = 100. The
// slow release, 100 being under half the 320-point page, decelerates back to 0. Advancing a little
// past kDecelerationDuration lets it finish.
TEST_F(ScrollViewTest, HeldTouchReachesTheContentAfterTheDelayAndADragCancelsIt) {
    press({200, 50});
    loop().advance(ScrollView::kContentTouchDelay);
    EXPECT_THAT(content->phases, ElementsAre("began"));
    move({195, 52}, 0.1); // within the threshold: still the content's
    EXPECT_THAT(content->phases, ElementsAre("began", "moved"));
    move({100, 50}, 0.5);
    EXPECT_THAT(content->phases, ElementsAre("began", "moved", "cancelled"));
    EXPECT_EQ(offset(), 100);
    release({100, 50}, 0.5); // slow, and under half a page: back to page 0
    EXPECT_THAT(content->phases, ElementsAre("began", "moved", "cancelled")) << "a swipe is never a tap";
    EXPECT_THAT(delegate->events, ElementsAre("willBeginDragging", "didEndDragging decelerating"));
    EXPECT_TRUE(scrollView->isDecelerating());
    loop().advance(ScrollView::kDecelerationDuration + 1.0 / 60);
    EXPECT_EQ(offset(), 0);
    EXPECT_FALSE(scrollView->isDecelerating());
    EXPECT_THAT(delegate->events,
                ElementsAre("willBeginDragging", "didEndDragging decelerating", "didEndDecelerating"));
}

// Each case starts at offset 0, presses at x 300, makes two 10-point moves to start a drag, and
// then makes a last move taking c.seconds. Slow to 130 scrolls 170, past 160, so it rests on 320;
// slow to 150 scrolls 150 and falls back to 0. The 50-point move in 0.05 s flicks to 320; a
// 300-point drag rests on 320.
TEST_F(ScrollViewTest, ReleaseRestsOnTheNearerPageOrFlicksOnePage) {
    struct Case {
        double to;      // where the finger goes from x = 300
        double seconds; // how long the last movement took
        double rest;    // the offset it comes to rest at
    };
    for (const Case& c : {Case{130, 1.0, 320},   // slow, past half a page: next page
                          Case{150, 1.0, 0},     // slow, under half: back
                          Case{250, 0.05, 320},  // a flick of 50 points: next page
                          Case{0, 1.0, 320}}) {  // never more than the page the flick gives
        scrollView->setContentOffset({0, 0});
        press({300, 50});
        move({290, 50}, 0.01);
        move({280, 50}, 0.01); // a drag has begun
        move({c.to, 50}, c.seconds);
        release({c.to, 50}, 0);
        loop().advance(1.0);
        EXPECT_EQ(offset(), c.rest) << "to " << c.to << " in " << c.seconds << " s";
        // phases is never reset between cases, so this checks that no case delivered anything to
        // the content.
        EXPECT_TRUE(content->phases.empty());
    }
}

// Dragging right from the first page would need a negative offset, so the offset is held at 0. The
// animated set starts at 0, is strictly between the ends halfway through, reaches 640 after the
// full duration, and ends with didEndScrollingAnimation.
TEST_F(ScrollViewTest, DragStaysWithinTheContentAndAnimatedOffsetTellsItsEnd) {
    press({10, 50});
    move({100, 50}, 0.1);
    move({300, 50}, 0.1);
    EXPECT_EQ(offset(), 0) << "nothing left of the first page";
    release({300, 50}, 1);
    loop().advance(1);
    scrollView->setContentOffset({640, 0}, true);
    EXPECT_EQ(offset(), 0);
    loop().advance(ScrollView::kAnimatedScrollDuration / 2);
    EXPECT_GT(offset(), 0);
    EXPECT_LT(offset(), 640);
    loop().advance(ScrollView::kAnimatedScrollDuration);
    EXPECT_EQ(offset(), 640);
    EXPECT_EQ(delegate->events.back(), "didEndScrollingAnimation");
}

// Touches hold their window, so a scroll view that kept one past the touch kept its own
// window, and everything in it, alive for good.
TEST_F(ScrollViewTest, WindowIsFreedOnceTheTouchesItsScrollViewSawHaveEnded) {
    struct Case {
        const char* gesture;
        std::vector<std::pair<TouchPhase, double>> steps; // phase and x, at y = 50
    };
    for (const Case& c : {Case{"tap", {{TouchPhase::Began, 100}, {TouchPhase::Ended, 100}}},
                          Case{"drag", {{TouchPhase::Began, 300}, {TouchPhase::Moved, 200}, {TouchPhase::Ended, 100}}},
                          Case{"held, then cancelled", {{TouchPhase::Began, 100}, {TouchPhase::Cancelled, 100}}}}) {
        // A fresh fixture for each case; the previous case cleared windows_, so front() is this
        // case's window.
        SetUp();
        std::weak_ptr<Window> window = windows_.front();
        for (auto [phase, x] : c.steps) {
            app().sendTouch(phase, {x, 50});
            // Waiting kContentTouchDelay after each step lets a held touch reach the content
            // before the next phase.
            loop().advance(ScrollView::kContentTouchDelay);
        }
        loop().advance(1);
        // Reset the app, then drop every reference the test holds, so only a touch kept past its
        // end could still keep the window alive.
        app().resetForTesting();
        windows_.clear();
        scrollView.reset();
        content.reset();
        loop().runUntilIdle();
        EXPECT_TRUE(window.expired()) << c.gesture;
    }
}

// One page hides the indicator, while three show it. The current page is clamped to the range: 7
// becomes 2, the last of three, and -1 becomes 0. More pages need a wider size.
TEST(PageIndicatorTest, HidesForASinglePageAndKeepsItsPageInRange) {
    PageIndicator indicator(Rect(0, 0, 100, 16));
    indicator.setNumberOfPages(1);
    EXPECT_TRUE(indicator.isHidden());
    indicator.setNumberOfPages(3);
    EXPECT_FALSE(indicator.isHidden());
    indicator.setCurrentPage(7);
    EXPECT_EQ(indicator.currentPage(), 2);
    indicator.setCurrentPage(-1);
    EXPECT_EQ(indicator.currentPage(), 0);
    EXPECT_GT(PageIndicator::sizeForNumberOfPages(3).width, PageIndicator::sizeForNumberOfPages(2).width);
}

} // namespace

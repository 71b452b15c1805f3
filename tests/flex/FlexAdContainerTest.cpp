// The flex ad container on the manual clock, in a window, with clicks going to the local ad
// server: the start delay, the touchable area, the animations started at the first draw,
// and the "interactions" object a click sends.

#include "tests/flex/FlexWindowTest.h"

#include "ads/core/TapvertController.h"
#include "ads/flex/TapvertFlexAd.h"
#include "ads/flex/TapvertFlexAdContainerView.h"
#include "ads/flex/TapvertPagingScrollView.h"
#include "json/JSONDeserializer.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/core/Window.h"

#include <gmock/gmock.h>

using namespace adtest;
using namespace platform;
using namespace tapvert;
using ::testing::ElementsAre;

namespace {

// Fixture for driving the container in a window. Each test sets the manual clock with at(), draws,
// then taps. clickInteractions() returns one interactions object for each click the ad server
// received, in click order. container, at(), draw() and settle() come from FlexWindowTest.
class FlexAdContainerTest : public flextest::FlexWindowTest {
protected:
    // Shows a flex ad of `markup` (no assets) at the window's top-left corner.
    std::shared_ptr<TapvertFlexAdContainerView> show(const std::string& markup) { return showMarkup(markup); }
    // Window points below the status bar, whose touches the application keeps.
    void tap(Point point) {
        // A tap is two touch records at the same point and time. The tests below expect them as a
        // record with leading 0 followed by one with leading 1.
        Application::shared().sendTouch(TouchPhase::Began, point);
        Application::shared().sendTouch(TouchPhase::Ended, point);
    }
    // A tap that clicks: its answer is in, and the feedback that holds off touches is over.
    void click(Point point) {
        // The order matters: settle() first lets the click's answer arrive, then the restore lets
        // the next tap in the same test count as a click of its own.
        tap(point);
        settle();
        container->restoreAdAfterClickAnimation();
    }
};

TEST_F(FlexAdContainerTest, TouchesWithinTheInitialIgnoreDurationNeitherCountNorClick) {
    show(R"({"itid": 2.0})");
    at(0);
    draw();
    at(1.5);
    tap({100, 20});
    EXPECT_FALSE(container->storedTouches());
    EXPECT_TRUE(clickInteractions().empty());

    at(2.5);
    click({100, 20});
    auto clicks = clickInteractions();
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_THAT(records(clicks[0]["container"]["touches"]), ElementsAre("0,100,20,2.500000", "1,100,20,2.500000"));
    // No view in this markup has a "ut" tag, so "container" is the only key in the object.
    EXPECT_EQ(clicks[0].dictionary().size(), 1u) << "untagged views send nothing";
}

// No draw() happens and no "itid" is set, yet the tap is still dropped: touches only count once
// the container has been drawn.
TEST_F(FlexAdContainerTest, NoTouchCountsBeforeTheFirstDraw) {
    show("{}");
    tap({100, 20});
    EXPECT_FALSE(container->storedTouches());
    EXPECT_TRUE(clickInteractions().empty());
}

// The touchable area "ta" spans x 0 to 100. The tap at (200, 25) lies outside it but inside the
// 320-wide label, so only the label records it. The click at (50, 30) lies inside and reaches the
// container. The label sits at the origin, so its coordinates equal window coordinates.
TEST_F(FlexAdContainerTest, TouchOutsideTheTouchableAreaIsKeptOnlyByTheViewUnderIt) {
    show(R"({"ta": [0, 0, 100, 48], "v": [{"t": "l", "f": [0, 0, 320, 48], "x": "Tap me", "ut": "text"},
                                          {"t": "bg", "f": [300, 0, 20, 48], "ut": "shade"}]})");
    at(0);
    draw();
    at(1);
    tap({200, 25});
    EXPECT_FALSE(container->storedTouches());
    EXPECT_TRUE(clickInteractions().empty());

    at(2);
    click({50, 30});
    auto clicks = clickInteractions();
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_THAT(records(clicks[0]["text"]["touches"]),
                ElementsAre("0,200,25,1.000000", "1,200,25,1.000000", "0,50,30,2.000000", "1,50,30,2.000000"))
        << "the label records every touch, in its own coordinates";
    EXPECT_THAT(records(clicks[0]["container"]["touches"]), ElementsAre("0,50,30,2.000000", "1,50,30,2.000000"));
    // The view of type "bg" is tagged "shade", but no entry is sent under that tag.
    EXPECT_FALSE(clicks[0]["shade"].hasValue()) << "a gradient has no history";

    at(3);
    click({60, 35});
    clicks = clickInteractions();
    ASSERT_EQ(clicks.size(), 2u);
    // Four records is two taps times Began and Ended: the first click's history is sent again
    // along with the second.
    EXPECT_EQ(clicks[1]["container"]["touches"].array().size(), 4u) << "every click sends the whole history";
}

TEST_F(FlexAdContainerTest, TagsAreGatheredInPreOrderAndALaterEqualTagWins) {
    // The pages view is visited before the views on its pages, so a page's view tagged like
    // it replaces its scroll records; the last top-level view replaces both.
    show(R"({"v": [{"t": "P", "f": [0, 0, 40, 48], "ut": "first"},
                   {"t": "p", "f": [40, 0, 200, 48], "ut": "same", "p": [{"v": [{"t": "P", "f": [0, 0, 200, 48], "ut": "same"}]}]},
                   {"t": "P", "f": [240, 0, 40, 48], "ut": "first"}]})");
    at(0);
    draw();
    at(1);
    click({10, 25});
    at(2);
    click({100, 25}); // the page's view
    at(3);
    click({250, 25}); // the later "first"
    auto clicks = clickInteractions();
    ASSERT_EQ(clicks.size(), 3u);
    EXPECT_THAT(records(clicks[0]["first"]["touches"]), ElementsAre("0,10,25,1.000000", "1,10,25,1.000000"));
    // The page's view sits at x 0 inside the pages view, which sits at x 40. The window x 100
    // therefore records as 100 − 40 = 60.
    EXPECT_THAT(records(clicks[1]["same"]["touches"]), ElementsAre("0,60,25,2.000000", "1,60,25,2.000000"));
    // The later "first" view starts at x 240, so the window x 250 records as 10.
    EXPECT_THAT(records(clicks[2]["first"]["touches"]), ElementsAre("0,10,25,3.000000", "1,10,25,3.000000"));
    // "container" is still sent even though every touched view carries a tag.
    EXPECT_TRUE(clicks[2]["container"]["touches"].isArray());
}

// The pages view has no "ut" tag, so its records are sent under the key "scroll".
TEST_F(FlexAdContainerTest, AnUntaggedPagesViewSendsItsRecordsUnderScroll) {
    show(R"({"v": [{"t": "p", "f": [0, 0, 320, 48], "p": [{"v": []}, {"v": []}]}]})");
    at(0);
    draw();
    at(1);
    click({100, 25});
    auto clicks = clickInteractions();
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_TRUE(clicks[0]["scroll"].isArray());
    EXPECT_TRUE(clicks[0]["scroll"].array().empty()) << "no page change yet";
    EXPECT_EQ(clicks[0]["container"]["touches"].array().size(), 2u);
}

// Highlighting follows the finger: it clears when the touch moves outside "ta" (x 150 is past 100)
// and comes back when the touch returns (x 60). A Cancelled phase clears it and sends no click.
TEST_F(FlexAdContainerTest, MovingOutOfTheTouchableAreaClearsTheHighlightAndBackSetsIt) {
    show(R"({"ta": [0, 0, 100, 48]})");
    at(0);
    draw();
    at(1);
    auto& app = Application::shared();
    app.sendTouch(TouchPhase::Began, {50, 20});
    EXPECT_TRUE(container->touched());
    app.sendTouch(TouchPhase::Moved, {150, 20});
    EXPECT_FALSE(container->touched());
    app.sendTouch(TouchPhase::Moved, {60, 20});
    EXPECT_TRUE(container->touched());
    app.sendTouch(TouchPhase::Cancelled, {60, 20});
    EXPECT_FALSE(container->touched());
    EXPECT_TRUE(clickInteractions().empty());
}

// The first draw happens at 5. The fade runs opacity 0→1 over 2 s, so at 6 it is at 0.5. The
// slide's group has begin time 1, so the slide starts at 6. At 7 it is 1 s into 2 s, halfway from
// 0 to 100, giving 50.
TEST_F(FlexAdContainerTest, AnimationsStartTogetherAtTheFirstDrawOnly) {
    show(R"({"v": [
        {"t": "P", "f": [0, 0, 10, 10], "a": [{"t": "B", "kp": "opacity", "vt": "F", "fv": 0, "tv": 1, "d": 2}]},
        {"t": "P", "f": [10, 0, 10, 10], "a": [{"t": "B", "kp": "position.x", "vt": "F", "fv": 0, "tv": 100, "d": 2}],
         "ag": {"bt": 1}}]})");
    auto fading = container->subviews()[0];
    auto sliding = container->subviews()[1];
    EXPECT_FALSE(fading->layer().hasAnimations()) << "nothing runs before the first draw";
    at(5);
    draw();
    EXPECT_EQ(container->dateOfFirstRender(), start + 5);
    at(6);
    EXPECT_NEAR(fading->layer().presentationState(loop().now()).opacity, 0.5, 1e-9);
    EXPECT_NEAR(sliding->layer().presentationState(loop().now()).position.x, 0, 1e-9)
        << "its group's begin time counts from the first draw";
    at(7);
    EXPECT_NEAR(sliding->layer().presentationState(loop().now()).position.x, 50, 1e-9);
    draw(); // a second draw starts nothing again
    EXPECT_EQ(container->dateOfFirstRender(), start + 5);
    EXPECT_NEAR(fading->layer().presentationState(loop().now()).opacity, 1, 1e-9) << "ended, not restarted";
    // The time since first render is 7 − 5 = 2.
    EXPECT_NEAR(container->timeIntervalSinceFirstRender(), 2, 1e-9);
}

} // namespace

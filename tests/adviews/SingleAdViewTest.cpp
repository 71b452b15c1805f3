// The single ad view's click feedback on the manual clock: the pulse, the spinner 0.3 s after
// it, the restoration 0.3 s after the later of the answer and the spinner; the highlight; the
// touch records.

#include "AdViewTestFixture.h"

#include "ads/views/TapvertSingleAdView.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/core/Touch.h"

using namespace adviewtest;
using namespace platform;
using tapvert::TapvertSingleAdView;

namespace {

// Each test gets a 320 x 48 view showing a text ad, with a 20 x 20 icon added and set as its click
// animation view. The tests move the fixture's clock with at(), so each check reads the state at
// an exact time.
class SingleAdViewTest : public AdViewTest {
protected:
    void SetUp() override {
        AdViewTest::SetUp();
        view = std::make_shared<TapvertSingleAdView>(Rect(0, 0, 320, 48));
        view->setAd(textAd());
        icon = std::make_shared<ImageView>(Rect(296, 14, 20, 20));
        view->addSubview(icon);
        view->setClickAnimationView(icon);
    }

    // Reads the layer's presentation state at the clock's current time, so it sees the scale the
    // pulse has reached at that moment, not the model value.
    double iconScale() const { return icon->layer().presentationState(loop().now()).transform.m11; }
    // A spinner counts as shown only while it exists, is still a subview of this view, and is
    // animating.
    bool spinnerShown() const {
        auto spinner = view->spinner();
        return spinner && spinner->superview() == view && spinner->isAnimating();
    }

    std::shared_ptr<TapvertSingleAdView> view;
    std::shared_ptr<ImageView> icon;
};

// The pulse rises from 1 to 1.4 by 0.2 s, then falls to 0.001 by 0.5 s. The spinner follows 0.3 s
// after the pulse, at 0.8 s. This answer comes before the spinner, so restoration comes 0.3 s
// after the spinner: 0.8 + 0.3 = 1.1 s.
TEST_F(SingleAdViewTest, AnswerDuringThePulseGivesTheShortestCycleOf11Seconds) {
    view->animateForClick();
    EXPECT_FALSE(view->isUserInteractionEnabled());
    EXPECT_TRUE(view->animatingForClick());
    // Linear between the key frames: no easing in or out.
    at(0.1);
    EXPECT_NEAR(iconScale(), 1.2, 1e-6);
    at(0.2);
    EXPECT_NEAR(iconScale(), 1.4, 1e-6) << "swollen at 0.4 of the pulse";
    view->restoreAdAfterClickAnimation(); // answered while pulsing
    EXPECT_TRUE(view->removeSpinnerRequested());
    at(0.35);
    // 0.35 s lies midway between the 1.4 key frame at 0.2 s and the 0.001 key frame at 0.5 s,
    // giving (1.4 + 0.001) / 2 = 0.7005.
    EXPECT_NEAR(iconScale(), (1.4 + 0.001) / 2, 1e-6) << "half way down";

    at(0.5);
    EXPECT_NEAR(iconScale(), 0.001, 1e-9);
    at(0.7999);
    EXPECT_FALSE(spinnerShown());
    EXPECT_NEAR(iconScale(), 0.001, 1e-9) << "stays shrunk, not animated back";
    at(0.8);
    ASSERT_TRUE(spinnerShown());
    EXPECT_EQ(view->spinner()->center(), (Point{306, 24})) << "where the action icon was";
    // White is the default style; the next test shows the publisher's graySpinner flag choosing
    // Gray instead.
    EXPECT_EQ(view->spinner()->style(), ActivityIndicatorViewStyle::White);
    // The click animation ends when the spinner appears, but touches stay off until the
    // restoration at 1.1 s.
    EXPECT_FALSE(view->animatingForClick());

    at(1.0999);
    EXPECT_TRUE(spinnerShown());
    EXPECT_FALSE(view->isUserInteractionEnabled());
    at(1.1);
    EXPECT_FALSE(spinnerShown());
    EXPECT_EQ(view->spinner(), nullptr);
    // The restoration resets the scale to 1 directly and removes the pulse animation rather than
    // animating back.
    EXPECT_NEAR(iconScale(), 1.0, 1e-12) << "back at its size at once";
    EXPECT_EQ(icon->layer().animationForKey(TapvertSingleAdView::kPulseAnimationKey), nullptr);
    EXPECT_TRUE(view->isUserInteractionEnabled());
    EXPECT_FALSE(view->removeSpinnerRequested());
}

// The spinner is up at 0.8 s and the answer comes at 1.0 s, so restoration would come at 1.3 s.
// The second answer at 1.2 s moves it to 1.2 + 0.3 = 1.5 s.
TEST_F(SingleAdViewTest, AnswerWhileSpinningRestoresAfter03AndASecondAnswerRestartsIt) {
    publisher->graySpinner = true;
    view->animateForClick();
    at(1.0);
    ASSERT_TRUE(spinnerShown());
    EXPECT_EQ(view->spinner()->style(), ActivityIndicatorViewStyle::Gray);
    view->restoreAdAfterClickAnimation();
    at(1.2);
    view->restoreAdAfterClickAnimation(); // a second answer within the 0.3 s
    at(1.4999);
    EXPECT_TRUE(spinnerShown()) << "the first answer's 0.3 s were restarted";
    at(1.5);
    EXPECT_FALSE(spinnerShown());
    EXPECT_TRUE(view->isUserInteractionEnabled());
    at(5.0);
    EXPECT_EQ(view->spinner(), nullptr);
}

// With no click animation view there is no pulse and no spinner. The answer at 2.0 s still turns
// touches back on only 0.3 s later, at 2.3 s.
TEST_F(SingleAdViewTest, WithoutAClickAnimationViewOnlyTouchesAreTurnedOff) {
    view->setClickAnimationView({});
    view->animateForClick();
    EXPECT_FALSE(view->isUserInteractionEnabled());
    EXPECT_FALSE(view->animatingForClick());
    at(2.0);
    EXPECT_EQ(view->spinner(), nullptr);
    view->restoreAdAfterClickAnimation();
    at(2.2999);
    EXPECT_FALSE(view->isUserInteractionEnabled());
    at(2.3);
    EXPECT_TRUE(view->isUserInteractionEnabled());
    at(4.0);
    EXPECT_EQ(view->spinner(), nullptr) << "no spinner ever";
}

TEST_F(SingleAdViewTest, HighlightIsAddedOnceAndKeepsItsFirstSize) {
    view->setTouched(true);
    view->setTouched(true);
    size_t overlays = 0;
    // The overlay is recognised by its background colour; a second setTouched(true) must not add a
    // second one.
    for (const auto& subview : view->subviews()) overlays += subview->backgroundColor() == Color::white(0.5, 0.5);
    EXPECT_EQ(overlays, 1u);
    EXPECT_EQ(view->subviews().back()->frame(), Rect(0, 0, 320, 48)) << "on top";
    EXPECT_FALSE(view->subviews().back()->isUserInteractionEnabled());

    auto overlay = view->subviews().back();
    view->setTouched(false);
    EXPECT_EQ(overlay->superview(), nullptr);
    // The overlay is kept after removal and reused on the next touch with its old 48-high frame,
    // even though the view is now 60 high.
    view->setFrame(Rect(0, 0, 320, 60));
    view->setTouched(true);
    EXPECT_EQ(view->subviews().back(), overlay);
    EXPECT_EQ(overlay->frame(), Rect(0, 0, 320, 48));
}

TEST_F(SingleAdViewTest, TouchRecordsGrowOneHistory) {
    auto window = showWindow();
    view->setFrame(Rect(0, 432, 320, 48));
    window->addSubview(view);
    // The view sits at y 432 in the window, so the touch at y 462.2 lies at (211.6, 30.2) inside
    // the view.
    Touch touch(view, window, Point{211.6, 432 + 30.2}, loop().now(), 1);

    // Passing nullptr creates a new history; passing one appends to it and returns the same
    // pointer. Each record is the flag as 1 or 0, x and y rounded to whole points, and the time
    // with six decimals.
    auto history = TapvertSingleAdView::recordTouch(touch, true, view.get(), 4.25, nullptr);
    ASSERT_NE(history, nullptr);
    auto same = TapvertSingleAdView::recordTouch(touch, false, view.get(), 0, history);
    EXPECT_EQ(same, history);
    EXPECT_EQ(*history, (tapvert::TouchHistory{"1,212,30,4.250000", "0,212,30,0.000000"}));
    // Measured in the window's coordinates instead, the same touch gives y 432 + 30.2, rounded to
    // 462.
    EXPECT_EQ(TapvertSingleAdView::recordTouch(touch, false, window.get(), 1.5, history)->back(), "0,212,462,1.500000")
        << "in the given view's coordinates";
}

} // namespace

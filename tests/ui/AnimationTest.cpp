// Layer animations on the manual clock: what a layer shows at a given moment (keyframes,
// from/to/by, repeats, reversal, speed, offsets, fill modes, groups), timing curves, and
// when the delegate hears of start and stop.

#include "UITestFixture.h"

#include "platform/ui/animation/Animation.h"
#include "platform/ui/core/Compositor.h"
#include "platform/ui/animation/Layer.h"
#include "platform/ui/animation/Transaction.h"

#include <functional>
#include <limits>
#include <numbers>

using namespace platform;

namespace {

// Tests move the main run loop's clock by hand and read the layer's presentation state at moments
// measured from the fixture's start, comparing opacity or the transform's m11 with values traced
// from each animation's settings. A recording delegate stores the run loop time of each start and
// stop callback. Tests advance or idle the loop to see when those callbacks arrive. Two helpers
// build a one-second opacity ramp and a half-second keyframe scale pulse that several tests reuse.
// SetUp makes a new view, so each test begins with a fresh layer.
struct StopRecord {
    // Run loop time when the stop callback ran. Because it is read inside the callback, it shows
    // whether the loop stopped exactly at the animation's end.
    double time;
    bool finished;
};

// Keeps callbacks in the order they arrive, so tests can count them and check when each one came.
class RecordingDelegate : public AnimationDelegate {
public:
    // A start delivered by runUntilIdle, with no advance, records the fixture's start time
    // exactly.
    void animationDidStart(const Animation&) override { starts.push_back(RunLoop::main().now()); }
    void animationDidStop(const Animation&, bool finished) override {
        stops.push_back({RunLoop::main().now(), finished});
    }
    std::vector<double> starts;
    std::vector<StopRecord> stops;
};

class AnimationTest : public UITest {
protected:
    // start is read after the base SetUp, so every relative time in a test counts from the clock
    // as it stands when the test body begins.
    void SetUp() override {
        UITest::SetUp();
        start = RunLoop::main().now();
        view = std::make_shared<View>(Rect(0, 0, 100, 100));
    }
    // Advances by the gap between the target and the current time. For example, with now at
    // start+0.5, advanceTo(start, 3.0) advances 2.5 s, wherever the clock has already got to.
    static void advanceTo(double t0, double t) { RunLoop::main().advance(t0 + t - RunLoop::main().now()); }
    // Asks for the state at an absolute time without moving the clock, so a test can look ahead of
    // or behind the loop.
    double opacityAt(double t) const { return view->layer().presentationState(start + t).opacity; }
    // For a scale transform, m11 holds the x factor. The pulse scales x and y alike.
    double scaleAt(double t) const { return view->layer().presentationState(start + t).transform.m11; }

    // An opacity animation from 0 to 1 over 1 s, changed by `configure`, added now.
    void addOpacityRamp(const std::function<void(BasicAnimation&)>& configure) {
        auto ramp = BasicAnimation::create("opacity");
        ramp->fromValue = 0.0;
        ramp->toValue = 1.0;
        ramp->duration = 1.0;
        // Runs after the defaults are set, so it can override or clear any of them. The from/to/by
        // test clears all three.
        configure(*ramp);
        // Every call uses the key "ramp", so in the case loops each new ramp replaces the one
        // before it.
        view->layer().addAnimation(ramp, "ramp");
    }

    double start = 0;
    std::shared_ptr<View> view;
};

// Scale goes from 1 up to 1.4 at 0.4 of the 0.5 s duration (0.2 s), then down to 0.001 at 0.5 s.
// No fill is set, so by default it is removed when it completes.
std::shared_ptr<KeyframeAnimation> pulse() {
    auto animation = KeyframeAnimation::create("transform");
    animation->values = {Transform3D::identity(), Transform3D::makeScale(1.4, 1.4, 1), Transform3D::makeScale(0.001, 0.001, 1)};
    animation->keyTimes = {0, 0.4, 1};
    animation->duration = 0.5;
    return animation;
}

TEST_F(AnimationTest, KeyframeShowsItsValuesAtKeyTimesAndInterpolatesBetween) {
    auto animation = pulse();
    // Holding the final 0.001 at 3.0 s needs both settings: the forwards fill and keeping the
    // animation after completion.
    animation->fillMode = FillMode::Forwards;
    animation->removedOnCompletion = false;
    view->layer().addAnimation(animation, "pulse");

    // Between keys the value is linear. At 0.1 s, halfway to the 0.2 s key, scale is 1 + 0.4 × 0.5
    // = 1.2. At 0.35 s, halfway between the 0.2 s and 0.5 s keys, scale is halfway from 1.4 to
    // 0.001.
    struct Case {
        double time, scale;
    } cases[] = {
        {0.0, 1.0}, {0.1, 1.2}, {0.2, 1.4}, {0.35, 1.4 + (0.001 - 1.4) * 0.5}, {0.5, 0.001}, {3.0, 0.001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_NEAR(scaleAt(c.time), c.scale, 1e-6);
    }
    // Drawn the same way: the presentation transform scales about the centre.
    View::PresentationState state = view->presentationState(start + 0.2);
    // a and d carry the layer transform's x and y scale into the view's 2D presentation transform.
    EXPECT_NEAR(state.transform.a, 1.4, 1e-6);
    EXPECT_NEAR(state.transform.d, 1.4, 1e-6);
    EXPECT_EQ(view->transform(), AffineTransform::identity()) << "the model value is untouched";

    // Moving the real clock past the end checks that the animation object stays attached, which
    // reading the state alone would not show.
    advanceTo(start, 3.0);
    EXPECT_NE(view->layer().animationForKey("pulse"), nullptr) << "held at the end until removed";
    view->layer().removeAnimation("pulse");
    // Once the animation is removed, the presentation falls back to the model's identity scale.
    EXPECT_NEAR(scaleAt(3.0), 1.0, 1e-12);
}

TEST_F(AnimationTest, KeyframeTimingFunctionsCalculationModesAndInvalidKeyTimes) {
    auto paced = KeyframeAnimation::create("opacity");
    paced->values = {0.0, 1.0, 0.0};
    paced->duration = 1.0;
    paced->keyTimes = {0.0, 0.9}; // not one per value: spaced evenly instead
    // One curve for each of the two segments between three values.
    paced->timingFunctions = {MediaTimingFunction::easeIn(), MediaTimingFunction::linear()};
    view->layer().addAnimation(paced, "paced");
    // With the key times ignored, the segments are 0–0.5 s and 0.5–1 s. At 0.25 s the first
    // segment is half done, so it shows easeIn(0.5) on the way from 0 to 1.
    EXPECT_NEAR(opacityAt(0.25), MediaTimingFunction::easeIn().evaluate(0.5), 1e-9);
    // At 0.75 s the second, linear segment is half done from 1 back to 0, which gives 0.5.
    EXPECT_NEAR(opacityAt(0.75), 0.5, 1e-9);

    auto discrete = KeyframeAnimation::create("opacity");
    discrete->values = {0.1, 0.2, 0.3, 0.4};
    // Four discrete values with no key times each hold for a quarter of the second. 0.24 still
    // shows 0.1, 0.25 switches to 0.2, and 0.99 is in the last quarter, showing 0.4.
    discrete->calculationMode = KeyframeCalculationMode::Discrete;
    discrete->duration = 1.0;
    view->layer().addAnimation(discrete, "paced"); // replaces the first
    for (auto [time, value] : {std::pair{0.0, 0.1}, {0.24, 0.1}, {0.25, 0.2}, {0.99, 0.4}}) {
        EXPECT_NEAR(opacityAt(time), value, 1e-9) << time;
    }
}

TEST_F(AnimationTest, BasicAnimationEndsFromFromToAndBy) {
    view->setAlpha(0.8); // the model value the missing ends fall back on
    // With the model at 0.8, the missing end is filled in and halfway is the midpoint. From 0.2 by
    // 0.2 ends at 0.4, so halfway is 0.3. To 0.6 by 0.2 starts at 0.4, so halfway is 0.5. By −0.4
    // alone runs from 0.8 to 0.4, so halfway is 0.6.
    struct Case {
        const char* name;
        std::optional<AnimationValue> from, to, by;
        double halfway;
    } cases[] = {
        {"from and to", 0.2, 0.6, std::nullopt, 0.4},
        {"from and by", 0.2, std::nullopt, 0.2, 0.3},
        {"by and to", std::nullopt, 0.6, 0.2, 0.5},
        {"from only: to the model value", 0.2, std::nullopt, std::nullopt, 0.5},
        {"to only: from the model value", std::nullopt, 0.2, std::nullopt, 0.5},
        {"by only: from the model value", std::nullopt, std::nullopt, -0.4, 0.6},
        {"nothing: no change", std::nullopt, std::nullopt, std::nullopt, 0.8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All three ends are assigned, so a nullopt here clears the ramp's default of 0 or 1.
        addOpacityRamp([&](BasicAnimation& a) {
            a.fromValue = c.from;
            a.toValue = c.to;
            a.byValue = c.by;
        });
        EXPECT_NEAR(opacityAt(0.5), c.halfway, 1e-9);
    }
}

TEST_F(AnimationTest, RepeatsReversalSpeedOffsetsAndFillModes) {
    view->setAlpha(0.9);
    // Traced on the 0-to-1 ramp with the model at 0.9. Speed 2 makes 0.25 s local time 0.5; a time
    // offset of 0.5 makes 0.75 s local time 1.25, which wraps to 0.25. A 1.5 repeat ends at 1.5 s
    // on 0.5. The reversed run ends at 2 s back on 0. beginTime is absolute here, so start + 1
    // means one second after the test starts.
    struct Case {
        const char* name;
        std::function<void(BasicAnimation&)> configure;
        double time, opacity;
    } cases[] = {
        {"second repeat", [](BasicAnimation& a) { a.repeatCount = 2; }, 1.25, 0.25},
        {"after the repeats: the model", [](BasicAnimation& a) { a.repeatCount = 2; }, 2.5, 0.9},
        {"fractional repeats hold where they stop",
         [](BasicAnimation& a) { a.repeatCount = 1.5, a.fillMode = FillMode::Forwards; }, 4.0, 0.5},
        {"on the way back", [](BasicAnimation& a) { a.autoreverses = true; }, 1.25, 0.75},
        {"reversed and held: back at the start",
         [](BasicAnimation& a) { a.autoreverses = true, a.fillMode = FillMode::Both; }, 5.0, 0.0},
        {"twice the speed", [](BasicAnimation& a) { a.speed = 2; }, 0.25, 0.5},
        {"twice the speed ends early", [](BasicAnimation& a) { a.speed = 2; }, 0.5, 0.9},
        {"time offset starts part-way", [](BasicAnimation& a) { a.timeOffset = 0.5; }, 0.25, 0.75},
        {"time offset wraps round", [](BasicAnimation& a) { a.timeOffset = 0.5; }, 0.75, 0.25},
        {"later begin, no fill: the model", [&](BasicAnimation& a) { a.beginTime = start + 1; }, 0.5, 0.9},
        {"later begin, filled backwards",
         [&](BasicAnimation& a) { a.beginTime = start + 1, a.fillMode = FillMode::Backwards; }, 0.5, 0.0},
        {"ease in and out is even at half time",
         [](BasicAnimation& a) { a.timingFunction = MediaTimingFunction::easeInEaseOut(); }, 0.5, 0.5},
        {"unreadable timing shows nothing",
         [](BasicAnimation& a) { a.timeOffset = std::numeric_limits<double>::quiet_NaN(); }, 0.5, 0.9},
        {"ease in lags early on", [](BasicAnimation& a) { a.timingFunction = MediaTimingFunction::easeIn(); }, 0.5,
         MediaTimingFunction::easeIn().evaluate(0.5)},
    };
    // The clock never moves in this loop, so every case is read against the same start.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        addOpacityRamp(c.configure);
        EXPECT_NEAR(opacityAt(c.time), c.opacity, 1e-9);
    }
}

TEST_F(AnimationTest, TimingCurvesMatchTheirBezierDefinitions) {
    // Reference values of the standard curves at half time (cubic-bezier solved to 1e-4).
    EXPECT_NEAR(MediaTimingFunction::easeIn().evaluate(0.5), 0.3154, 1e-3);
    EXPECT_NEAR(MediaTimingFunction::easeOut().evaluate(0.5), 0.6846, 1e-3);
    EXPECT_NEAR(MediaTimingFunction::easeInEaseOut().evaluate(0.5), 0.5, 1e-9);
    // The default curve is the only one here whose value at half time is well above 0.5.
    EXPECT_NEAR(MediaTimingFunction::named(MediaTimingFunctionName::Default).evaluate(0.5), 0.8024, 1e-3);
    for (double x : {0.1, 0.3, 0.7, 0.9}) {
        SCOPED_TRACE(x);
        // easeIn and easeOut mirror each other: easeIn(x) equals 1 − easeOut(1 − x).
        EXPECT_NEAR(MediaTimingFunction::easeIn().evaluate(x), 1 - MediaTimingFunction::easeOut().evaluate(1 - x), 1e-9);
        EXPECT_NEAR(MediaTimingFunction::linear().evaluate(x), x, 1e-12);
    }
    // Inputs outside 0..1 clamp to exactly 0 or 1.
    EXPECT_EQ(MediaTimingFunction::easeIn().evaluate(-1), 0.0);
    EXPECT_EQ(MediaTimingFunction::easeIn().evaluate(2), 1.0);
}

TEST_F(AnimationTest, GroupRunsChildrenOnItsOwnClockAndIsCopiedWhole) {
    auto late = BasicAnimation::create("opacity");
    late->fromValue = 0.0;
    late->toValue = 1.0;
    // A child's beginTime counts in the group's time, unlike the absolute beginTime on a layer's
    // own animation.
    late->beginTime = 1.0; // one second into the group
    late->duration = 2.0;
    auto group = AnimationGroup::create();
    group->animations = {late};
    // When the group stops at 2 s, the child has run 1 s of its 2 s, so it is held halfway, at
    // 0.5.
    group->duration = 2.0; // cuts the child off half-way
    group->fillMode = FillMode::Forwards;
    group->removedOnCompletion = false;
    view->layer().addAnimation(group, "group");
    late->toValue = 0.0; // changing the original afterwards touches nothing that runs

    // The child has no backwards fill, so before it begins the layer shows its model opacity.
    EXPECT_NEAR(opacityAt(0.5), 1.0, 1e-9) << "the child has not begun";
    EXPECT_NEAR(opacityAt(2.0), 0.5, 1e-9);
    EXPECT_NEAR(opacityAt(9.0), 0.5, 1e-9) << "the group holds the state it ended in";
}

TEST_F(AnimationTest, DelegateHearsStartAndStopAtTheExactEnd) {
    auto delegate = std::make_shared<RecordingDelegate>();
    auto animation = pulse();
    animation->delegate = delegate;
    view->layer().addAnimation(animation, "pulse");
    RunLoop::main().runUntilIdle();
    ASSERT_EQ(delegate->starts.size(), 1u);
    // The start arrives on the next pass of the loop, with no time passing.
    EXPECT_EQ(delegate->starts[0], start);

    // Just short of the 0.5 s duration, so nothing has stopped yet.
    RunLoop::main().advance(0.4999);
    EXPECT_TRUE(delegate->stops.empty());
    EXPECT_NE(view->layer().animationForKey("pulse"), nullptr);
    RunLoop::main().advance(0.1);
    ASSERT_EQ(delegate->stops.size(), 1u);
    // The clock has moved to about 0.6 s, yet the stop was recorded at 0.5 s. So advance hands out
    // the stop at the end time on its way through.
    EXPECT_NEAR(delegate->stops[0].time, start + 0.5, 1e-6);
    EXPECT_TRUE(delegate->stops[0].finished);
    EXPECT_EQ(view->layer().animationForKey("pulse"), nullptr) << "removed on completion";
}

TEST_F(AnimationTest, RemovedOrReplacedEarlyStopsUnfinishedOnce) {
    auto delegate = std::make_shared<RecordingDelegate>();
    auto first = pulse();
    first->delegate = delegate;
    view->layer().addAnimation(first, "pulse");
    RunLoop::main().advance(0.1);
    view->layer().addAnimation(first, "pulse"); // the same key: the running one stops
    // Stop notices are deferred (see the check after removeAnimation below), so the loop must run
    // before the count changes.
    RunLoop::main().runUntilIdle();
    ASSERT_EQ(delegate->stops.size(), 1u);
    EXPECT_FALSE(delegate->stops[0].finished);
    RunLoop::main().advance(0.1);
    view->layer().removeAnimation("pulse");
    EXPECT_EQ(delegate->stops.size(), 1u) << "told on the next pass of the loop, not inside the call";
    RunLoop::main().runUntilIdle();
    ASSERT_EQ(delegate->stops.size(), 2u);
    EXPECT_FALSE(delegate->stops[1].finished);
    // Neither stopped copy reports again when its original end time passes.
    RunLoop::main().advance(2.0);
    EXPECT_EQ(delegate->stops.size(), 2u) << "nothing more at the old end time";

    // One kept after its end has already stopped: taking it off says nothing more.
    auto kept = pulse();
    kept->removedOnCompletion = false;
    kept->delegate = delegate;
    view->layer().addAnimation(kept, "kept");
    // One second is past the 0.5 s end, so the finished stop has already been heard during the
    // advance.
    RunLoop::main().advance(1.0);
    view->layer().removeAllAnimations();
    RunLoop::main().runUntilIdle();
    // The third stop is that finished one. removeAllAnimations added nothing more.
    ASSERT_EQ(delegate->stops.size(), 3u);
    EXPECT_TRUE(delegate->stops[2].finished);
}

TEST_F(AnimationTest, NothingReachesADelegateOrLayerThatIsGone) {
    auto delegate = std::make_shared<RecordingDelegate>();
    auto animation = pulse();
    animation->delegate = delegate;
    view->layer().addAnimation(animation, "pulse");
    view.reset(); // the layer goes with its view
    RunLoop::main().advance(1.0);
    // No stop arrives for the animation on the destroyed layer, even past its end time.
    EXPECT_TRUE(delegate->stops.empty());

    view = std::make_shared<View>(Rect(0, 0, 10, 10));
    auto gone = std::make_shared<RecordingDelegate>();
    // The same animation object is added again to a new layer, now with a different delegate.
    animation->delegate = gone;
    view->layer().addAnimation(animation, "pulse");
    gone.reset();
    RunLoop::main().advance(1.0); // must not touch the dead delegate
    // Without a live delegate, the animation still ends at 0.5 s and is removed.
    EXPECT_EQ(view->layer().animationForKey("pulse"), nullptr);
}

TEST_F(AnimationTest, AnimationsAddedInOneTransactionShareTheirStart) {
    Transaction::begin();
    // Clock is still at start when the first ramp is added.
    addOpacityRamp([](BasicAnimation&) {});
    RunLoop::main().advance(0.3);
    auto other = std::make_shared<View>(Rect(0, 0, 10, 10));
    auto ramp = BasicAnimation::create("opacity");
    other->layer().addAnimation(ramp, "ramp");
    Transaction::commit();
    // The second animation was added 0.3 s later but still gets the first one's start, because
    // both are in the same transaction.
    EXPECT_EQ(other->layer().animationForKey("ramp")->beginTime, start);
    EXPECT_EQ(view->layer().animationForKey("ramp")->beginTime, start);
}

TEST_F(AnimationTest, FramesKeepComingWhileAnAnimationRuns) {
    auto window = showWindow();
    auto moving = addView(window, Rect(0, 100, 50, 50));
    moving->setBackgroundColor(Color::rgba(1, 0, 0));
    auto slide = BasicAnimation::create("position.x");
    // The view is 50 wide, so its left edge slides from 0 to 100. At 0.5 s it spans 50..100, so x
    // = 60 is red and x = 10 is not.
    slide->fromValue = 25.0;
    slide->toValue = 125.0;
    slide->duration = 1.0;
    moving->layer().addAnimation(slide, "slide");

    Compositor compositor;
    auto at = [](const Image& frame, int x) { return frame.pixelColor(x, 125); };
    // Row 125 is the middle of the view (100..150), and at the start its left edge is at 0.
    EXPECT_TRUE(colorNear(at(compositor.frame(), 10), Color::rgba(1, 0, 0)));
    EXPECT_TRUE(compositor.needsFrame()) << "a running animation asks for the next frame";
    RunLoop::main().advance(0.5);
    const Image& halfway = compositor.frame();
    EXPECT_TRUE(colorNear(at(halfway, 60), Color::rgba(1, 0, 0)));
    EXPECT_FALSE(colorNear(at(halfway, 10), Color::rgba(1, 0, 0)));
    RunLoop::main().advance(0.5);
    // Draws the frame at the end time, after which nothing more is asked for.
    compositor.frame();
    EXPECT_FALSE(compositor.needsFrame()) << "no frames once it is over";
}

} // namespace

// Hit testing and touch delivery: which view a finger lands on, what it receives in which
// coordinates, and how unhandled touches travel along the responder chain.

#include "UITestFixture.h"

#include "platform/ui/controls/Button.h"
#include "platform/ui/controllers/ViewController.h"

using namespace platform;

namespace {

// Records each phase it receives with the touch's location in its own coordinates.
class RecordingView : public View {
public:
    using View::View;
    // The defaulted == lets a whole sequence of records be compared with a single EXPECT_EQ.
    struct Record {
        TouchPhase phase;
        Point location;
        friend bool operator==(const Record&, const Record&) = default;
    };
    std::vector<Record> records;

    void touchesBegan(const TouchSet& t, const Event&) override { record(TouchPhase::Began, t); }
    void touchesMoved(const TouchSet& t, const Event&) override { record(TouchPhase::Moved, t); }
    void touchesEnded(const TouchSet& t, const Event&) override { record(TouchPhase::Ended, t); }
    void touchesCancelled(const TouchSet& t, const Event&) override { record(TouchPhase::Cancelled, t); }

private:
    // Only the first touch of the set is kept, which is enough for these one-finger tests; its
    // location is converted into this view's own coordinates.
    void record(TouchPhase phase, const TouchSet& touches) {
        records.push_back({phase, touches.front()->locationInView(this)});
    }
};

// Only Began is overridden, so Moved and Ended travel on past the controller to the next
// responder, as the responder-chain test relies on.
class RecordingController : public ViewController {
public:
    int began = 0;
    void touchesBegan(const TouchSet&, const Event&) override { ++began; }
};

class TouchTest : public UITest {
protected:
    void tap(Point screenPoint) {
        app().sendTouch(TouchPhase::Began, screenPoint);
        app().sendTouch(TouchPhase::Ended, screenPoint);
    }
};

TEST_F(TouchTest, HitTestSkipsHiddenTransparentAndNonInteractiveViewsFrontToBack) {
    struct Case {
        const char* name;
        void (*change)(View& front);
        bool frontHit;
    };
    // Alpha 0.005 is treated as not there while 0.02 still takes touches, so the cut-off lies
    // between them; hidden and interaction-off views are skipped whatever their alpha.
    const Case cases[] = {
        {"plain front view", [](View&) {}, true},
        {"hidden", [](View& v) { v.setHidden(true); }, false},
        {"fully transparent", [](View& v) { v.setAlpha(0.0); }, false},
        {"almost transparent", [](View& v) { v.setAlpha(0.005); }, false},
        {"faint but visible", [](View& v) { v.setAlpha(0.02); }, true},
        {"interaction off", [](View& v) { v.setUserInteractionEnabled(false); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The root is in no window: hitTest works on a detached tree and takes points in root's
        // own coordinates.
        auto root = std::make_shared<View>(Rect(0, 0, 100, 100));
        auto back = addView(root, Rect(0, 0, 100, 100));
        // Added after back, front is later in the subview list and so is checked first.
        auto front = addView(root, Rect(0, 0, 50, 50));
        c.change(*front);
        EXPECT_EQ(root->hitTest({10, 10}, nullptr), c.frontHit ? front : back);
        EXPECT_EQ(root->hitTest({60, 60}, nullptr), back) << "outside the front view";
    }
}

TEST_F(TouchTest, HitTestUsesMinimumEdgesInsideAndMaximumEdgesOutside) {
    auto root = std::make_shared<View>(Rect(0, 0, 100, 100));
    auto child = addView(root, Rect(10, 10, 20, 20));
    // x and y 10 are the child's minimum edges and count as inside; 29.99 lies just short of its
    // maximum edges at 10 + 20 = 30.
    EXPECT_EQ(root->hitTest({10, 10}, nullptr), child);
    EXPECT_EQ(root->hitTest({29.99, 29.99}, nullptr), child);
    // x 30 is the child's maximum edge, so it misses the child but still hits root; x 100 is
    // root's own maximum edge, so nothing is hit.
    EXPECT_EQ(root->hitTest({30, 20}, nullptr), root);
    EXPECT_EQ(root->hitTest({100, 50}, nullptr), nullptr);
}

TEST_F(TouchTest, SubviewsOutsideTheirSuperviewAreNotHit) {
    auto root = std::make_shared<View>(Rect(0, 0, 100, 100));
    auto small = addView(root, Rect(0, 0, 20, 20));
    auto overhang = addView(small, Rect(10, 10, 50, 50)); // sticks out of `small`
    // overhang covers 10 to 60 inside small, which is at root's origin; (15, 15) lies in both,
    // while (40, 40) lies outside small's 20x20 and falls back to root.
    EXPECT_EQ(root->hitTest({15, 15}, nullptr), overhang);
    EXPECT_EQ(root->hitTest({40, 40}, nullptr), root);
}

TEST_F(TouchTest, TransformedViewsAreHitWhereTheyAreDrawn) {
    auto root = std::make_shared<View>(Rect(0, 0, 100, 100));
    auto child = addView(root, Rect(40, 40, 20, 20));
    // Scaled 2x about its centre (50, 50), the 20-point child spans 30 to 70, so (32, 32) hits it
    // and x 28 misses.
    child->setTransform(AffineTransform::scale(2, 2)); // now covers 30..70
    EXPECT_EQ(root->hitTest({32, 32}, nullptr), child);
    EXPECT_EQ(root->hitTest({28, 50}, nullptr), root);
}

TEST_F(TouchTest, ATouchStaysWithItsViewAndReportsLocationsInItsCoordinates) {
    auto window = showWindow();
    auto view = addView<RecordingView>(window, Rect(100, 200, 50, 50));
    app().sendTouch(TouchPhase::Began, {110, 210});
    app().sendTouch(TouchPhase::Moved, {300, 400}); // far outside: still this view's touch
    app().sendTouch(TouchPhase::Ended, {120, 230});
    using R = RecordingView::Record;
    // The view sits at (100, 200), so every screen point is shifted by that amount, including the
    // Moved point at (200, 200), far beyond its 50x50 bounds.
    EXPECT_EQ(view->records, (std::vector<R>{{TouchPhase::Began, {10, 10}},
                                             {TouchPhase::Moved, {200, 200}},
                                             {TouchPhase::Ended, {20, 30}}}));
    EXPECT_FALSE(app().hasTouchDown());
}

TEST_F(TouchTest, ScreenPointsIncludeTheStatusBarWhichKeepsItsOwnTouches) {
    // The window starts 20 points down, so a tap at y 10 is above it, on the status bar, and y 25
    // reaches the view at its own y 5.
    auto window = showWindow(Rect(0, 20, 320, 460));
    auto view = addView<RecordingView>(window, Rect(0, 0, 320, 460));
    tap({5, 10}); // on the status bar
    EXPECT_TRUE(view->records.empty());
    tap({5, 25});
    ASSERT_EQ(view->records.size(), 2u);
    EXPECT_EQ(view->records[0].location, (Point{5, 5}));

    app().setStatusBarHidden(true);
    view->records.clear();
    // With the status bar hidden, the window moved to y 0 covers y 10, and both phases of the tap
    // arrive.
    window->setFrame(Rect(0, 0, 320, 480));
    tap({5, 10});
    EXPECT_EQ(view->records.size(), 2u);
}

TEST_F(TouchTest, FrontWindowGetsTheTouchWhereWindowsOverlap) {
    auto bottom = showWindow();
    auto bottomView = addView<RecordingView>(bottom, Rect(0, 0, 320, 480));
    // The window shown later is in front; it covers y 432 to 480, so y 440 becomes its y 8, while
    // y 300 misses it and goes to bottom.
    auto top = showWindow(Rect(0, 432, 320, 48));
    auto topView = addView<RecordingView>(top, Rect(0, 0, 320, 48));
    tap({10, 440});
    tap({10, 300});
    ASSERT_EQ(topView->records.size(), 2u);
    EXPECT_EQ(topView->records[0].location, (Point{10, 8}));
    EXPECT_EQ(bottomView->records.size(), 2u);
}

TEST_F(TouchTest, UnhandledTouchesGoToTheViewControllerThenUpTheTree) {
    auto window = showWindow();
    auto controller = std::make_shared<RecordingController>();
    auto container = addView<RecordingView>(window, Rect(0, 0, 320, 480));
    container->addSubview(controller->view());
    controller->view()->setFrame(Rect(0, 0, 320, 480));
    // plain is the view actually hit at (50, 50); it handles nothing, so both phases go up to the
    // controller's view and then to the controller.
    auto plain = addView(controller->view(), Rect(0, 0, 100, 100));
    tap({50, 50});
    EXPECT_EQ(controller->began, 1) << "the view's controller is its next responder";
    ASSERT_EQ(container->records.size(), 1u) << "the controller passes on what it does not handle";
    // The controller keeps Began and passes only Ended on to the container, because it overrides
    // only touchesBegan.
    EXPECT_EQ(container->records[0].phase, TouchPhase::Ended);

    controller.reset(); // the view outlives its controller: touches go on to the superview
    tap({50, 50});
    // With no controller, both Began and Ended reach the container, taking it from 1 record to 3.
    EXPECT_EQ(container->records.size(), 3u);
}

TEST_F(TouchTest, CancellingATouchTellsItsView) {
    auto window = showWindow();
    auto view = addView<RecordingView>(window, Rect(0, 0, 320, 480));
    app().sendTouch(TouchPhase::Began, {10, 100});
    app().cancelTouches();
    ASSERT_EQ(view->records.size(), 2u);
    EXPECT_EQ(view->records[1].phase, TouchPhase::Cancelled);
    app().sendTouch(TouchPhase::Ended, {10, 100}); // nothing is down any more
    EXPECT_EQ(view->records.size(), 2u);
}

class Target : public std::enable_shared_from_this<Target> {
public:
    int presses = 0;
    void press() { ++presses; }
};

TEST_F(TouchTest, ButtonFiresTouchUpInsideOnlyWhenReleasedInsideWhileEnabled) {
    auto window = showWindow();
    auto behind = addView<RecordingView>(window, Rect(0, 0, 320, 480));
    auto button = Button::buttonWithType(ButtonType::Custom);
    // The frame spans x 155 to 320 and y 274 to 412, so (237, 343) lies near its centre; behind is
    // its superview and receives whatever it passes on.
    button->setFrame(Rect(155, 274, 165, 138));
    behind->addSubview(button);
    auto target = std::make_shared<Target>();
    button->addTarget(target, &Target::press, ControlEventTouchUpInside);
    int actions = 0;
    // This action counts every touch event the button sends, while the target above hears only
    // touch up inside.
    button->addAction(ControlEventAllTouchEvents, [&](Control&) { ++actions; });

    tap({237, 343});
    EXPECT_EQ(target->presses, 1);

    app().sendTouch(TouchPhase::Began, {237, 343});
    EXPECT_TRUE(button->isHighlighted());
    app().sendTouch(TouchPhase::Moved, {10, 10});
    EXPECT_FALSE(button->isHighlighted()) << "the highlight follows the finger";
    app().sendTouch(TouchPhase::Ended, {10, 10});
    EXPECT_EQ(target->presses, 1) << "released outside: touch up outside, not inside";

    button->setEnabled(false);
    tap({237, 343});
    EXPECT_EQ(target->presses, 1);
    // behind had no records until now, since the enabled button kept its own touches; disabled, it
    // lets Began and Ended through.
    EXPECT_EQ(behind->records.size(), 2u) << "a disabled button passes its touches on";

    button->setEnabled(true);
    // Dropping the target leaves its registration in place, so the next tap tests that a target
    // that no longer exists is skipped.
    target.reset();
    int before = actions;
    tap({237, 343}); // the target is gone: its action does nothing, the others still run
    EXPECT_EQ(actions, before + 2) << "touch down, then touch up inside";
}

} // namespace

// Named view animations on the manual clock: property changes between begin and commit
// animate, the did-stop callback comes at the exact end with the block's name and context,
// and the flip from the right shows the old content turning away and the new turning in.

#include "UITestFixture.h"

#include "platform/ui/core/Compositor.h"
#include "platform/ui/controls/Label.h"

#include <any>

using namespace platform;

namespace {

// Draws what ad banners draw: a gradient, a clip to a rounded path and a picture.
class ShadedView : public View {
public:
    using View::View;
    void drawRect(GraphicsContext& context, const Rect& rect) override {
        context.drawLinearGradient(Color::rgba(1, 1, 1), Color::rgba(0, 0, 1), Point(0, 0), Point(0, 10), GradientDrawsAfterEnd);
        context.beginPath();
        context.moveTo(Point(0, 5));
        context.addArcToPoint(Point(0, 28), Point(5, 28), 5);
        context.addArcToPoint(Point(20, 28), Point(20, 23), 5);
        context.clip();
        GraphicsContext picture(Size(4, 4), 1);
        picture.setFillColor(Color::rgba(1, 0, 0));
        picture.fillRect(Rect(0, 0, 4, 4));
        context.drawImage(picture.makeImage(), Rect(0, 0, 20, 28));
    }
};

struct DidStop {
    std::string animationID;
    bool finished;
    std::any context;
    double time;
};

class ViewAnimationTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        start = RunLoop::main().now();
    }
    void TearDown() override {
        View::setAnimationsEnabled(true);
        UITest::TearDown();
    }
    // Records into `stops` while `owner` lives.
    void recordDidStop() {
        View::setAnimationDelegate(owner);
        View::setAnimationDidStopSelector([stops = stops](const std::string& id, bool finished, const std::any& context) {
            stops->push_back({id, finished, context, RunLoop::main().now()});
        });
    }
    static Color at(const Image& frame, double x, double y) { return frame.pixelColor(int(x), int(y)); }

    // A banner-like container at y 400 over a green window, whose red content is swapped for
    // blue with the 0.7 s flip from the right, begun now. With `recordStops`, the outgoing view
    // is the animation's context and the stop is recorded. Returns the outgoing view.
    std::shared_ptr<View> flipRedToBlue(bool recordStops) {
        auto window = showWindow();
        window->setBackgroundColor(Color::rgba(0, 1, 0));
        auto container = addView(window, Rect(0, 400, 320, 48));
        auto oldView = addView(container, Rect(0, 0, 320, 48));
        oldView->setBackgroundColor(Color::rgba(1, 0, 0));
        auto newView = std::make_shared<View>(Rect(0, 0, 320, 48));
        newView->setBackgroundColor(Color::rgba(0, 0, 1));
        View::beginAnimations("swap", recordStops ? std::any(oldView) : std::any());
        View::setAnimationDuration(0.7);
        View::setAnimationTransition(ViewAnimationTransition::FlipFromRight, container, true);
        if (recordStops) recordDidStop();
        container->addSubview(newView);
        oldView->removeFromSuperview();
        View::commitAnimations();
        return oldView;
    }

    double start = 0;
    std::shared_ptr<int> owner = std::make_shared<int>(0);
    std::shared_ptr<std::vector<DidStop>> stops = std::make_shared<std::vector<DidStop>>();
};

TEST_F(ViewAnimationTest, ChangesBetweenBeginAndCommitAnimateAndDidStopComesAtTheEnd) {
    auto window = showWindow();
    auto view = addView(window, Rect(0, 0, 100, 100));
    view->setBackgroundColor(Color::rgba(1, 0, 0));

    View::beginAnimations("move", std::any(42));
    View::setAnimationDuration(1.0);
    View::setAnimationCurve(ViewAnimationCurve::Linear);
    recordDidStop();
    view->setCenter({150, 50});
    view->setAlpha(0);
    view->setBackgroundColor(Color::rgba(0, 0, 1));
    View::commitAnimations();

    EXPECT_EQ(view->center(), (Point{150, 50})) << "the model takes the new values at once";
    View::PresentationState halfway = view->presentationState(start + 0.5);
    EXPECT_NEAR(halfway.center.x, 100, 1e-9);
    EXPECT_NEAR(halfway.alpha, 0.5, 1e-9);
    EXPECT_TRUE(colorNear(*halfway.backgroundColor, Color::rgba(0.5, 0, 0.5)));

    RunLoop::main().advance(0.9999);
    EXPECT_TRUE(stops->empty());
    RunLoop::main().advance(0.1);
    ASSERT_EQ(stops->size(), 1u);
    EXPECT_EQ((*stops)[0].animationID, "move");
    EXPECT_TRUE((*stops)[0].finished);
    EXPECT_EQ(std::any_cast<int>((*stops)[0].context), 42);
    EXPECT_NEAR((*stops)[0].time, start + 1.0, 1e-6);
    EXPECT_EQ(view->presentationState(RunLoop::main().now()).center, (Point{150, 50}));
}

TEST_F(ViewAnimationTest, DelayHoldsTheOldValueAndWillStartComesAfterIt) {
    auto view = std::make_shared<View>(Rect(0, 0, 10, 10));
    std::vector<double> willStart;
    View::beginAnimations("later");
    View::setAnimationDelay(0.5);
    View::setAnimationDuration(1.0);
    View::setAnimationWillStartSelector([&](const std::string&, const std::any&) { willStart.push_back(RunLoop::main().now()); });
    recordDidStop();
    view->setAlpha(0);
    View::commitAnimations();

    EXPECT_NEAR(view->presentationState(start + 0.25).alpha, 1.0, 1e-9);
    RunLoop::main().advance(2.0);
    ASSERT_EQ(willStart.size(), 1u);
    EXPECT_NEAR(willStart[0], start + 0.5, 1e-6);
    ASSERT_EQ(stops->size(), 1u);
    EXPECT_NEAR((*stops)[0].time, start + 1.5, 1e-6);
}

TEST_F(ViewAnimationTest, InterruptedBlockStopsUnfinishedAndAGoneDelegateHearsNothing) {
    auto view = std::make_shared<View>(Rect(0, 0, 10, 10));
    View::beginAnimations("first");
    View::setAnimationDuration(1.0);
    recordDidStop();
    view->setAlpha(0.5);
    View::commitAnimations();
    RunLoop::main().advance(0.5);

    View::beginAnimations("second");
    View::setAnimationDuration(1.0);
    recordDidStop();
    view->setAlpha(0);
    View::commitAnimations();
    RunLoop::main().advance(1.0);
    ASSERT_EQ(stops->size(), 2u);
    EXPECT_EQ((*stops)[0].animationID, "first");
    EXPECT_FALSE((*stops)[0].finished) << "its alpha animation was replaced";
    EXPECT_EQ((*stops)[1].animationID, "second");
    EXPECT_TRUE((*stops)[1].finished);

    View::beginAnimations("orphan");
    recordDidStop();
    view->setAlpha(1);
    View::commitAnimations();
    owner.reset();
    RunLoop::main().advance(1.0);
    EXPECT_EQ(stops->size(), 2u);
}

// The flip turns the red content away and the blue in, and stops at 0.7 s.
TEST_F(ViewAnimationTest, FlipFromRightTurnsOldContentAwayAndNewContentInThenStopsAt07) {
    const Color red = Color::rgba(1, 0, 0), blue = Color::rgba(0, 0, 1), green = Color::rgba(0, 1, 0);
    auto oldView = flipRedToBlue(true);

    Compositor compositor;
    const double y = 424;
    struct Moment {
        double time;
        Color centre, edges;
    } moments[] = {
        {0.0, red, red},
        {0.2, red, green},   // old content narrowed, turning away
        {0.35, green, green}, // edge on: neither
        {0.45, blue, green}, // new content turning in
    };
    for (const auto& m : moments) {
        SCOPED_TRACE(m.time);
        RunLoop::main().advance(start + m.time - RunLoop::main().now());
        const Image& frame = compositor.frame();
        EXPECT_TRUE(colorNear(at(frame, 160, y), m.centre));
        EXPECT_TRUE(colorNear(at(frame, 3, y), m.edges));
        EXPECT_TRUE(colorNear(at(frame, 316, y), m.edges));
    }

    RunLoop::main().advance(0.2499);
    EXPECT_TRUE(stops->empty());
    RunLoop::main().advance(0.0002);
    ASSERT_EQ(stops->size(), 1u);
    EXPECT_NEAR((*stops)[0].time, start + 0.7, 1e-6);
    EXPECT_EQ((*stops)[0].animationID, "swap");
    EXPECT_TRUE((*stops)[0].finished);
    EXPECT_EQ(std::any_cast<std::shared_ptr<View>>((*stops)[0].context), oldView);
    const Image& after = compositor.frame();
    EXPECT_TRUE(colorNear(at(after, 3, y), blue));
    EXPECT_TRUE(colorNear(at(after, 316, y), blue));
}

// Turned in depth as on the phone: from the right, the right edge swings away (shorter) and the
// left one comes nearer (taller than the banner); the new content turns in the other way round.
TEST_F(ViewAnimationTest, FlipIsDrawnInPerspective) {
    const Color red = Color::rgba(1, 0, 0), blue = Color::rgba(0, 0, 1);
    flipRedToBlue(false);

    Compositor compositor;
    struct Moment {
        double time;
        Color content;
        bool leftNearer;
    } moments[] = {{0.175, red, true}, {0.525, blue, false}}; // a quarter turn from either side
    for (const auto& m : moments) {
        SCOPED_TRACE(m.time);
        RunLoop::main().advance(start + m.time - RunLoop::main().now());
        const Image& frame = compositor.frame();
        auto height = [&](double x) {
            int rows = 0;
            for (double y = 370; y < 480; ++y) rows += colorNear(at(frame, x, y), m.content, 0.1);
            return rows;
        };
        double left = 0, right = 319;
        while (left < 320 && height(left + 0.5) == 0) ++left;
        while (right > left && height(right + 0.5) == 0) --right;
        ASSERT_LT(left + 100, right) << "the turned content shows";
        int leftHeight = height(left + 2.5), rightHeight = height(right - 1.5);
        int nearer = m.leftNearer ? leftHeight : rightHeight, farther = m.leftNearer ? rightHeight : leftHeight;
        EXPECT_GT(nearer, 48) << "the near edge grows past the banner's 48 points";
        EXPECT_LT(farther, 46) << "the far edge shrinks";
        // Straight edges: half-way across, the height lies between the two.
        int middle = height((left + right) / 2 + 0.5);
        EXPECT_GT(middle, farther);
        EXPECT_LT(middle, nearer);
    }
}

TEST_F(ViewAnimationTest, FramesNextToTheFlipsEdgeOnMomentStillDraw) {
    // Around the midpoint the turned content is a sliver: it must be left out, not drawn
    // through a nearly singular transform that breaks every later frame.
    const Color red = Color::rgba(1, 0, 0), blue = Color::rgba(0, 0, 1);
    auto window = showWindow();
    auto container = addView(window, Rect(0, 400, 320, 48));
    auto oldView = addView(container, Rect(0, 0, 320, 48));
    oldView->setBackgroundColor(red);
    auto newView = std::make_shared<View>(Rect(0, 0, 320, 48));
    newView->setBackgroundColor(blue);
    auto text = std::make_shared<Label>(Rect(40, 10, 240, 28));
    text->setText("Tollywump Pro: twice the noise!");
    newView->addSubview(text);
    newView->addSubview(std::make_shared<ShadedView>(Rect(290, 10, 20, 28)));
    View::beginAnimations("swap", {});
    View::setAnimationDuration(0.7);
    View::setAnimationTransition(ViewAnimationTransition::FlipFromRight, container, true);
    container->addSubview(newView);
    oldView->removeFromSuperview();
    View::commitAnimations();

    Compositor compositor;
    // The clock's resolution here is about 2.4e-7 s; step across the moment in such steps.
    for (int step = -40; step <= 40; ++step) {
        SCOPED_TRACE(step);
        RunLoop::main().advance(start + 0.35 + step * 2.5e-7 - RunLoop::main().now());
        ASSERT_FALSE(compositor.frame().pngData().empty());
    }
    RunLoop::main().advance(start + 0.7 - RunLoop::main().now());
    EXPECT_TRUE(colorNear(at(compositor.frame(), 10, 424), blue)) << "later frames draw as usual";
}

} // namespace

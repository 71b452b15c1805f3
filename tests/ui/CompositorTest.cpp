// The compositor: what lands on which pixel, at both scales, and that frames are drawn only
// when something on the screen changed.

#include "UITestFixture.h"

#include "platform/ui/core/Compositor.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Screen.h"
#include "platform/ui/controls/Toolbar.h"

#include <cmath>

using namespace platform;

namespace {

// Tests build views in a shown window and read pixels from the compositor's frame, turning screen
// points into pixels by the frame's scale. Pure primary colours make blends checkable against
// exact mixes. CountingView counts drawRect calls to show when the compositor really redraws, and
// OverdrawingView paints far outside itself to show its drawing is limited to its bounds. Further
// tests check the status bar clock text and its per-minute redraw, image stretching, toolbar
// colour and snapshots, and label font shrinking.
const Color kRed = Color::rgba(1, 0, 0);
const Color kGreen = Color::rgba(0, 1, 0);
const Color kBlue = Color::rgba(0, 0, 1);

class CountingView : public View {
public:
    using View::View;
    int draws = 0;
    void drawRect(GraphicsContext& context, const Rect&) override {
        ++draws;
        context.setFillColor(kBlue);
        context.fillRect(Rect(0, 0, 5, 5));
    }
};

class CompositorTest : public UITest {
protected:
    // A pixel of `frame` at a screen point.
    static Color at(const Image& frame, double x, double y) {
        // Truncates to a whole pixel. At scale 2, point 20.5 becomes pixel 41.
        return frame.pixelColor(int(x * frame.scale()), int(y * frame.scale()));
    }
};

TEST_F(CompositorTest, DrawsBackgroundsSubviewsAlphaAndTransformsInScreenPoints) {
    for (double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        // Clears the previous pass's window, so each scale starts from a fresh screen.
        app().resetForTesting();
        auto window = showWindow();
        window->setBackgroundColor(kRed);
        auto opaque = addView(window, Rect(10, 30, 20, 20));
        opaque->setBackgroundColor(kGreen);
        auto half = addView(window, Rect(50, 30, 20, 20));
        half->setBackgroundColor(kBlue);
        half->setAlpha(0.5);
        auto hidden = addView(window, Rect(90, 30, 20, 20));
        hidden->setBackgroundColor(kGreen);
        hidden->setHidden(true);
        auto grown = addView(window, Rect(140, 140, 20, 20)); // drawn 2x about its centre: 130..170
        grown->setBackgroundColor(kGreen);
        grown->setTransform(AffineTransform::scale(2, 2));

        Compositor compositor(scale);
        const Image& frame = compositor.frame();
        ASSERT_FALSE(frame.isNull());
        EXPECT_EQ(frame.pixelWidth(), int(320 * scale));
        EXPECT_EQ(frame.pixelHeight(), int(480 * scale));
        EXPECT_TRUE(colorNear(at(frame, 20, 40), kGreen));
        // Blue at half alpha over the red window gives equal parts red and blue.
        EXPECT_TRUE(colorNear(at(frame, 60, 40), Color::rgba(0.5, 0, 0.5)));
        EXPECT_TRUE(colorNear(at(frame, 100, 40), kRed)) << "hidden views are not drawn";
        // The grown view covers 130..170, so 131 is inside it and 129 is the red window.
        EXPECT_TRUE(colorNear(at(frame, 131, 131), kGreen));
        EXPECT_TRUE(colorNear(at(frame, 129, 150), kRed));
        // y = 5 lies within the 20-point status bar at the top.
        EXPECT_TRUE(colorNear(at(frame, 300, 5), Color::black())) << "the status bar is drawn over the window";
    }
}

TEST_F(CompositorTest, TranslucentViewIsBlendedOnceOverWhatLiesBelow) {
    auto window = showWindow();
    window->setBackgroundColor(Color::white());
    auto parent = addView(window, Rect(0, 100, 100, 100));
    parent->setBackgroundColor(Color::black());
    parent->setAlpha(0.5);
    auto child = addView(parent, Rect(0, 0, 50, 50));
    child->setBackgroundColor(Color::black());
    Compositor compositor;
    // Drawn one by one, the overlap would be darker than the rest of the parent.
    EXPECT_TRUE(colorNear(at(compositor.frame(), 10, 110), at(compositor.frame(), 80, 180)));
    // Black at half alpha over white is mid grey with full alpha. The child is blended as part of
    // the parent, not on its own.
    EXPECT_TRUE(colorNear(at(compositor.frame(), 10, 110), Color::white(0.5, 1)));
}

TEST_F(CompositorTest, ClipsSubviewsOnlyWhenAsked) {
    auto window = showWindow();
    window->setBackgroundColor(Color::white());
    auto box = addView(window, Rect(0, 100, 50, 50));
    // The overhang spans 40..80 in the box's coordinates, past the box's 50-point width.
    auto overhang = addView(box, Rect(40, 0, 40, 10));
    overhang->setBackgroundColor(kRed);
    Compositor compositor;
    EXPECT_TRUE(colorNear(at(compositor.frame(), 60, 105), kRed));
    box->setClipsToBounds(true);
    EXPECT_TRUE(colorNear(at(compositor.frame(), 60, 105), Color::white()));
    // x = 45 is inside the box, so clipping keeps that part of the overhang.
    EXPECT_TRUE(colorNear(at(compositor.frame(), 45, 105), kRed));
}

// Paints a band far wider and taller than itself, as a gradient drawn past its end would.
class OverdrawingView : public View {
public:
    using View::View;
    void drawRect(GraphicsContext& context, const Rect&) override {
        context.setFillColor(kBlue);
        context.fillRect(Rect(-100, -100, 400, 400));
    }
};

TEST_F(CompositorTest, AViewsOwnDrawingStaysInsideItsBoundsWithOrWithoutClipping) {
    for (bool clips : {false, true}) {
        SCOPED_TRACE(clips ? "clips its subviews" : "does not clip its subviews");
        app().resetForTesting();
        auto window = showWindow();
        window->setBackgroundColor(Color::white());
        auto view = addView<OverdrawingView>(window, Rect(100, 100, 50, 50));
        view->setClipsToBounds(clips);
        view->setTransform(AffineTransform::scale(0.5, 1)); // as narrowed by a flip: 112.5..137.5
        Compositor compositor;
        const Image& frame = compositor.frame();
        EXPECT_TRUE(colorNear(at(frame, 125, 125), kBlue));
        // 110 and 140 lie outside the narrowed 112.5..137.5, 95 and 155 are above and below
        // 100..150, and (20, 40) is far away.
        for (auto [x, y] : {std::pair{110.0, 125.0}, {140.0, 125.0}, {125.0, 95.0}, {125.0, 155.0}, {20.0, 40.0}}) {
            EXPECT_TRUE(colorNear(at(frame, x, y), Color::white())) << "at " << x << ", " << y;
        }
    }
}

TEST_F(CompositorTest, DrawsANewFrameOnlyWhenTheScreenChanged) {
    auto window = showWindow();
    auto view = addView<CountingView>(window, Rect(0, 20, 100, 100));
    Compositor compositor;
    compositor.frame();
    compositor.frame();
    // The second frame() call reuses the first frame without drawing.
    EXPECT_EQ(compositor.framesDrawn(), 1u);
    EXPECT_EQ(view->draws, 1);

    auto detached = std::make_shared<View>(Rect(0, 0, 10, 10));
    detached->setBackgroundColor(kRed);
    detached->setHidden(true);
    EXPECT_FALSE(compositor.needsFrame()) << "views outside every window do not matter";

    struct Change {
        const char* name;
        std::function<void()> apply;
    };
    auto other = addView(window, Rect(200, 200, 10, 10));
    // Draws once after adding the view, so the loop starts with nothing pending.
    compositor.frame();
    const Change changes[] = {
        {"hidden", [&] { other->setHidden(true); }},
        {"alpha", [&] { other->setAlpha(0.3); }},
        {"frame", [&] { other->setFrame(Rect(0, 0, 5, 5)); }},
        {"background", [&] { other->setBackgroundColor(kRed); }},
        {"needs display", [&] { view->setNeedsDisplay(); }},
        {"removed", [&] { other->removeFromSuperview(); }},
        {"status bar", [&] { app().setStatusBarHidden(true); }},
    };
    // Changes run in order on the same view. Alpha, frame and background change while it is
    // already hidden, and each still asks for a frame.
    for (const auto& change : changes) {
        SCOPED_TRACE(change.name);
        auto drawn = compositor.framesDrawn();
        change.apply();
        EXPECT_TRUE(compositor.needsFrame());
        compositor.frame();
        EXPECT_EQ(compositor.framesDrawn(), drawn + 1);
        EXPECT_FALSE(compositor.needsFrame());
    }
}

TEST_F(CompositorTest, StatusBarClockTurnsOverWithTheMinute) {
    auto window = showWindow();
    Compositor compositor;
    compositor.frame();
    double now = RunLoop::main().now();
    // Seconds to the next whole minute. For example, now = 100 gives 20.
    double toNextMinute = 60 - std::fmod(now, 60);
    // Stops half a second before the minute turns; the next advance crosses it.
    RunLoop::main().advance(toNextMinute - 0.5);
    EXPECT_FALSE(compositor.needsFrame());
    RunLoop::main().advance(1.0);
    EXPECT_TRUE(compositor.needsFrame());
}

TEST_F(CompositorTest, ClockTextIsTwelveHourLocalTime) {
    std::string savedTZ = getenv("TZ") ? getenv("TZ") : "";
    // UTC fixes how epoch seconds map to hours. The old TZ is put back afterwards.
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(Compositor::clockText(0), "12:00 AM");
    // 13:05:59 shows as 1:05 PM, with the seconds dropped.
    EXPECT_EQ(Compositor::clockText(13 * 3600 + 5 * 60 + 59), "1:05 PM");
    EXPECT_EQ(Compositor::clockText(12 * 3600), "12:00 PM");
    if (savedTZ.empty()) unsetenv("TZ");
    else setenv("TZ", savedTZ.c_str(), 1);
    tzset();
}

TEST_F(CompositorTest, ImageViewStretchesItsImageOverItsBounds) {
    GraphicsContext source(Size{2, 1});
    source.setFillColor(kRed);
    source.fillRect(Rect(0, 0, 1, 1));
    source.setFillColor(kBlue);
    source.fillRect(Rect(1, 0, 1, 1));
    auto window = showWindow();
    auto imageView = addView<ImageView>(window, Rect(0, 100, 200, 50));
    imageView->setImage(source.makeImage());
    Compositor compositor;
    // The 2×1 image is stretched to 200 points, so each source pixel covers 100. 50 and 150 fall
    // in the middle of each.
    EXPECT_TRUE(colorNear(at(compositor.frame(), 50, 125), kRed));
    EXPECT_TRUE(colorNear(at(compositor.frame(), 150, 125), kBlue));
}

TEST_F(CompositorTest, BlackToolbarIsDarkAndSnapshotIgnoresTheViewsPosition) {
    auto window = showWindow();
    auto toolbar = addView<Toolbar>(window, Rect(0, 432, 320, 48));
    toolbar->setBarStyle(BarStyle::Black);
    Compositor compositor;
    Color lower = at(compositor.frame(), 160, 475);
    EXPECT_LT(lower.red + lower.green + lower.blue, 0.1);

    Image snapshot = toolbar->snapshot(1.0, RunLoop::main().now());
    EXPECT_EQ(snapshot.size(), (Size{320, 48}));
    // The snapshot is in the toolbar's own coordinates: row 43 is screen y 475 (432 + 43).
    EXPECT_TRUE(colorNear(snapshot.pixelColor(160, 43), lower));
}

TEST_F(CompositorTest, LabelShrinksItsFontToFitOneLine) {
    Label label(Rect(0, 0, 60, 20));
    label.setText("A rather long label");
    label.setFont(Font::systemFont(17));
    EXPECT_EQ(label.fontForDrawing().pointSize(), 17) << "no shrinking unless asked";
    label.setAdjustsFontSizeToFitWidth(true);
    label.setMinimumFontSize(6);
    // The largest whole number of points below the font's own that fits, from any size.
    for (double size : {17.0, 1000.0}) {
        SCOPED_TRACE(size);
        label.setFont(Font::systemFont(size));
        Font shrunk = label.fontForDrawing();
        EXPECT_LT(shrunk.pointSize(), 17);
        EXPECT_EQ(shrunk.pointSize(), std::floor(shrunk.pointSize()));
        EXPECT_LE(shrunk.sizeOf(label.text()).width, 60);
        // Growing the font by one point would overflow, so the chosen size is the largest that
        // fits.
        EXPECT_GT(shrunk.withSize(shrunk.pointSize() + 1).sizeOf(label.text()).width, 60);
    }
    label.setFont(Font::systemFont(17));
    label.setMinimumFontSize(14);
    // The fitting size is below 14, so the minimum is used instead.
    EXPECT_EQ(label.fontForDrawing().pointSize(), 14) << "never below the minimum";
}

} // namespace

// The activity indicator: sizes by style, shown only while animating, and a drawing that
// turns one step per 1/12 s on the run loop clock.

#include "UITestFixture.h"

#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/core/Compositor.h"

using namespace platform;

namespace {

// Uses the UITest fixture; showWindow() comes from it.
class ActivityIndicatorTest : public UITest {};

TEST_F(ActivityIndicatorTest, SizeFollowsTheStyle) {
    struct Case {
        ActivityIndicatorViewStyle style;
        Size size;
    } cases[] = {
        {ActivityIndicatorViewStyle::WhiteLarge, {37, 37}},
        {ActivityIndicatorViewStyle::White, {20, 20}},
        {ActivityIndicatorViewStyle::Gray, {20, 20}},
    };
    // The style is printed as a number when a size does not match.
    for (const auto& c : cases) {
        ActivityIndicatorView spinner(c.style);
        EXPECT_EQ(spinner.bounds().size, c.size) << int(c.style);
    }
}

TEST_F(ActivityIndicatorTest, TurnsOneStepPerTwelfthOfASecondWhileAnimating) {
    auto window = showWindow();
    window->setBackgroundColor(Color::black());
    auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::WhiteLarge);
    spinner->setCenter({160, 240});
    window->addSubview(spinner);
    Compositor compositor;
    // A 40 by 40 crop around the spinner's center (160, 240); comparing PNG bytes catches any
    // changed pixel.
    auto crop = [&] { return compositor.frame().cropped(Rect(140, 220, 40, 40)).pngData(); };

    EXPECT_TRUE(spinner->isHidden()) << "hidden while stopped";
    auto empty = crop();
    spinner->startAnimating();
    EXPECT_TRUE(spinner->isAnimating());
    auto step0 = crop();
    EXPECT_NE(step0, empty);
    // Half a step: 1/24 s is less than the 1/12 s a step takes.
    RunLoop::main().advance(1.0 / 24);
    EXPECT_EQ(crop(), step0) << "still the first step";
    RunLoop::main().advance(1.0 / 24);
    auto step1 = crop();
    EXPECT_NE(step1, step0);
    // Now 1/12 + 1 + 1/48 s after start, 13.25 steps in: twelve steps a second make step 13 look
    // like step 1, and the quarter step keeps the check away from a step boundary.
    RunLoop::main().advance(1.0 + 1.0 / 48);
    EXPECT_EQ(crop(), step1) << "a full turn a second later";

    spinner->stopAnimating();
    // Stopping hides the spinner again, and no further frame is wanted.
    EXPECT_EQ(crop(), empty);
    EXPECT_FALSE(compositor.needsFrame());
}

} // namespace

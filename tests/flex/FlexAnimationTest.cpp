// A flex ad's animations as its view shows them, on the manual clock: markup through the real
// builder, the container drawn once, then the view's presentation read at a moment after that
// first draw. Each case is one layer property, timing key or group key an ad server may send.

#include "tests/flex/FlexTestSupport.h"

#include "ads/flex/TapvertFlexAd.h"
#include "ads/flex/TapvertFlexAdContainerView.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/animation/Layer.h"
#include "platform/ui/core/Application.h"

#include <numbers>

using namespace platform;
using namespace tapvert;

namespace {

using flextest::NullFlexAdOwner;

struct AnimationCase {
    const char* animations; // the "a" array of a plain view framed (0, 0, 100, 50)
    const char* group;      // its "ag" object, or ""
    double at;              // seconds after the first draw
    const char* keyPath;    // what is read of the view's presentation
    double expected;
};

// On one line: the case names the test.
std::ostream& operator<<(std::ostream& out, const AnimationCase& c) {
    std::string animations;
    for (const char* p = c.animations; *p; ++p) {
        if (*p == '\n') continue;
        if (*p == ' ' && !animations.empty() && animations.back() == ' ') continue;
        animations += *p;
    }
    return out << animations << " ag " << c.group << " at " << c.at << " " << c.keyPath;
}

class FlexAnimation : public ::testing::TestWithParam<AnimationCase> {
protected:
    void SetUp() override {
        RunLoop::main().useManualClock();
        Application::shared().resetForTesting();
    }
    void TearDown() override {
        RunLoop::main().runUntilIdle();
        Application::shared().resetForTesting();
    }
};

TEST_P(FlexAnimation, ShowsTheMarkupsValueAtThatMoment) {
    const AnimationCase& c = GetParam();
    std::string element = std::string(R"({"t": "P", "f": [0, 0, 100, 50], "a": )") + c.animations;
    if (*c.group) element += std::string(R"(, "ag": )") + c.group;
    auto owner = std::make_shared<NullFlexAdOwner>();
    auto flexAd = TapvertFlexAd::create(flextest::parseDictionary(R"({"v": [)" + element + "}]}"), owner, {},
                                        Rect(0, 0, 320, 48));
    auto container = flexAd->containerView();
    ASSERT_EQ(container->subviews().size(), 1u);
    auto view = container->subviews()[0];

    RunLoop& loop = RunLoop::main();
    const double firstDraw = loop.now();
    container->snapshot(1.0, firstDraw);
    ASSERT_EQ(container->dateOfFirstRender(), firstDraw);
    loop.advance(c.at);
    auto shown = view->layer().presentationState(loop.now()).value(c.keyPath);
    ASSERT_TRUE(shown);
    const double* number = std::get_if<double>(&*shown);
    ASSERT_TRUE(number);
    EXPECT_NEAR(*number, c.expected, 1e-6);
}

constexpr double pi = std::numbers::pi;

// The view's own values: opacity 1, position (50, 25), bounds (0, 0, 100, 50), no transform.
INSTANTIATE_TEST_SUITE_P(
    Table, FlexAnimation,
    ::testing::Values(
        // Each value type on the layer properties that take it.
        AnimationCase{R"([{"t": "B", "kp": "opacity", "vt": "F", "fv": 0, "tv": 1, "d": 2}])", "", 1, "opacity", 0.5},
        AnimationCase{R"([{"t": "B", "kp": "position", "vt": "P", "fv": [0, 0], "tv": [100, 50], "d": 1}])", "", 0.5,
                      "position.y", 25},
        AnimationCase{R"([{"t": "B", "kp": "bounds", "vt": "R", "fv": [0, 0, 100, 50], "tv": [0, 0, 200, 50]}])", "",
                      0.125, "bounds.size.width", 150},
        AnimationCase{R"([{"t": "B", "kp": "bounds.size", "vt": "S", "fv": [100, 50], "tv": [100, 150], "d": 1}])", "",
                      0.5, "bounds.size.height", 100},
        AnimationCase{R"([{"t": "B", "kp": "transform", "vt": "T3", "tv": [3,0,0,0, 0,3,0,0, 0,0,1,0, 0,0,0,1], "d": 1}])",
                      "", 0.5, "transform.scale.x", 2},
        AnimationCase{R"([{"t": "B", "kp": "transform", "vt": "T3", "tv": [1,0,0,0, 0,1,0,0, 0,0,1,0, 40,8,0,1], "d": 1}])",
                      "", 0.5, "transform.translation.x", 20},
        AnimationCase{R"([{"t": "B", "kp": "transform.scale", "vt": "F", "fv": 1, "tv": 3, "d": 1}])", "", 0.5,
                      "transform.scale.y", 2},
        AnimationCase{R"([{"t": "B", "kp": "transform.rotation.z", "vt": "F", "fv": 0, "tv": 3.14159265358979, "d": 1}])",
                      "", 0.5, "transform.rotation.z", pi / 2},
        AnimationCase{R"([{"t": "B", "kp": "transform.translation.x", "vt": "F", "fv": 0, "tv": 40, "d": 1}])", "", 0.5,
                      "transform.translation.x", 20},
        AnimationCase{R"([{"t": "B", "kp": "transform.translation", "vt": "S", "fv": [0, 0], "tv": [40, 20], "d": 1}])",
                      "", 0.5, "transform.translation.y", 10},
        // Turns about y or x (a flip).
        AnimationCase{R"([{"t": "B", "kp": "transform.rotation.y", "vt": "F", "fv": 0, "tv": 2.0943951, "d": 1}])", "",
                      0.5, "transform.rotation.y", pi / 3},
        AnimationCase{R"([{"t": "B", "kp": "transform.rotation.x", "vt": "F", "fv": 0, "tv": 2.0943951, "d": 1}])", "",
                      0.5, "transform.rotation.x", pi / 3},
        AnimationCase{R"([{"t": "B", "kp": "transform.rotation.z", "vt": "F", "fv": 2.5, "tv": 2.5, "d": 1},
                          {"t": "B", "kp": "transform.rotation.y", "vt": "F", "fv": 0, "tv": 2.0943951, "d": 1}])",
                      "", 0.5, "transform.rotation.y", pi / 3},
        // Keyframes reach each value at its key time.
        AnimationCase{R"([{"t": "K", "kp": "opacity", "vt": "F", "vs": [0, 1, 0], "kt": [0, 0.25, 1], "d": 1}])", "",
                      0.25, "opacity", 1},
        AnimationCase{R"([{"t": "K", "kp": "opacity", "vt": "F", "vs": [0, 1, 0], "kt": [0, 0.25, 1], "d": 1}])", "",
                      0.625, "opacity", 0.5},
        AnimationCase{R"([{"t": "K", "kp": "opacity", "vt": "F", "vs": [0, 1, 0], "d": 1}])", "", 0.25, "opacity",
                      0.5},
        // Repeats, reversal, speed and offset.
        AnimationCase{R"([{"t": "B", "kp": "opacity", "vt": "F", "d": 1, "rc": 2}])", "", 1.5, "opacity", 0.5},
        AnimationCase{R"([{"t": "B", "kp": "opacity", "vt": "F", "d": 1, "ar": true}])", R"({"d": 2})", 1.25, "opacity",
                      0.75},
        // The length a group takes from its animations leaves out the way back of one that
        // autoreverses: without "d" the group is over before it.
        AnimationCase{R"([{"t": "B", "kp": "opacity", "vt": "F", "fv": 0, "tv": 0.5, "d": 1, "ar": true}])", "", 1.25,
                      "opacity", 1},
        AnimationCase{R"([{"t": "B", "kp": "opacity", "vt": "F", "d": 2, "s": 2}])", "", 0.5, "opacity", 0.5},
        AnimationCase{R"([{"t": "B", "kp": "opacity", "vt": "F", "d": 1, "to": 0.5}])", "", 0.25, "opacity", 0.75},
        AnimationCase{R"([{"t": "B", "kp": "opacity", "vt": "F", "tv": 0.5}])", "", 0.125, "opacity", 0.25},
        // A begin time counts from the first draw; before it the view shows its own value
        // unless the animation fills backwards.
        AnimationCase{R"([{"t": "B", "kp": "opacity", "vt": "F", "fv": 0, "tv": 0.5, "d": 1, "bt": 1}])", "", 0.5,
                      "opacity", 1},
        AnimationCase{R"([{"t": "B", "kp": "opacity", "vt": "F", "fv": 0, "tv": 0.5, "d": 1, "bt": 1, "fm": "b"}])", "",
                      0.5, "opacity", 0},
        AnimationCase{R"([{"t": "B", "kp": "opacity", "vt": "F", "fv": 0, "tv": 0.5, "d": 1, "bt": 1}])", "", 1.5,
                      "opacity", 0.25},
        AnimationCase{R"([{"t": "B", "kp": "opacity", "vt": "F", "fv": 0, "tv": 0.5, "d": 1}])", R"({"bt": 1})", 1.5,
                      "opacity", 0.25},
        // Once over, the view's own value, unless the animation and its group both stay.
        AnimationCase{R"([{"t": "B", "kp": "opacity", "vt": "F", "fv": 0, "tv": 0.5, "d": 1, "fm": "f", "roc": 0}])", "",
                      1.5, "opacity", 1},
        AnimationCase{R"([{"t": "B", "kp": "opacity", "vt": "F", "fv": 0, "tv": 0.5, "d": 1, "fm": "f", "roc": 0}])",
                      R"({"fm": "f", "roc": false})", 5, "opacity", 0.5},
        // The group's own keys: its duration cuts its animations short, its repeats repeat them.
        AnimationCase{R"([{"t": "B", "kp": "opacity", "vt": "F", "d": 2}])", R"({"d": 1})", 0.5, "opacity", 0.25},
        AnimationCase{R"([{"t": "B", "kp": "opacity", "vt": "F", "fv": 0, "tv": 0.5, "d": 2}])", R"({"d": 1})", 1.5,
                      "opacity", 1},
        AnimationCase{R"([{"t": "B", "kp": "opacity", "vt": "F", "d": 1}])", R"({"rc": 2})", 1.5, "opacity", 0.5},
        AnimationCase{R"([{"t": "B", "kp": "opacity", "vt": "F", "fv": 0, "tv": 0.5, "d": 1},
                          {"t": "B", "kp": "position.x", "vt": "F", "fv": 0, "tv": 100, "d": 2}])",
                      "", 1.5, "opacity", 1}));

} // namespace

namespace {

// A turn about y is drawn as the phone draws it without perspective: the view narrows about
// its centre by the cosine of the angle.
TEST(FlexFlip, ATurnAboutYNarrowsTheViewAboutItsCentre) {
    RunLoop::main().useManualClock();
    Application::shared().resetForTesting();
    auto owner = std::make_shared<NullFlexAdOwner>();
    auto flexAd = TapvertFlexAd::create(flextest::parseDictionary(R"({"v": [{"t": "P", "f": [0, 0, 100, 48],
        "bgc": [1, 0, 0, 1], "a": [{"t": "B", "kp": "transform.rotation.y", "vt": "F", "tv": 2.0943951, "d": 1}]}]})"),
                                        owner, {}, Rect(0, 0, 320, 48));
    auto container = flexAd->containerView();
    RunLoop& loop = RunLoop::main();
    container->snapshot(1.0, loop.now());
    loop.advance(0.5); // turned by a third of pi: half as wide
    Image frame = container->snapshot(1.0, loop.now());
    const Color red = Color::rgba(1, 0, 0, 1);
    EXPECT_EQ(frame.pixelColor(50, 24), red);
    EXPECT_EQ(frame.pixelColor(27, 24), red);
    EXPECT_EQ(frame.pixelColor(73, 24), red);
    EXPECT_NE(frame.pixelColor(22, 24), red);
    EXPECT_NE(frame.pixelColor(78, 24), red);
    RunLoop::main().runUntilIdle();
    Application::shared().resetForTesting();
}

} // namespace

// tap-label and expect-label: the headless runner finds views by the text they show, front
// to back, taps their centre, and names the script line when nothing shows the text.

#include "platform/foundation/RunLoop.h"
#include "platform/shell/HeadlessRunner.h"
#include "platform/ui/controls/AlertView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/NavigationBar.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/core/Window.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// A label that counts the touches that end on it.
class TappableLabel : public Label {
public:
    // Turns on user interaction so taps sent by tap-label reach the label and get recorded.
    explicit TappableLabel(const Rect& frame) : Label(frame) { setUserInteractionEnabled(true); }
    // Locations in the label's own coordinates, one per touch that ends on it.
    std::vector<Point> taps;
    void touchesEnded(const TouchSet& touches, const Event&) override { taps.push_back(touches.front()->locationInView(this)); }
};

// Alert delegate that records each pressed button index in order.
class Presses : public AlertViewDelegate {
public:
    std::vector<int> pressed;
    void alertView(AlertView&, int index) override { pressed.push_back(index); }
};

// Fixture with a fresh application, a key window starting at screen y 20, and a runner.
class LabelCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunLoop::main().useManualClock();
        Application::shared().resetForTesting();
        Application::shared().setLaunchesURLs(false);
        window = std::make_shared<Window>(Rect(0, 20, 320, 460));
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        // Alerts are dismissed first so one left showing cannot cover the next test's window.
        ModalPanel::dismissAllForTesting();
        Application::shared().resetForTesting();
    }

    // Each label goes on top of everything added before it, so labels made later are further to
    // the front.
    std::shared_ptr<TappableLabel> label(const std::string& text, const Rect& frame) {
        auto view = std::make_shared<TappableLabel>(frame);
        view->setText(text);
        window->addSubview(view);
        return view;
    }
    bool run(const std::string& source, ScriptError& error) {
        auto script = Script::parse(source, error);
        if (!script) return false;
        return runner.run(*script, error);
    }

    HeadlessRunner runner;
    std::shared_ptr<Window> window;
};

TEST_F(LabelCommandsTest, TapLabelTapsTheCentreOfTheFrontmostVisibleView) {
    // back and front both show "Play"; front, added later, is the one tapped.
    auto back = label("Play", {0, 0, 100, 40});
    auto front = label("Play", {50, 100, 100, 40});
    auto hidden = label("Play", {0, 200, 320, 40});
    hidden->setHidden(true);
    auto transparent = label("Play", {0, 300, 320, 40});
    transparent->setAlpha(0);
    // This parent is added after front, so its child would be frontmost if views under a hidden
    // ancestor counted.
    auto inHiddenParent = std::make_shared<View>(Rect(0, 0, 320, 460));
    inHiddenParent->setHidden(true);
    window->addSubview(inHiddenParent);
    auto nested = std::make_shared<TappableLabel>(Rect(0, 0, 320, 460));
    nested->setText("Play");
    inHiddenParent->addSubview(nested);

    ScriptError error;
    // expect-label succeeds because at least one visible view still shows Play.
    ASSERT_TRUE(run("expect-label Play\ntap-label Play", error)) << error.describe();
    EXPECT_TRUE(back->taps.empty());
    EXPECT_TRUE(hidden->taps.empty() && transparent->taps.empty() && nested->taps.empty());
    ASSERT_EQ(front->taps.size(), 1u);
    // front's frame is 100x40, so its centre is (50, 20) in its own coordinates.
    EXPECT_EQ(front->taps[0], (Point{50, 20}));
}

TEST_F(LabelCommandsTest, AnAlertsButtonsAreTappedByTheirTitles) {
    label("Call", {0, 0, 320, 40}); // under the alert's dim, so not the frontmost
    auto presses = std::make_shared<Presses>();
    // The title also contains "Call", but tap-label Call matches the button titled exactly Call,
    // index 1 after Cancel at 0.
    AlertView::create("Call 555-0100?", "", presses, "Cancel", {"Call"})->show();
    ScriptError error;
    ASSERT_TRUE(run("expect-label Call 555-0100?\ntap-label Call", error)) << error.describe();
    EXPECT_EQ(presses->pressed, std::vector<int>{1});
    // Pressing a button dismisses the alert.
    EXPECT_TRUE(ModalPanel::shownPanels().empty());
}

TEST_F(LabelCommandsTest, ABarsTitleCountsAsShownText) {
    auto bar = std::make_shared<NavigationBar>(Rect(0, 0, 320, 44));
    bar->setTitle("Tollywump News");
    window->addSubview(bar);
    ScriptError error;
    // A navigation bar's title satisfies expect-label just as a label's text does.
    EXPECT_TRUE(run("expect-label Tollywump News", error)) << error.describe();
}

TEST_F(LabelCommandsTest, NothingShowingTheTextFailsAtItsLineAndSaysWhatWasThere) {
    label("Play", {0, 0, 100, 40});
    auto gone = label("Stop", {0, 100, 100, 40});
    gone->setHidden(true);
    // x 400 lies past the 320-point window, so this label is off screen.
    auto offScreen = label("Away", {400, 0, 100, 40});
    struct Case {
        std::string source;
        int line;
        std::string message;
    };
    // Matching is exact and case-sensitive, hidden and off-screen views are left out of both the
    // search and the "visible:" list, and an argument of only spaces counts as missing.
    const Case cases[] = {
        {"wait 1\nexpect-label Stop", 2, "no visible view shows \"Stop\" (visible: \"Play\")"},
        {"tap-label play", 1, "no visible view shows \"play\" (visible: \"Play\")"},
        {"# far right\ntap-label Away", 2, "no visible view shows \"Away\" (visible: \"Play\")"},
        {"tap-label", 1, "missing argument; expected \"tap-label TEXT\""},
        {"\nexpect-label   ", 2, "missing argument; expected \"expect-label TEXT\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        ScriptError error;
        EXPECT_FALSE(run(c.source, error));
        EXPECT_EQ(error.line, c.line);
        EXPECT_EQ(error.message, c.message);
    }
    // The failed tap-label Away delivered nothing to the off-screen label.
    EXPECT_TRUE(offScreen->taps.empty());
}

} // namespace

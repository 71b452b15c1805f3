// Alerts and action sheets: shown over the dimmed screen in a window of their own, pressed
// with touches and keys, and gone before their delegate hears of the press.

#include "UITestFixture.h"

#include "platform/ui/controls/ActionSheet.h"
#include "platform/ui/controls/AlertView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Compositor.h"
#include "platform/ui/core/ViewLookup.h"

using namespace platform;

namespace {

// Records the pressed indexes; optionally shows a follow-up alert from inside the callback.
class PressLog : public AlertViewDelegate, public ActionSheetDelegate {
public:
    // Button indexes passed to either delegate callback, in call order.
    std::vector<int> pressed;
    // Starts true and is ANDed at each press, so it stays true only if the panel was neither
    // visible nor in a window at every callback. For example, off screen at the first press but
    // visible at the second leaves it false for good.
    bool panelWasOffScreen = true;
    // Run after the press is recorded, so a test can show another panel from inside the delegate
    // callback.
    std::function<void()> onPress;

    void alertView(AlertView& alert, int index) override { record(alert, index); }
    void actionSheet(ActionSheet& sheet, int index) override { record(sheet, index); }

private:
    // Serves both callbacks, since an AlertView and an ActionSheet each arrive here as a
    // ModalPanel.
    void record(ModalPanel& panel, int index) {
        pressed.push_back(index);
        panelWasOffScreen = panelWasOffScreen && !panel.isVisible() && !panel.window();
        if (onPress) onPress();
    }
};

// The screen window is white so the dimming can be measured by pixel. Each test gets a fresh
// PressLog as the default delegate.
class ModalPanelTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        screen = showWindow();
        screen->setBackgroundColor(Color::white());
        delegate = std::make_shared<PressLog>();
    }
    void TearDown() override {
        // Dismisses every shown panel before the base teardown, so a panel left shown by a test
        // does not reach the next one.
        ModalPanel::dismissAllForTesting();
        UITest::TearDown();
    }

    // Cancel is index 0 and Call is index 1; the tests below use those indexes. Callers may drop
    // the returned pointer, and the first test checks that the alert lives on anyway.
    std::shared_ptr<AlertView> showCallAlert() {
        auto alert = AlertView::create("Call 555-0100?", "", delegate, "Cancel", {"Call"});
        alert->show();
        return alert;
    }
    // Sends began and ended at one point without advancing any clock, so it arrives as a plain tap
    // through the app's touch routing.
    void tapScreen(Point point) {
        app().sendTouch(TouchPhase::Began, point);
        app().sendTouch(TouchPhase::Ended, point);
    }
    // Taps the on-screen center of the button at index rather than calling the button directly, so
    // hit testing and the panel's own window take part.
    void tapButton(const ModalPanel& panel, int index) {
        tapScreen(ViewLookup::centerOnScreen(*panel.buttonAtIndex(index)));
    }
    // Renders a new frame for each call, so the result reflects the windows and dimming at that
    // moment.
    Color pixel(Point point) {
        Compositor compositor;
        return compositor.drawFrame().pixelColor(int(point.x), int(point.y));
    }

    std::shared_ptr<Window> screen;
    std::shared_ptr<PressLog> delegate;
};

TEST_F(ModalPanelTest, AlertDimsTheScreenInAWindowOfItsOwnAndKeepsItselfAlive) {
    std::weak_ptr<AlertView> weak;
    {
        // Created in an inner scope, so the test's only strong reference goes at the closing
        // brace; the weak.lock below then shows something else keeps the alert alive.
        auto alert = showCallAlert();
        weak = alert;
        EXPECT_EQ(alert->cancelButtonIndex(), 0);
        EXPECT_EQ(alert->buttonTitleAtIndex(1), "Call");
        // No default was set, yet the expected default is the non-cancel button at index 1.
        EXPECT_EQ(alert->defaultButtonIndex(), 1);
    }
    auto alert = weak.lock();
    ASSERT_TRUE(alert) << "a shown alert must live without its creator";
    ASSERT_TRUE(alert->window());
    EXPECT_NE(alert->window(), screen);
    EXPECT_EQ(app().windows().back(), alert->window());
    EXPECT_TRUE(alert->window()->isKeyWindow());
    // The white screen shows through the dim, darker but not black.
    Color corner = pixel({5, 470});
    // The expected grey level is 1 - kDimAlpha; if kDimAlpha were 0.4, the corner would be about
    // 0.6, within 0.03.
    EXPECT_TRUE(colorNear(corner, Color::white(1 - ModalPanel::kDimAlpha, 1), 0.03)) << corner.description();
    // Two buttons side by side inside the panel, cancel on the left.
    Rect cancel = alert->buttonAtIndex(0)->frame(), call = alert->buttonAtIndex(1)->frame();
    // Equal tops put the two buttons side by side; the next check puts cancel wholly to the left
    // of Call.
    EXPECT_DOUBLE_EQ(cancel.minY(), call.minY());
    EXPECT_LT(cancel.maxX(), call.minX());
    EXPECT_TRUE(alert->bounds().contains(cancel) && alert->bounds().contains(call));
    EXPECT_TRUE(alert->buttonAtIndex(1)->isDefault());
    EXPECT_FALSE(alert->buttonAtIndex(0)->isDefault());

    // Drops the test's strong reference so that, after the tap, only the panel machinery could
    // still hold the alert.
    alert.reset();
    // The temporary from weak.lock lives only until the end of this full expression, so after the
    // tap the test holds nothing.
    tapButton(*weak.lock(), 1);
    EXPECT_EQ(delegate->pressed, std::vector<int>{1});
    EXPECT_TRUE(delegate->panelWasOffScreen);
    EXPECT_TRUE(weak.expired()) << "a dismissed alert nobody holds must go";
    // After dismissal, the screen window is key again and the corner pixel is back to white.
    EXPECT_TRUE(screen->isKeyWindow());
    EXPECT_TRUE(colorNear(pixel({5, 470}), Color::white()));
}

// A Label made interactive and a Counter share one area; the Counter, added later, is in front and
// counts the first tap. With an alert shown, the same tap reaches neither the Counter nor any
// alert button.
TEST_F(ModalPanelTest, TheScreenBelowTakesNoTouchesWhileAPanelShows) {
    auto below = addView<Label>(screen, {0, 400, 320, 80});
    below->setUserInteractionEnabled(true);
    // A Control with no additions, so the test can attach a touch-up-inside action to a view that
    // is not a button.
    struct Counter : Control {
        using Control::Control;
    };
    auto button = addView<Counter>(screen, {0, 400, 320, 80});
    int presses = 0;
    button->addAction(ControlEventTouchUpInside, [&](Control&) { ++presses; });
    tapScreen({160, 440});
    ASSERT_EQ(presses, 1);

    showCallAlert();
    tapScreen({160, 440});
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(delegate->pressed.empty());
    // The tap below neither dismissed the alert nor stacked another one.
    EXPECT_EQ(ModalPanel::shownPanels().size(), 1u);
}

// Each case builds its own panel with its own log and sends one key. pressed >= 0 means the key
// was taken, that index was logged, and the panel hid; -1 means nothing was taken or logged and
// the panel stays visible. The sheet's cancel is index 2, after its two other buttons.
TEST_F(ModalPanelTest, KeysPressTheDefaultAndTheCancelButton) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<ModalPanel>(std::shared_ptr<PressLog>)> make;
        const char* key;
        int pressed; // -1: the key is not taken
    };
    auto callAlert = [](std::shared_ptr<PressLog> d) -> std::shared_ptr<ModalPanel> {
        return AlertView::create("Call 555?", "", d, "Cancel", {"Call"});
    };
    auto okAlert = [](std::shared_ptr<PressLog> d) -> std::shared_ptr<ModalPanel> {
        // No cancel title, so Ok is index 0; Return presses it, and Escape finds no cancel to
        // take.
        return AlertView::create("Whoops", "That page could not be loaded.", d, std::nullopt, {"Ok"});
    };
    auto threeWay = [](std::shared_ptr<PressLog> d) -> std::shared_ptr<ModalPanel> {
        auto alert = AlertView::create("Save?", "", d, "Cancel", {"Save", "Discard"});
        // Sets the default explicitly to index 1 among Cancel 0, Save 1, Discard 2.
        alert->setDefaultButtonIndex(1);
        return alert;
    };
    auto browserSheet = [](std::shared_ptr<PressLog> d) -> std::shared_ptr<ModalPanel> {
        return ActionSheet::create("", d, "Cancel", std::nullopt, {"Launch Safari", "Email link"});
    };
    auto destructiveSheet = [](std::shared_ptr<PressLog> d) -> std::shared_ptr<ModalPanel> {
        return ActionSheet::create("Really?", d, "Cancel", "Erase", {"Keep"});
    };
    const Case cases[] = {
        {"call alert, Return", callAlert, KeyName::Return, 1},
        {"call alert, Escape", callAlert, KeyName::Escape, 0},
        {"call alert, keypad Enter", callAlert, KeyName::KeypadEnter, 1},
        {"call alert, other key", callAlert, "a", -1},
        {"one-button alert, Return", okAlert, KeyName::Return, 0},
        {"one-button alert, Escape has no cancel", okAlert, KeyName::Escape, -1},
        {"explicit default", threeWay, KeyName::Return, 1},
        {"sheet, Return takes the first choice", browserSheet, KeyName::Return, 0},
        {"sheet, Escape cancels", browserSheet, KeyName::Escape, 2},
        {"sheet, Return never takes the destructive choice", destructiveSheet, KeyName::Return, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh log for each case keeps presses from earlier cases out of the comparison.
        auto log = std::make_shared<PressLog>();
        auto panel = c.make(log);
        panel->show();
        bool taken = app().handleKeyPress(c.key);
        EXPECT_EQ(taken, c.pressed >= 0);
        EXPECT_EQ(log->pressed, c.pressed >= 0 ? std::vector<int>{c.pressed} : std::vector<int>{});
        EXPECT_EQ(panel->isVisible(), c.pressed < 0);
        // Clears any panel the untaken cases left visible before the next case.
        ModalPanel::dismissAllForTesting();
    }
}

// Return presses Call on the first alert, whose callback shows a second alert. That alert is then
// visible and key, and the only panel shown. A second Return presses its Ok (index 0) and gives
// the key window back to the screen; a third Return is not taken.
TEST_F(ModalPanelTest, ADelegateMayShowTheNextPanelFromItsCallbackAndKeysReachIt) {
    std::shared_ptr<AlertView> second;
    auto secondLog = std::make_shared<PressLog>();
    // Captures second and secondLog by reference; both are locals of the test body, which outlives
    // every callback here.
    delegate->onPress = [&] {
        second = AlertView::create("Whoops", "", secondLog, std::nullopt, {"Ok"});
        second->show();
    };
    showCallAlert();
    ASSERT_TRUE(app().handleKeyPress(KeyName::Return));
    ASSERT_TRUE(second && second->isVisible());
    EXPECT_TRUE(second->window()->isKeyWindow());
    EXPECT_EQ(ModalPanel::shownPanels().size(), 1u);
    ASSERT_TRUE(app().handleKeyPress(KeyName::Return));
    EXPECT_EQ(secondLog->pressed, std::vector<int>{0});
    EXPECT_TRUE(screen->isKeyWindow());
    EXPECT_FALSE(app().handleKeyPress(KeyName::Return)) << "no panel left to take the key";
}

// The alert takes typed text away from the field beneath it. Escape cancels the alert, and the
// field becomes first responder again, so "y" reaches it.
TEST_F(ModalPanelTest, KeyboardFocusReturnsToTheFieldThatHadIt) {
    struct Field : View {
        using View::View;
        std::string typed;
        bool canBecomeFirstResponder() const override { return true; }
        void insertText(const std::string& text) override { typed += text; }
    };
    auto field = addView<Field>(screen, {10, 30, 300, 30});
    ASSERT_TRUE(field->becomeFirstResponder());
    showCallAlert();
    app().insertText("x"); // the alert has the keyboard, not the field below
    EXPECT_EQ(field->typed, "");
    app().handleKeyPress(KeyName::Escape);
    EXPECT_TRUE(field->isFirstResponder());
    app().insertText("y");
    EXPECT_EQ(field->typed, "y");
}

// Three buttons with cancel last at index 2; the sheet's bottom sits at y 480. Button tops rise
// strictly with index, so the buttons read top to bottom in index order. Tapping index 1 reports 1
// and leaves no panel shown.
TEST_F(ModalPanelTest, ActionSheetRisesFromTheBottomWithItsButtonsInOrder) {
    auto sheet = ActionSheet::create("", delegate, "Cancel", std::nullopt, {"Launch Safari", "Email link"});
    sheet->showInView(screen);
    ASSERT_EQ(sheet->numberOfButtons(), 3);
    EXPECT_EQ(sheet->cancelButtonIndex(), 2);
    EXPECT_DOUBLE_EQ(sheet->frame().maxY(), 480);
    // Starting at -1 lets the first button, whose top is at least 0, pass the strictly-greater
    // check.
    double previousTop = -1;
    for (int i = 0; i < 3; ++i) {
        Rect frame = sheet->buttonAtIndex(i)->frame();
        EXPECT_GT(frame.minY(), previousTop) << "button " << i;
        previousTop = frame.minY();
    }
    EXPECT_EQ(sheet->buttonAtIndex(2)->style(), PanelButtonStyle::SheetCancel);
    tapButton(*sheet, 1);
    EXPECT_EQ(delegate->pressed, std::vector<int>{1});
    EXPECT_TRUE(ModalPanel::shownPanels().empty());
}

TEST_F(ModalPanelTest, LongTextNeverPushesTheButtonsOffTheScreen) {
    std::string message;
    // 400 copies of a 34-character sentence, 13,600 characters, used as both title and message.
    for (int i = 0; i < 400; ++i) message += "A very long line of message text. ";
    auto alert = AlertView::create(message, message, delegate, "Cancel", {"One", "Two", "Three"});
    alert->show();
    // Every one of the four buttons must lie within the 320 x 480 screen. The check after the loop
    // expects cancel, index 0, below index 3, so the buttons are stacked with cancel last.
    for (int i = 0; i < alert->numberOfButtons(); ++i) {
        SCOPED_TRACE(i);
        // Converts the button's bounds with a null target; the test compares the result against
        // the 320 x 480 screen.
        Rect onScreen = alert->buttonAtIndex(i)->convertRect(alert->buttonAtIndex(i)->bounds(), nullptr);
        EXPECT_TRUE(Rect(0, 0, 320, 480).contains(onScreen)) << onScreen.description();
    }
    // Stacked, with the cancel button last.
    EXPECT_GT(alert->buttonAtIndex(0)->frame().minY(), alert->buttonAtIndex(3)->frame().minY());
}

} // namespace

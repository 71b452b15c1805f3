// Keys no field or panel takes: Tab moves the window's focus through its focusable views,
// Return and Space press the focused one as a tap does, Escape and the rest reach the
// controller of the window's front view, and the compositor rings the focused view.

#include "UITestFixture.h"

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ModalPanel.h"
#include "platform/ui/controls/AlertView.h"
#include "platform/ui/core/Compositor.h"

using namespace platform;

namespace {

// A view that takes the keyboard like a text field.
class Field : public View {
public:
    using View::View;
    // Returning true is what lets becomeFirstResponder succeed in the panel test, so this view
    // holds the keyboard while the window's buttons still have focus.
    bool canBecomeFirstResponder() const override { return true; }
    std::string text;
    // Appends, so text keeps everything typed in order.
    void insertText(const std::string& t) override { text += t; }
};

// A controller that closes on Escape, as a destination does.
class ClosesOnEscape : public ViewController {
public:
    // Counts the Escapes this controller took; the front-window test expects exactly one.
    int closes = 0;
    // Returns true, meaning the key was taken, only for Escape; any other key returns false, and
    // the front-window test expects Space to end up untaken overall.
    bool keyPressed(const std::string& keyName) override {
        if (keyName != KeyName::Escape) return false;
        ++closes;
        return true;
    }
};

// Each test starts with one shown window holding two keyboard-focusable buttons, character added
// before banner, then a plain view; Tab is expected to visit them as character, then banner, then
// wrap.
class KeyboardFocusTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        window = showWindow();
        // Banner spans the bottom strip, y 432 to 480, so the ring test's sample points at y 460
        // fall inside it: x 1 at its left edge, x 160 in its middle.
        character = addButton(Rect(155, 294, 165, 138), "character");
        banner = addButton(Rect(0, 432, 320, 48), "banner");
        // Added last without setKeyboardFocusable, so if plain views were focusable it would be
        // next after banner; Tab instead wraps from banner to character.
        addView(window, Rect(0, 0, 10, 10)); // not focusable: never in the way
    }
    // Each button's touch-up-inside action appends its name to pressed, so a key press and a tap
    // leave the same record.
    std::shared_ptr<Button> addButton(const Rect& frame, const std::string& name) {
        auto button = Button::buttonWithType(ButtonType::Custom);
        button->setFrame(frame);
        button->setKeyboardFocusable(true);
        // The lambda captures this and copies name; pressed is a fixture member, so it stays valid
        // for the fixture's life.
        button->addAction(ControlEventTouchUpInside, [this, name](Control&) { pressed.push_back(name); });
        window->addSubview(button);
        return button;
    }
    // Returns whether the app reported the key as taken.
    bool key(const char* name) { return app().handleKeyPress(name); }

    std::shared_ptr<Window> window;
    std::shared_ptr<Button> character, banner;
    // Names of the buttons whose touch-up-inside action fired, in firing order.
    std::vector<std::string> pressed;
};

// Trace: Space with no focus focuses character and presses it; Tab moves to banner; Return presses
// banner; Tab wraps to character; ShiftTab goes back to banner; KeypadEnter presses banner. That
// gives pressed = character, banner, banner.
TEST_F(KeyboardFocusTest, TabCyclesThroughFocusableViewsAndReturnOrSpacePressesTheFocusedOne) {
    EXPECT_EQ(window->focusedView(), nullptr);
    // showsFocus stays false until a key moves the focus; the last check expects it true.
    EXPECT_FALSE(window->showsFocus());

    EXPECT_TRUE(key(KeyName::Space)) << "with no focus yet, the first focusable view";
    EXPECT_EQ(window->focusedView(), character);
    EXPECT_TRUE(key(KeyName::Tab));
    EXPECT_EQ(window->focusedView(), banner);
    EXPECT_TRUE(key(KeyName::Return));
    EXPECT_TRUE(key(KeyName::Tab));
    EXPECT_EQ(window->focusedView(), character) << "wraps";
    EXPECT_TRUE(key(KeyName::ShiftTab));
    EXPECT_EQ(window->focusedView(), banner);
    EXPECT_TRUE(key(KeyName::KeypadEnter));
    EXPECT_EQ(pressed, (std::vector<std::string>{"character", "banner", "banner"}));
    EXPECT_TRUE(window->showsFocus());
}

// A key press goes through the same path a tap would take, so a disabled button, a view covering
// the button, hidden views and a removed view all change the outcome as they would for a touch.
TEST_F(KeyboardFocusTest, APressFollowsTheRulesOfATap) {
    ASSERT_TRUE(window->setFocusedView(character));
    character->setEnabled(false);
    key(KeyName::Space);
    EXPECT_TRUE(pressed.empty()) << "a disabled button ignores a key as it ignores a tap";

    character->setEnabled(true);
    // Added last and filling the window, this view is frontmost over both buttons.
    auto cover = addView(window, Rect(0, 0, 320, 480)); // in front, taking touches
    key(KeyName::Space);
    EXPECT_TRUE(pressed.empty()) << "the tap lands on what is in front";
    cover->removeFromSuperview();

    banner->setHidden(true);
    EXPECT_TRUE(key(KeyName::Tab));
    // With banner hidden, only character is focusable, so Tab from character lands on character
    // again.
    EXPECT_EQ(window->focusedView(), character) << "hidden views are skipped";
    banner->setHidden(false);
    ASSERT_TRUE(window->setFocusedView(banner));
    banner->removeFromSuperview();
    EXPECT_EQ(window->focusedView(), nullptr) << "a view that left the window loses the focus";
}

// While a field is first responder, Return and Tab return false and leave the window's focus and
// pressed untouched. Once an alert shows, Return is taken by the alert, not by the focused
// character button.
TEST_F(KeyboardFocusTest, AFieldOrPanelWithTheKeyboardKeepsKeysFromTheWindow) {
    auto field = addView<Field>(window, Rect(0, 100, 320, 40));
    ASSERT_TRUE(window->setFocusedView(character));
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_FALSE(key(KeyName::Return));
    EXPECT_FALSE(key(KeyName::Tab));
    EXPECT_EQ(window->focusedView(), character);
    EXPECT_TRUE(pressed.empty());
    field->resignFirstResponder();

    // Discards the press; the test checks only that the key was taken and that no window button
    // fired.
    class Ignore : public AlertViewDelegate {
    public:
        void alertView(AlertView&, int) override {}
    };
    auto delegate = std::make_shared<Ignore>();
    auto alert = AlertView::create("Title", "", delegate, "OK", {});
    alert->show();
    EXPECT_TRUE(key(KeyName::Return)) << "the alert takes its default button";
    EXPECT_TRUE(pressed.empty());
    // Dismisses the alert so no panel stays shown after this test.
    ModalPanel::dismissAllForTesting();
}

// The destination's view sits in a second window shown in front. Escape reaches its controller,
// while Space is taken by nothing: the front window has no focusable view, and the buttons in the
// window behind are not reached.
TEST_F(KeyboardFocusTest, KeysReachTheControllerOfTheFrontWindowsView) {
    auto destination = std::make_shared<ClosesOnEscape>();
    auto modal = showWindow();
    // Puts the controller's view in the front window, making it the controller the keys reach.
    modal->addSubview(destination->view());
    EXPECT_TRUE(key(KeyName::Escape));
    EXPECT_EQ(destination->closes, 1);
    EXPECT_FALSE(key(KeyName::Space)) << "nothing focusable in the destination's window";
    EXPECT_TRUE(pressed.empty()) << "nor behind it";
}

// Setting focus in code does not draw the ring. Two Tabs over the two focusable buttons bring
// focus back to banner by keyboard, and then the edge pixel matches the checked color while the
// middle pixel does not.
TEST_F(KeyboardFocusTest, TheFocusedViewIsRingedOnceTheKeyboardMovedTheFocus) {
    ASSERT_TRUE(window->setFocusedView(banner));
    Compositor compositor;
    // Draws a fresh frame on each call, so the pixel reflects the current focus state.
    auto edge = [&] { return compositor.drawFrame().pixelColor(1, 460); };
    Color before = edge();
    EXPECT_FALSE(colorNear(before, Color::rgba(0.25, 0.6, 1.0)));
    key(KeyName::Tab);
    key(KeyName::Tab); // back to the banner, now shown
    ASSERT_EQ(window->focusedView(), banner);
    EXPECT_TRUE(colorNear(edge(), Color::rgba(0.25, 0.6, 1.0)));
    EXPECT_FALSE(colorNear(compositor.drawFrame().pixelColor(160, 460), Color::rgba(0.25, 0.6, 1.0)))
        << "a ring, not a fill";
}

} // namespace

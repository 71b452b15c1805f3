// The search field and the keyboard: typing in any script, deleting, the search and Cancel
// keys and buttons, the keyboard focus, and the keyboard's notifications with its height.

#include "UITestFixture.h"

#include "platform/ui/controls/Keyboard.h"
#include "platform/ui/controls/SearchField.h"
#include "platform/ui/core/ViewLookup.h"

using namespace platform;

namespace {

// Records each text the field reports and counts Search and Cancel presses, so a test can see
// which user actions reach the delegate and in what order.
class RecordingFieldDelegate : public SearchFieldDelegate {
public:
    // One entry per reported change, in order: size() counts notifications and back() is the
    // newest text.
    std::vector<std::string> changes;
    int searches = 0;
    int cancels = 0;
    void searchFieldTextDidChange(SearchField&, const std::string& text) override { changes.push_back(text); }
    void searchFieldSearchButtonClicked(SearchField&) override { ++searches; }
    void searchFieldCancelButtonClicked(SearchField&) override { ++cancels; }
};

// SetUp and TearDown both reset the shared keyboard after the base fixture runs, so a height,
// visibility or observer left by one test never reaches the next.
class TextInputTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        Keyboard::shared().resetForTesting();
    }
    void TearDown() override {
        UITest::TearDown();
        Keyboard::shared().resetForTesting();
    }
    // Each call shows a new window holding a 320x44 field at y 100, wired to the one shared
    // delegate, so every field in a test adds to the same counters.
    std::shared_ptr<SearchField> field(bool cancelButton = true) {
        auto window = showWindow();
        auto searchField = addView<SearchField>(window, Rect(0, 100, 320, 44));
        searchField->setShowsCancelButton(cancelButton);
        searchField->setDelegate(delegate);
        return searchField;
    }
    // Began then Ended at one screen point is the shortest complete press.
    void tap(Point point) {
        app().sendTouch(TouchPhase::Began, point);
        app().sendTouch(TouchPhase::Ended, point);
    }

    std::shared_ptr<RecordingFieldDelegate> delegate = std::make_shared<RecordingFieldDelegate>();
};

TEST_F(TextInputTest, TypingAnyScriptReportsEachChangeAndDeletingTakesOneCharacter) {
    auto searchField = field();
    searchField->setText("set by the program");
    EXPECT_TRUE(delegate->changes.empty()) << "the program's own change is not reported";
    // The clear is also a change made by the program, so it is not reported either, and changes
    // then holds only what is typed below.
    searchField->setText("");
    ASSERT_TRUE(searchField->becomeFirstResponder());

    // Each insert is accepted and reported once, which is why six inserts give exactly six
    // entries.
    for (const char* typed : {"p", "i", "z", "\xC3\xA9", "\xE6\x97\xA5\xE6\x9C\xAC", "\xF0\x9F\x8D\x95"})
        EXPECT_TRUE(app().insertText(typed));
    EXPECT_EQ(searchField->text(), "piz\xC3\xA9\xE6\x97\xA5\xE6\x9C\xAC\xF0\x9F\x8D\x95");
    ASSERT_EQ(delegate->changes.size(), 6u);
    // The second entry is the whole text after two inserts, not the inserted piece, so the
    // delegate always receives the full field contents.
    EXPECT_EQ(delegate->changes[1], "pi");

    // Each delete removes one whole character, never half of one.
    const char* afterDeletes[] = {"piz\xC3\xA9\xE6\x97\xA5\xE6\x9C\xAC", "piz\xC3\xA9\xE6\x97\xA5", "piz\xC3\xA9", "piz"};
    // Four deletes walk back from the end, and each expected text is the previous one less one
    // multi-byte sequence; the newest report matches the field each time.
    for (const char* expected : afterDeletes) {
        EXPECT_TRUE(app().handleKeyPress(KeyName::BackSpace));
        EXPECT_EQ(searchField->text(), expected);
        EXPECT_EQ(delegate->changes.back(), expected);
    }

    // Bytes that are not UTF-8 and control characters type nothing; an empty field ignores a delete.
    size_t reported = delegate->changes.size();
    app().insertText("\xC3");
    app().insertText("\x01\t");
    EXPECT_EQ(searchField->text(), "piz");
    searchField->setText("");
    app().deleteBackward();
    // The count taken before the rejected input still holds, so neither that input, the clear by
    // the program nor the delete in the empty field added a report.
    EXPECT_EQ(delegate->changes.size(), reported);
}

TEST_F(TextInputTest, ReturnSearchesAndEscapeOrTheCancelButtonCancels) {
    auto searchField = field();
    // The field spans y 100 to 144 in a window at the screen origin, so y 122 lands in its middle.
    tap({100, 122});
    ASSERT_TRUE(searchField->isFirstResponder()) << "a tap on the field gives it the focus";

    // Return counts one search, and the line break that ends the insert counts the second without
    // becoming text, which leaves "pie".
    EXPECT_TRUE(app().handleKeyPress(KeyName::Return));
    app().insertText("pie\n"); // a line break from the input method is the search key too
    EXPECT_EQ(delegate->searches, 2);
    EXPECT_EQ(searchField->text(), "pie");

    // Escape is the first cancel because this field has a Cancel button; the tap on the button
    // below is the second.
    EXPECT_TRUE(app().handleKeyPress(KeyName::Escape));
    auto cancel = searchField->cancelButtonFrame();
    ASSERT_TRUE(cancel);
    EXPECT_LT(searchField->textFieldFrame().maxX(), cancel->minX());
    // The button frame is in the field's coordinates; converting its centre to the window gives
    // the point to touch, and this window sits at the screen origin.
    Point onCancel = searchField->convertPoint(cancel->center(), nullptr);
    tap(onCancel);
    EXPECT_EQ(delegate->cancels, 2);
    // A press that starts on Cancel and ends elsewhere cancels nothing.
    app().sendTouch(TouchPhase::Began, onCancel);
    // (20, 122) is still inside the field but outside the button, so the release is not a press of
    // Cancel.
    app().sendTouch(TouchPhase::Ended, {20, 122});
    EXPECT_EQ(delegate->cancels, 2);
    EXPECT_FALSE(app().handleKeyPress(KeyName::Tab));
    // Scripts find the button by its title, and the field by what it shows.
    EXPECT_EQ(ViewLookup::frontmostViewShowing("Cancel")->frame(), *cancel);
    EXPECT_EQ(ViewLookup::frontmostViewShowing("pie"), searchField);

    // The second field in its own window takes the focus and shares the delegate, so the cancel
    // count is still 2 afterwards.
    auto plain = field(false);
    ASSERT_TRUE(plain->becomeFirstResponder());
    EXPECT_FALSE(plain->cancelButtonFrame());
    EXPECT_FALSE(app().handleKeyPress(KeyName::Escape)) << "no Cancel button, nothing to press";
    EXPECT_EQ(delegate->cancels, 2);
}

TEST_F(TextInputTest, KeyboardShowsWithTheFocusAndHidesWhenItGoes) {
    // One notification as received: which event it was and the keyboard height it reported.
    struct Heard {
        KeyboardEvent event;
        double height;
    };
    std::vector<Heard> heard;
    // The int is used only as a lifetime token for the observers, and resetting it below stops
    // every callback registered with it.
    auto observer = std::make_shared<int>();
    auto& keyboard = Keyboard::shared();
    // The height is set before anything shows, so DidShow reports 216.
    keyboard.setHeight(216);
    // The same recorder is registered for all four events, so heard keeps their order of arrival.
    for (auto event : {KeyboardEvent::WillShow, KeyboardEvent::DidShow, KeyboardEvent::WillHide, KeyboardEvent::DidHide})
        keyboard.addObserver(event, observer,
                             [&](const KeyboardNotification& n) { heard.push_back({n.event, n.bounds.height()}); });

    auto searchField = field();
    ASSERT_TRUE(searchField->becomeFirstResponder());
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].event, KeyboardEvent::WillShow);
    EXPECT_EQ(heard[1].event, KeyboardEvent::DidShow);
    EXPECT_EQ(heard[1].height, 216);
    EXPECT_TRUE(keyboard.isVisible());
    EXPECT_TRUE(searchField->becomeFirstResponder());
    EXPECT_EQ(heard.size(), 2u) << "already up: no second notice";

    searchField->resignFirstResponder();
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_EQ(heard[2].event, KeyboardEvent::WillHide);
    EXPECT_EQ(heard[3].event, KeyboardEvent::DidHide);

    // A field that goes away with the focus takes the keyboard with it.
    ASSERT_TRUE(searchField->becomeFirstResponder());
    // Detaching the field, dropping the fixture's windows and then the last local reference
    // removes the focused field, and the keyboard hides with it.
    searchField->removeFromSuperview();
    windows_.clear();
    searchField.reset();
    EXPECT_FALSE(keyboard.isVisible());
    EXPECT_EQ(heard.back().event, KeyboardEvent::DidHide);

    // An observer whose owner is gone hears nothing more.
    size_t count = heard.size();
    observer.reset();
    // A new field in focus would show the keyboard again, but the expired token keeps every
    // callback silent.
    auto other = field();
    other->becomeFirstResponder();
    EXPECT_EQ(heard.size(), count);
}

// Nothing sets a height after SetUp resets the keyboard, so DidShow reports bounds of height 0.
TEST_F(TextInputTest, OnADesktopTheKeyboardCoversNothing) {
    double height = -1;
    auto observer = std::make_shared<int>();
    // The returned id is what removeObserver needs to unregister this callback later.
    auto id = Keyboard::shared().addObserver(KeyboardEvent::DidShow, observer,
                                             [&](const KeyboardNotification& n) { height = n.bounds.height(); });
    field()->becomeFirstResponder();
    EXPECT_EQ(height, 0);
    Keyboard::shared().removeObserver(id);
    height = -1;
    // Resigning first hides the keyboard; otherwise it would still be up and, as the previous test
    // shows, no new DidShow would fire anyway.
    app().firstResponder()->resignFirstResponder();
    field()->becomeFirstResponder();
    EXPECT_EQ(height, -1) << "removed";
}

} // namespace

// The application: windows and the key window, the delegate's life, URL hand-off and the
// keyboard focus.

#include "UITestFixture.h"

#include "platform/foundation/Log.h"

using namespace platform;

namespace {

// Tests exercise the shared application reached through app(), starting from the fixture's setup.
// A recording delegate writes call names into a vector owned by the test, including its own
// destruction, so the order of launch, terminate and release can be checked. TextField accepts the
// focus and edits a string, which shows where the application sends typed text and deletions.
class ApplicationTest : public UITest {};

class RecordingDelegate : public ApplicationDelegate {
public:
    // Holds a reference to the test's vector. The vector must outlive the delegate, which is
    // destroyed inside terminate().
    explicit RecordingDelegate(std::vector<std::string>& calls) : calls_(calls) {}
    ~RecordingDelegate() override { calls_.push_back("destroyed"); }
    void applicationDidFinishLaunching(Application&) override { calls_.push_back("launched"); }
    void applicationWillTerminate(Application&) override { calls_.push_back("terminating"); }

private:
    std::vector<std::string>& calls_;
};

TEST_F(ApplicationTest, OwnsTheDelegateFromLaunchToTerminate) {
    std::vector<std::string> calls;
    // The application gets the only strong reference, so "destroyed" after "terminating" shows
    // terminate() released it.
    app().launch(std::make_shared<RecordingDelegate>(calls));
    EXPECT_EQ(calls, (std::vector<std::string>{"launched"}));
    app().terminate();
    EXPECT_EQ(calls, (std::vector<std::string>{"launched", "terminating", "destroyed"}));
    EXPECT_EQ(app().delegate(), nullptr);
}

TEST_F(ApplicationTest, ListsLiveWindowsBackToFrontWithoutOwningThem) {
    auto first = std::make_shared<Window>(Rect(0, 0, 320, 480));
    EXPECT_TRUE(first->isHidden()) << "windows start hidden";
    first->makeKeyAndVisible();
    auto second = std::make_shared<Window>(Rect(0, 0, 320, 480));
    second->makeKeyAndVisible();
    // Windows are listed back to front: the latest one made key and visible is last and is the key
    // window.
    EXPECT_EQ(app().windows(), (std::vector<std::shared_ptr<Window>>{first, second}));
    EXPECT_TRUE(second->isKeyWindow());
    EXPECT_FALSE(first->isKeyWindow());

    // Making the back window key again moves it to the front of the list.
    first->makeKeyAndVisible();
    EXPECT_EQ(app().windows(), (std::vector<std::shared_ptr<Window>>{second, first}));
    EXPECT_TRUE(first->isKeyWindow());

    // Dropping the test's pointer destroys the window. The key window becomes null rather than
    // passing to the one left.
    first.reset();
    EXPECT_EQ(app().windows(), (std::vector<std::shared_ptr<Window>>{second}));
    EXPECT_EQ(app().keyWindow(), nullptr) << "the key window is not kept alive either";
}

TEST_F(ApplicationTest, StatusBarFrameFollowsItsHiddenFlag) {
    EXPECT_EQ(app().statusBarFrame(), Rect(0, 0, 320, 20));
    app().setStatusBarHidden(true);
    EXPECT_TRUE(app().statusBarFrame().isEmpty());
}

TEST_F(ApplicationTest, OpenURLLogsAndRecordsWithoutLaunchingWhenHeadless) {
    LogCapture log;
    auto url = URL::parse("http://127.0.0.1:9/landing?x=1");
    ASSERT_TRUE(url);
    // Returns true even though nothing is launched, and records the URL's text exactly as given.
    EXPECT_TRUE(app().openURL(*url));
    EXPECT_EQ(app().openedURLs(), (std::vector<std::string>{"http://127.0.0.1:9/landing?x=1"}));
    EXPECT_TRUE(log.contains("Application: opening URL http://127.0.0.1:9/landing?x=1"));
}

class TextField : public View {
public:
    std::string text;
    bool canBecomeFirstResponder() const override { return true; }
    void insertText(const std::string& t) override { text += t; }
    // Deleting from empty text does nothing.
    void deleteBackward() override {
        if (!text.empty()) text.pop_back();
    }
};

TEST_F(ApplicationTest, TypedTextGoesToTheFirstResponderOnly) {
    auto field = std::make_shared<TextField>();
    auto plain = std::make_shared<View>();
    EXPECT_FALSE(app().insertText("lost")) << "no field has the focus";
    EXPECT_FALSE(plain->becomeFirstResponder());
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(app().insertText("ab"));
    EXPECT_TRUE(app().deleteBackward());
    EXPECT_TRUE(app().insertText("c"));
    // "ab", then one character removed, then "c", gives "ac".
    EXPECT_EQ(field->text, "ac");
    field->resignFirstResponder();
    // Once the field resigns, nothing has the focus, so the insert fails and the text stays the
    // same.
    EXPECT_FALSE(app().insertText("d"));
    EXPECT_EQ(field->text, "ac");
}

} // namespace

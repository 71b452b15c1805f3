// The soundboard in-process: launch order and geometry, a press and its 1.5 seconds, the
// sound sequence of a fresh process, missing sounds and teardown.

#include "app/MainViewController.h"
#include "app/ZOKAAppDelegate.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/core/Bundle.h"
#include "platform/ui/controls/Toolbar.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace platform;
using namespace tollywump;

namespace {

// Resources come from the source tree, so each test reads the same pictures and sounds; the
// missing-sounds test points the bundle at another directory instead.
const std::string kResources = TOLLYWUMP_SOURCE_DIR "/resources";

// Notes what the screen looks like when the launch reaches the banner request.
class ObservedDelegate : public ZOKAAppDelegate {
public:
    // All three flags start false, so a launch that never reaches requestBanner leaves them false
    // and the launch test's checks fail.
    bool windowKeyAndVisible = false;
    bool soundboardShown = false;
    bool barHidden = false;
    void requestBanner() override {
        ZOKAAppDelegate::requestBanner();
        // The flags are read after the base requestBanner has run, so they record the screen as
        // the banner request is made. The window must be both key and not hidden to count.
        windowKeyAndVisible = window()->isKeyWindow() && !window()->isHidden();
        auto controller = _mainViewController();
        // The soundboard counts as shown only when its view is loaded and already sits in this
        // delegate's window.
        soundboardShown = controller->isViewLoaded() && controller->view()->window() == window();
        // A controller without a navigation controller gives false here instead of being
        // dereferenced.
        barHidden = controller->navigationController() && controller->navigationController()->isNavigationBarHidden();
    }
};

class SoundboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The manual clock lets RunLoop::main().advance drive timers, so the 1.5-second restore is
        // checked to a ten-thousandth of a second without real waiting.
        RunLoop::main().useManualClock();
        app().resetForTesting();
        app().setLaunchesURLs(false);
        Bundle::main().setResourceDirectory(kResources);
        // Every sound played is recorded in order by its file stem, so tests compare names instead
        // of audio.
        SoundEffect::setPlayObserver([this](const SoundEffect& sound) { played.push_back(soundName(sound)); });
    }
    void TearDown() override {
        // Cleared before terminate so teardown sounds are not recorded into this test's list; the
        // next SetUp installs a fresh observer.
        SoundEffect::setPlayObserver(nullptr);
        app().terminate();
        app().resetForTesting();
    }

    static Application& app() { return Application::shared(); }
    // For a path such as ".../Burp.wav" the stem is "Burp". A sound with no path, as when its file
    // is missing, is named "(none)".
    static std::string soundName(const SoundEffect& sound) {
        return sound.path() ? std::filesystem::path(*sound.path()).stem().string() : "(none)";
    }

    // A launch as a fresh process would make it: the generator at its initial state.
    std::shared_ptr<ObservedDelegate> launch() {
        srandom(1); // what an unseeded generator starts from
        auto delegate = std::make_shared<ObservedDelegate>();
        app().launch(delegate);
        return delegate;
    }
    void tapPressArea() {
        // (237, 363) lies inside the belly button's window rectangle (155, 294, 165, 138): 155 ≤
        // 237 < 320 and 294 ≤ 363 < 432. A Began and an Ended at the same point make one tap.
        app().sendTouch(TouchPhase::Began, {237, 363});
        app().sendTouch(TouchPhase::Ended, {237, 363});
    }
    // Passing nullptr converts into window coordinates, the frame in which every expected Rect in
    // these tests is written.
    static Rect inWindow(const std::shared_ptr<View>& view) { return view->convertRect(view->bounds(), nullptr); }

    std::vector<std::string> played;
};

TEST_F(SoundboardTest, LaunchShowsTheSoundboardBeforeTheBannerRequest) {
    auto delegate = launch();
    EXPECT_EQ(delegate->bannerRequests(), 1);
    EXPECT_TRUE(delegate->windowKeyAndVisible);
    EXPECT_TRUE(delegate->soundboardShown);
    EXPECT_TRUE(delegate->barHidden);
    EXPECT_EQ(delegate->window()->frame(), Rect(0, 0, 320, 480));
    auto nav = delegate->_mainViewController()->navigationController();
    EXPECT_EQ(nav->navigationBar()->barStyle(), BarStyle::Black);
}

TEST_F(SoundboardTest, ScreenGeometryStartsBelowTheStatusBar) {
    auto controller = launch()->_mainViewController();
    // The main view starts 20 points down and is 460 high, so it ends at the window's 480.
    EXPECT_EQ(inWindow(controller->mainView()), Rect(0, 20, 320, 460));
    EXPECT_EQ(controller->mainView()->backgroundColor(), Color::groupTableViewBackground());
    // The picture is 412 high and ends at 432, where the 48-point toolbar begins (432 + 48 = 480).
    EXPECT_EQ(inWindow(controller->tollyWump()), Rect(0, 20, 320, 412));
    EXPECT_EQ(inWindow(controller->tollyWumpWeird()), Rect(0, 20, 320, 412)) << "covers exactly the normal picture";
    EXPECT_TRUE(controller->tollyWumpWeird()->isHidden());
    EXPECT_EQ(inWindow(controller->bellyButton()), Rect(155, 294, 165, 138));
    EXPECT_EQ(controller->tollyWump()->image().size(), (Size{320, 412}));
    EXPECT_EQ(controller->tollyWumpWeird()->image().size(), (Size{320, 412}));

    // Subviews are in stacking order from back to front, so the weird picture covers the normal
    // one and the toolbar lies over everything.
    const auto& subviews = controller->mainView()->subviews();
    ASSERT_EQ(subviews.size(), 4u);
    EXPECT_EQ(subviews[0], controller->tollyWump());
    EXPECT_EQ(subviews[1], controller->tollyWumpWeird());
    EXPECT_EQ(subviews[2], controller->bellyButton());
    auto toolbar = std::dynamic_pointer_cast<Toolbar>(subviews[3]);
    ASSERT_TRUE(toolbar) << "the toolbar is topmost";
    EXPECT_EQ(inWindow(toolbar), Rect(0, 432, 320, 48));
    EXPECT_EQ(toolbar->barStyle(), BarStyle::Black);
}

TEST_F(SoundboardTest, PressShowsTheWeirdPictureForOneAndAHalfSecondsWithTheButtonDisabled) {
    auto controller = launch()->_mainViewController();
    LogCapture log;
    tapPressArea();
    EXPECT_EQ(log.messages(), (std::vector<std::string>{"Button pressed...", "Got random int...", "Played sound..."}));
    EXPECT_EQ(played.size(), 1u);
    EXPECT_FALSE(controller->tollyWumpWeird()->isHidden());
    EXPECT_FALSE(controller->bellyButton()->isEnabled());

    // At 1.0 seconds the button is still disabled, so this tap reaches neither the log nor the
    // sound observer.
    RunLoop::main().advance(1.0);
    tapPressArea(); // ignored while disabled
    EXPECT_EQ(log.count("Button pressed..."), 1u);
    EXPECT_EQ(played.size(), 1u);

    // 1.0 + 0.4999 = 1.4999 seconds, just short of the restore. The next 0.0001 reaches exactly
    // 1.5, when the weird picture is hidden and the button enabled again.
    RunLoop::main().advance(0.4999);
    EXPECT_FALSE(controller->tollyWumpWeird()->isHidden());
    RunLoop::main().advance(0.0001);
    EXPECT_TRUE(controller->tollyWumpWeird()->isHidden());
    EXPECT_TRUE(controller->bellyButton()->isEnabled());

    tapPressArea();
    EXPECT_EQ(log.count("Button pressed..."), 2u);
    EXPECT_EQ(played.size(), 2u);
}

TEST_F(SoundboardTest, TapsOutsideThePressAreaDoNothing) {
    launch();
    LogCapture log;
    // Each point sits just outside the press area. x 154 is one left of its 155 edge and y 293 one
    // above its 294 edge. y 432 is its bottom edge (294 + 138), which is not inside, and (100,
    // 100) is far away.
    for (Point p : {Point{154, 363}, Point{237, 293}, Point{237, 432}, Point{100, 100}}) {
        app().sendTouch(TouchPhase::Began, p);
        app().sendTouch(TouchPhase::Ended, p);
    }
    EXPECT_TRUE(log.messages().empty());
    EXPECT_TRUE(played.empty());
}

TEST_F(SoundboardTest, EveryFreshLaunchPlaysTheSameSequenceOfTheDefaultGenerator) {
    const int presses = 12;
    // Each round relaunches, which reseeds with srandom(1). It then presses twelve times, 1.5
    // seconds apart so that no press meets a disabled button, and terminates so the next round
    // starts from a fresh launch.
    auto pressMany = [&] {
        played.clear();
        launch();
        for (int i = 0; i < presses; ++i) {
            tapPressArea();
            RunLoop::main().advance(1.5);
        }
        app().terminate();
        return played;
    };
    auto first = pressMany();
    auto second = pressMany();
    ASSERT_EQ(first.size(), size_t(presses));
    EXPECT_EQ(first, second);

    // Replays the default generator from the same seed. Each press picks kSoundNames[random() %
    // 10], so the expected names are computed here instead of written out.
    srandom(1);
    std::vector<std::string> expected;
    for (int i = 0; i < presses; ++i) expected.push_back(MainViewController::kSoundNames[size_t(random() % 10)]);
    EXPECT_EQ(first, expected);
}

TEST_F(SoundboardTest, MissingSoundsAreLoggedByNameAndThePressStillShowsTheWeirdPicture) {
    // The process id keeps concurrent runs apart. Only the two pictures are copied, so every sound
    // is missing.
    auto directory = std::filesystem::temp_directory_path() / ("tollywump-nosounds-" + std::to_string(::getpid()));
    std::filesystem::create_directories(directory);
    for (const char* picture : {"Tollywump.jpg", "Weird Tollywump.png"}) {
        std::filesystem::copy_file(kResources + "/" + picture, directory / picture,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    Bundle::main().setResourceDirectory(directory.string());
    LogCapture log;
    auto controller = launch()->_mainViewController();
    // Each missing sound is logged once, by file name and directory; Hey.wav is counted to show
    // that the warning is not repeated.
    EXPECT_TRUE(log.contains("Sound \"Burp.wav\" is missing from " + directory.string() + "; it will not play"));
    EXPECT_EQ(log.count("Sound \"Hey.wav\" is missing from " + directory.string() + "; it will not play"), 1u);

    tapPressArea();
    EXPECT_TRUE(log.contains("Played sound..."));
    EXPECT_FALSE(controller->tollyWumpWeird()->isHidden());
    // The press still goes through, but the sound has no path, so the observer records "(none)".
    EXPECT_EQ(played, (std::vector<std::string>{"(none)"}));
    // The checks above are EXPECTs, so the directory is still removed when one of them fails.
    std::filesystem::remove_all(directory);
}

TEST_F(SoundboardTest, TeardownWithAPendingRestoreTimerEndsCleanly) {
    // Weak pointers watch the controller and window without keeping them alive, so their expiry
    // after terminate shows that nothing else held them.
    std::weak_ptr<MainViewController> controller;
    std::weak_ptr<Window> window;
    {
        auto delegate = launch();
        controller = delegate->_mainViewController();
        window = delegate->window();
        // The press starts the 1.5-second restore timer. The delegate's shared_ptr is dropped when
        // the block ends, yet the controller still locks below, so it lives on until terminate.
        tapPressArea();
    }
    auto timer = controller.lock()->timer();
    ASSERT_TRUE(timer && timer->isValid());
    app().terminate();
    EXPECT_TRUE(controller.expired());
    EXPECT_TRUE(window.expired());
    EXPECT_TRUE(app().windows().empty());
    EXPECT_FALSE(timer->isValid()) << "the controller stops its timer as it goes";
    // Running the clock past 1.5 seconds after terminate reaches the moment the timer would have
    // fired, with the controller already gone.
    RunLoop::main().advance(2.0);
}

} // namespace

// The headless shell against a small in-process application: touches in screen points,
// virtual waits, screenshots and runtime errors.

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/shell/HeadlessRunner.h"
#include "platform/shell/Shell.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/core/Window.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>

using namespace platform;

namespace {

// Records every touch callback as its phase plus the first touch's location converted into this
// view's own coordinates, so the tests can check where the runner delivered a screen point.
class TouchLog : public View {
public:
    using View::View;
    // Entries in arrival order, one per callback; a tap appends a Began and an Ended entry at the
    // same point.
    std::vector<std::pair<TouchPhase, Point>> touches;
    void touchesBegan(const TouchSet& t, const Event&) override { add(TouchPhase::Began, t); }
    void touchesMoved(const TouchSet& t, const Event&) override { add(TouchPhase::Moved, t); }
    void touchesEnded(const TouchSet& t, const Event&) override { add(TouchPhase::Ended, t); }

private:
    // Only the first touch of the set is recorded.
    void add(TouchPhase phase, const TouchSet& t) { touches.emplace_back(phase, t.front()->locationInView(this)); }
};

// A field that records what the keyboard sends it.
class Typist : public View {
public:
    using View::View;
    // Each insertText string in order; the typing test expects one entry per character.
    std::vector<std::string> typed;
    // Key names from keyPressed, in the order they arrived.
    std::vector<std::string> keys;
    // Returning true lets becomeFirstResponder succeed, so the runner's typing can reach this
    // view.
    bool canBecomeFirstResponder() const override { return true; }
    void insertText(const std::string& text) override { typed.push_back(text); }
    // Reports every key as handled after recording it.
    bool keyPressed(const std::string& key) override {
        keys.push_back(key);
        return true;
    }
};

// Remembers when it was first drawn, as a view that starts its animations then would.
class FirstDrawLog : public View {
public:
    using View::View;
    // Run-loop time of the first drawRect; on the manual clock this is virtual time, so a draw
    // when the view appears can be told apart from a draw at a later screenshot.
    std::optional<double> firstDrawn;
    // Counts every drawRect call, so a test can check that a still screen is not drawn again.
    int draws = 0;
    void drawRect(GraphicsContext&, const Rect&) override {
        if (!firstDrawn) firstDrawn = RunLoop::main().now();
        ++draws;
    }
};

// Gives each test a fresh application with one 320x480 key window, a touch-recording view that
// leaves the top 20 points uncovered, a runner, and its own scratch directory.
class HeadlessRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The manual clock is what lets wait and drag advance time at once; the tests compare
        // RunLoop::main().now() against script durations.
        RunLoop::main().useManualClock();
        Application::shared().resetForTesting();
        Application::shared().setLaunchesURLs(false);
        // The app's screen: a window below the status bar, like a navigation container.
        window = std::make_shared<Window>(Rect(0, 0, 320, 480));
        window->makeKeyAndVisible();
        // The view starts at screen y 20, so a screen point (x, y) arrives as (x, y - 20) in it:
        // tap 237 363 is seen at 237 343.
        view = std::make_shared<TouchLog>(Rect(0, 20, 320, 460));
        // Blue fill that the screenshot test finds at screen pixel (100, 300), which lies inside
        // this view.
        view->setBackgroundColor(Color::rgba(0, 0, 1));
        window->addSubview(view);
        // The process id plus the shared counter keep directory names distinct across processes
        // and across tests run in one process.
        directory = std::filesystem::temp_directory_path() /
                    ("tollywump-shell-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(directory);
    }
    void TearDown() override {
        Application::shared().resetForTesting();
        // Removes the screenshots, links and FIFO a test left behind.
        std::filesystem::remove_all(directory);
    }

    // Parses first; on a parse error nothing runs and the parser's ScriptError comes back through
    // error.
    bool run(const std::string& source, ScriptError& error) {
        auto script = Script::parse(source, error);
        if (!script) return false;
        return runner.run(*script, error);
    }

    // Each test gets a new fixture, so runner state such as quitRequested starts fresh.
    HeadlessRunner runner;
    std::shared_ptr<Window> window;
    std::shared_ptr<TouchLog> view;
    std::filesystem::path directory;
    // Static, so it counts fixture instances for the whole process and never repeats a directory
    // name within it.
    static inline int counter = 0;
};

TEST_F(HeadlessRunnerTest, TouchesArriveInTheViewsCoordinatesBelowTheStatusBar) {
    ScriptError error;
    ASSERT_TRUE(run("tap 237 363\n"
                    "press 10 30\nmove 20 40\nrelease 30 50\n",
                    error))
        << error.describe();
    using T = std::pair<TouchPhase, Point>;
    // press 10 30 becomes (10, 10), move 20 40 becomes (20, 20), release 30 50 becomes (30, 30);
    // the tap yields a Began and an Ended at one point.
    EXPECT_EQ(view->touches, (std::vector<T>{{TouchPhase::Began, {237, 343}},
                                             {TouchPhase::Ended, {237, 343}},
                                             {TouchPhase::Began, {10, 10}},
                                             {TouchPhase::Moved, {20, 20}},
                                             {TouchPhase::Ended, {30, 30}}}));
}

TEST_F(HeadlessRunnerTest, TypingArrivesACharacterAtATimeAndKeysByName) {
    auto typist = std::make_shared<Typist>(Rect(0, 0, 10, 10));
    window->addSubview(typist);
    ScriptError error;
    // With no first responder the typed text is dropped, not queued, so nothing turns up even
    // after focus is taken below.
    ASSERT_TRUE(run("type before any focus\n", error)) << error.describe();
    EXPECT_TRUE(typist->typed.empty());

    ASSERT_TRUE(typist->becomeFirstResponder());
    // The text holds multi-byte UTF-8 sequences; each is delivered whole as one insertText call,
    // as is each ASCII character, the space included.
    ASSERT_TRUE(run("type p\xC3\xA9 \xF0\x9F\x8D\x95\nkey Return\nkey BackSpace\nkey Escape\nkey Tab", error))
        << error.describe();
    EXPECT_EQ(typist->typed, (std::vector<std::string>{"p", "\xC3\xA9", " ", "\xF0\x9F\x8D\x95"}));
    // Each key line gives exactly one keyPressed call with the name as written.
    EXPECT_EQ(typist->keys, (std::vector<std::string>{"Return", "BackSpace", "Escape", "Tab"}));
}

TEST_F(HeadlessRunnerTest, DragMovesInStepsOverVirtualTime) {
    double start = RunLoop::main().now();
    ScriptError error;
    // Drags from screen (0, 100) to (300, 100) over 1 second; in the view's coordinates y is 80.
    ASSERT_TRUE(run("drag 0 100 300 100 1", error)) << error.describe();
    // The drag's duration is spent on the virtual clock.
    EXPECT_NEAR(RunLoop::main().now() - start, 1.0, 1e-6);
    // Besides the Began and Ended entries, the drag yields kDragStepsPerSecond events for its 1
    // second.
    ASSERT_EQ(view->touches.size(), 2 + size_t(HeadlessRunner::kDragStepsPerSecond));
    EXPECT_EQ(view->touches.front().second, (Point{0, 80}));
    // Index 15 sits at x 150 because positions grow evenly with time from the Began entry at index
    // 0.
    EXPECT_EQ(view->touches[15].second, (Point{150, 80})) << "half way at half time";
    EXPECT_EQ(view->touches.back(), std::make_pair(TouchPhase::Ended, Point{300, 80}));
}

TEST_F(HeadlessRunnerTest, WaitFiresTimersOnTheVirtualClockAtOnce) {
    std::vector<double> fired;
    double start = RunLoop::main().now();
    // Repeating 1.5 s timer; over wait 60 it fires at 1.5, 3.0, ... 60.0, which is 60 / 1.5 = 40
    // times.
    auto timer = Timer::scheduled(1.5, true, [&](Timer&) { fired.push_back(RunLoop::main().now() - start); });
    auto realStart = std::chrono::steady_clock::now();
    ScriptError error;
    ASSERT_TRUE(run("wait 60", error));
    // Invalidated before the checks so the repeating timer, whose callback captures locals by
    // reference, cannot fire after this test returns.
    timer->invalidate();
    // The bound only shows that the 60 seconds were not slept through in real time.
    EXPECT_LT(std::chrono::steady_clock::now() - realStart, std::chrono::seconds(30)) << "virtual, not real, time";
    ASSERT_EQ(fired.size(), 40u);
    EXPECT_DOUBLE_EQ(fired.front(), 1.5);
    EXPECT_DOUBLE_EQ(fired.back(), 60.0);
}

TEST_F(HeadlessRunnerTest, AViewThatAppearsDuringAWaitIsDrawnWhenItAppearsNotAtTheNextScreenshot) {
    const double start = RunLoop::main().now();
    auto appearing = std::make_shared<FirstDrawLog>(Rect(0, 100, 320, 48));
    // One-shot timer adds the view 2 seconds in, early in the 50-second wait.
    auto timer = Timer::scheduled(2.0, false, [&](Timer&) { window->addSubview(appearing); });
    ScriptError error;
    ASSERT_TRUE(run("wait 50\nscreenshot " + (directory / "shot.png").string(), error)) << error.message;
    ASSERT_TRUE(appearing->firstDrawn);
    // Drawn at the virtual moment it was added, not at 50 seconds when the screenshot is taken.
    EXPECT_DOUBLE_EQ(*appearing->firstDrawn - start, 2.0);
    // At most two draws in total over the whole wait and the screenshot.
    EXPECT_LE(appearing->draws, 2) << "a still screen is not drawn again until something changes";
}

TEST_F(HeadlessRunnerTest, ScreenshotsAreTheComposedScreenAndQuitStopsTheScript) {
    LogCapture log;
    auto path = (directory / "shot.png").string();
    ScriptError error;
    // quit ends the script, so "log after" never runs; the log capture proves it.
    ASSERT_TRUE(run("log before\nscreenshot " + path + "\nquit\nlog after", error)) << error.describe();
    EXPECT_TRUE(runner.quitRequested());
    EXPECT_EQ(log.messages(), (std::vector<std::string>{"before"}));
    Image shot = Image::fromFile(path);
    ASSERT_FALSE(shot.isNull());
    // The picture is the whole 320x480 screen, not just the view.
    EXPECT_EQ(shot.size(), (Size{320, 480}));
    EXPECT_EQ(shot.pixelColor(100, 300), Color::rgba(0, 0, 1));
    // Pixel (300, 5) lies in the top 20 points that the view leaves uncovered.
    EXPECT_EQ(shot.pixelColor(300, 5), Color::black()) << "status bar";
}

TEST_F(HeadlessRunnerTest, RuntimeErrorsStopAtTheirLine) {
    struct Case {
        std::string source;
        int line;
        std::string message;
    };
    const Case cases[] = {
        {"wait 1\nmove 1 30", 2, "move without a press"},
        {"release 1 30", 1, "release without a press"},
        {"press 1 30\ntap 5 40", 2, "tap while a press is held; release it first"},
        {"# shot\nscreenshot /nonexistent/dir/x.png", 2,
         "cannot write screenshot /nonexistent/dir/x.png: No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        // Clears any press left held by the previous case; the third case ends with one held,
        // which would otherwise change what the next case sees.
        Application::shared().cancelTouches();
        ScriptError error;
        // These are runtime failures, reported by runner.run with the failing command's own line.
        EXPECT_FALSE(run(c.source, error));
        EXPECT_EQ(error.line, c.line);
        EXPECT_EQ(error.message, c.message);
    }
}

TEST_F(HeadlessRunnerTest, WaitsKeepTheVirtualClockWithinAYearOfTheStart) {
    std::string script;
    // 365 waits of 86400 seconds each, the largest a single wait may be.
    for (int day = 0; day < 365; ++day) script += "wait 86400\n";
    double start = RunLoop::main().now();
    ScriptError error;
    ASSERT_TRUE(run(script, error)) << error.describe();
    // Exactly 365 days reach kMaxVirtualTime and are still allowed.
    EXPECT_DOUBLE_EQ(RunLoop::main().now() - start, HeadlessRunner::kMaxVirtualTime);

    for (const char* last : {"wait 0.5", "drag 0 100 300 100 0.5"}) {
        SCOPED_TRACE(last);
        EXPECT_FALSE(run(script + last, error));
        EXPECT_EQ(error.line, 366);
        EXPECT_EQ(error.message, "the script's waits would take the virtual clock more than a year past its start");
    }
}

TEST_F(HeadlessRunnerTest, ScreenshotsReplaceOnlyRegularFilesAndWriteThroughLinks) {
    namespace fs = std::filesystem;
    // Targets: a regular file, a link to it, a FIFO, a link to a missing file, and a link to a
    // character device.
    const fs::path old = directory / "old.png", link = directory / "link.png", fifo = directory / "fifo",
                   dangling = directory / "dangling.png", toDevice = directory / "null.png";
    FileSystem::writeFileAtomically(old.string(), "not yet a picture");
    // A non-default mode, owner read-write plus group read, so the check below can tell whether
    // the replaced file kept it.
    fs::permissions(old, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink(old, link);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink(directory / "nowhere.png", dangling);
    fs::create_symlink("/dev/null", toDevice);

    ScriptError error;
    // Replacing a regular file with the picture must keep its permission bits.
    ASSERT_TRUE(run("screenshot " + old.string(), error)) << error.describe();
    EXPECT_FALSE(Image::fromFile(old.string()).isNull());
    EXPECT_EQ(fs::status(old).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
        << "a replaced picture keeps its permissions";
    // The first screenshot overwrote old; it is rewritten with non-picture content so the next
    // check proves that the write through link reached it.
    fs::remove(old);
    FileSystem::writeFileAtomically(old.string(), "not yet a picture");
    ASSERT_TRUE(run("screenshot " + link.string(), error)) << error.describe();
    // The link itself survives; only its target changes.
    EXPECT_TRUE(fs::is_symlink(link)) << "written through, not replaced";
    EXPECT_FALSE(Image::fromFile(old.string()).isNull());

    struct Refused {
        fs::path path;
        const char* reason;
        fs::file_type stays;
    };
    // Each refused path, the reason the message must give, and the type the path itself must still
    // have afterwards.
    const Refused refused[] = {
        {"/dev/null", "it is a character device", fs::file_type::character},
        {fifo, "it is a FIFO", fs::file_type::fifo},
        {directory, "it is a directory", fs::file_type::directory},
        {dangling, "it is a symbolic link to a file that does not exist", fs::file_type::symlink},
        {toDevice, "it is a symbolic link to a character device", fs::file_type::symlink},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.path);
        EXPECT_FALSE(run("screenshot " + r.path.string(), error));
        EXPECT_EQ(error.message, "cannot write screenshot " + r.path.string() + ": " + r.reason);
        // symlink_status inspects the path without following links, so a refused link must still
        // be a link and not a new file.
        EXPECT_EQ(fs::symlink_status(r.path).type(), r.stays);
    }
    // The device reached directly and through the link stays a character device.
    EXPECT_EQ(fs::status("/dev/null").type(), fs::file_type::character);
    std::vector<std::string> leftovers;
    for (const auto& entry : fs::directory_iterator(directory))
        if (entry.path().filename().string().find(".png.") != std::string::npos) leftovers.push_back(entry.path());
    EXPECT_TRUE(leftovers.empty()) << "no temporary files left beside the targets";
}

// runApplication builds this delegate through the factory; the static counters let the test read
// launches and terminations after the delegate is gone.
class CountingDelegate : public ApplicationDelegate {
public:
    static inline int launches = 0;
    static inline int terminations = 0;
    std::shared_ptr<Window> window;
    void applicationDidFinishLaunching(Application&) override {
        ++launches;
        // Opens a key window on launch so the script has a screen to act on and to capture.
        window = std::make_shared<Window>(Rect(0, 0, 320, 480));
        window->makeKeyAndVisible();
    }
    void applicationWillTerminate(Application&) override { ++terminations; }
};

TEST_F(HeadlessRunnerTest, RunApplicationLaunchesRunsAndTerminatesWithAStatus) {
    auto good = (directory / "good.script").string();
    auto bad = (directory / "bad.script").string();
    ASSERT_TRUE(FileSystem::writeFileAtomically(good, "wait 1\nscreenshot " + (directory / "s.png").string() + "\n"));
    ASSERT_TRUE(FileSystem::writeFileAtomically(bad, "wait 1\nhop\n"));
    ShellOptions options;
    options.headless = true;
    bool willExitRan = false;
    options.willExit = [&] { willExitRan = true; };
    // Each runApplication call gets a fresh delegate from this factory.
    auto make = [] { return std::make_shared<CountingDelegate>(); };

    options.scriptPath = good;
    // A script that runs to its end gives exit status 0.
    EXPECT_EQ(runApplication(options, make), 0);
    // The headless run leaves the main run loop on a manual clock.
    EXPECT_TRUE(RunLoop::main().isManual());
    // The static counts are never reset, so they are totals for the whole process.
    EXPECT_EQ(CountingDelegate::launches, 1);
    EXPECT_EQ(CountingDelegate::terminations, 1);
    // The willExit hook runs on the way out.
    EXPECT_TRUE(willExitRan);
    EXPECT_TRUE(std::filesystem::exists(directory / "s.png"));

    options.scriptPath = bad; // parsed before launch: nothing runs
    // A parse failure gives exit status 1, and the launch count stays at 1.
    EXPECT_EQ(runApplication(options, make), 1);
    EXPECT_EQ(CountingDelegate::launches, 1);
}

} // namespace

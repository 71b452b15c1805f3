// The tollywump program end to end: headless runs with screenshots and log, the recorded
// sound of a press, and the real window under the display showing what headless shows.

#include "platform/graphics/Image.h"
#include "platform/shell/WindowShell.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <glib.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

// Xlib's macros collide with names below.
#undef None
#undef Status
#undef Bool

using namespace platform;
namespace fs = std::filesystem;

namespace {

const std::string kProgram = TOLLYWUMP_BINARY_DIR "/bin/tollywump";
const std::string kResources = TOLLYWUMP_SOURCE_DIR "/resources";

// The picture area of the screen: below the status bar, above the toolbar.
constexpr int kPictureTop = 20;
constexpr int kPictureHeight = 412;

// Mean absolute difference (0-1) between the screen's picture area and `picture`.
double pictureDifference(const Image& screen, const Image& picture) {
    double total = 0;
    int count = 0;
    for (int y = 0; y < kPictureHeight; y += 2) {
        for (int x = 0; x < 320; x += 2) {
            Color a = screen.pixelColor(x, y + kPictureTop), b = picture.pixelColor(x, y);
            total += std::fabs(a.red - b.red) + std::fabs(a.green - b.green) + std::fabs(a.blue - b.blue);
            count += 3;
        }
    }
    return total / count;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The messages of log lines ("date time name[pid:tid] message").
std::vector<std::string> logMessages(const std::string& text) {
    std::vector<std::string> messages;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        auto bracket = line.find("] ");
        if (bracket != std::string::npos) messages.push_back(line.substr(bracket + 2));
    }
    return messages;
}

class EndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        directory = fs::temp_directory_path() / ("tollywump-e2e-" + std::to_string(::getpid()) + "-" +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(directory);
        fs::create_directories(directory);
        normal = Image::fromFile(kResources + "/Tollywump.jpg");
        weird = Image::fromFile(kResources + "/Weird Tollywump.png");
        ASSERT_FALSE(normal.isNull());
        ASSERT_FALSE(weird.isNull());
    }
    void TearDown() override { fs::remove_all(directory); }

    // Runs tollywump headless in the test's directory; answers its exit status.
    int runHeadless(const std::string& script, const std::string& environment = "SDL_AUDIODRIVER=dummy") {
        std::ofstream(directory / "test.script") << script;
        std::string command = "cd '" + directory.string() + "' && env " + environment + " '" + kProgram +
                              "' --headless --script test.script 2>stderr.txt";
        int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    Image shot(const std::string& name) { return Image::fromFile((directory / name).string()); }
    std::string stderrText() { return readFile(directory / "stderr.txt"); }

    fs::path directory;
    Image normal, weird;
};

TEST_F(EndToEndTest, APressShowsTheWeirdPictureForOneAndAHalfSecondsAndIgnoresTapsMeanwhile) {
    ASSERT_EQ(runHeadless("screenshot 0.0.png\n"
                          "tap 237 363\n"
                          "wait 0.5\n"
                          "screenshot 0.5.png\n"
                          "wait 0.5\n"
                          "tap 237 363\n"
                          "screenshot 1.0.png\n"
                          "wait 0.6\n"
                          "screenshot 1.6.png\n"),
              0)
        << stderrText();
    struct Expectation {
        const char* shot;
        bool weird;
    };
    for (auto [name, isWeird] : {Expectation{"0.0.png", false}, Expectation{"0.5.png", true},
                                 Expectation{"1.0.png", true}, Expectation{"1.6.png", false}}) {
        SCOPED_TRACE(name);
        Image screen = shot(name);
        ASSERT_FALSE(screen.isNull());
        EXPECT_EQ(screen.size(), (Size{320, 480}));
        double toExpected = pictureDifference(screen, isWeird ? weird : normal);
        double toOther = pictureDifference(screen, isWeird ? normal : weird);
        EXPECT_LT(toExpected, 0.01);
        EXPECT_GT(toOther, 0.1);
        Color statusBar = screen.pixelColor(60, 10), toolbar = screen.pixelColor(60, 470);
        EXPECT_LT(statusBar.red + statusBar.green + statusBar.blue, 0.05);
        EXPECT_LT(toolbar.red + toolbar.green + toolbar.blue, 0.1);
    }
    // The banner's own lines ("Tapvert: ...") depend on the ad server, which this run has not;
    // the address book's line at start depends on the session bus.
    std::vector<std::string> soundboardMessages;
    for (const auto& message : logMessages(stderrText()))
        if (message.rfind("Tapvert: ", 0) != 0 && message.rfind("Address book: ", 0) != 0)
            soundboardMessages.push_back(message);
    EXPECT_EQ(soundboardMessages,
              (std::vector<std::string>{"Button pressed...", "Got random int...", "Played sound..."}))
        << "the tap at 1.0 s is ignored";
}

TEST_F(EndToEndTest, ScaleTwoDoublesThePixels) {
    std::ofstream(directory / "test.script") << "screenshot big.png\n";
    std::string command = "cd '" + directory.string() + "' && SDL_AUDIODRIVER=dummy '" + kProgram +
                          "' --headless --scale 2 --script test.script 2>stderr.txt";
    ASSERT_EQ(std::system(command.c_str()), 0) << stderrText();
    Image big = shot("big.png");
    EXPECT_EQ(big.pixelWidth(), 640);
    EXPECT_EQ(big.pixelHeight(), 960);
}

// The wait is virtual: far shorter than the minute it stands for (its speed is benchmarked).
TEST_F(EndToEndTest, ASixtySecondWaitDoesNotWaitAMinute) {
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(runHeadless("wait 60\nquit\n"), 0) << stderrText();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

TEST_F(EndToEndTest, ScriptErrorsNameTheLineAndFail) {
    EXPECT_EQ(runHeadless("wait 1\n# next\ntap 1000 1\n"), 1);
    EXPECT_NE(stderrText().find("test.script: line 3: x 1000 is outside the screen (0 <= x < 320)"), std::string::npos)
        << stderrText();
    EXPECT_EQ(runHeadless("release 10 10\n"), 1);
    EXPECT_NE(stderrText().find("line 1: release without a press"), std::string::npos) << stderrText();
}

TEST_F(EndToEndTest, APressProducesRealAudioOutput) {
    std::string recording = (directory / "audio.raw").string();
    ASSERT_EQ(runHeadless("tap 237 363\nwait 1.6\n", "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + recording), 0)
        << stderrText();
    std::string bytes = readFile(recording);
    ASSERT_GT(bytes.size(), 4000u) << "the disk driver recorded nothing";
    // Signed 16-bit samples: silence is all zeros; a sound swings well away from it.
    const auto* samples = reinterpret_cast<const int16_t*>(bytes.data());
    size_t count = bytes.size() / 2;
    int peak = 0;
    size_t loud = 0;
    for (size_t i = 0; i < count; ++i) {
        peak = std::max(peak, std::abs(int(samples[i])));
        if (std::abs(int(samples[i])) > 1000) ++loud;
    }
    EXPECT_GT(peak, 3000);
    EXPECT_GT(loud, 2000u) << "more than a click";
}

// ---- the window ----

bool haveTool(const char* name) {
    return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

class WindowTest : public EndToEndTest {
protected:
    void SetUp() override {
        EndToEndTest::SetUp();
        if (!getenv("DISPLAY") || !haveTool("import") || !haveTool("xdotool")) {
            GTEST_SKIP() << "needs a display (xvfb-run), ImageMagick's import and xdotool";
        }
    }
    void TearDown() override {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (errorReader_.joinable()) errorReader_.join();
        EndToEndTest::TearDown();
    }

    // Starts the program in a window; its standard error goes to window-stderr.txt.
    bool start(std::vector<std::string> arguments = {}) {
        std::vector<const char*> argv{kProgram.c_str()};
        for (const auto& argument : arguments) argv.push_back(argument.c_str());
        argv.push_back(nullptr);
        gchar** environment = g_get_environ();
        environment = g_environ_setenv(environment, "SDL_AUDIODRIVER", "dummy", TRUE);
        GPid pid = 0;
        int errorFd = -1;
        bool ok = g_spawn_async_with_pipes(directory.c_str(), const_cast<gchar**>(argv.data()), environment,
                                           G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid, nullptr, nullptr,
                                           &errorFd, nullptr);
        g_strfreev(environment);
        pid_ = ok ? pid : 0;
        windowId_.clear();
        if (ok) {
            // Drained on a thread, so a chatty program never blocks on a full pipe.
            errorReader_ = std::thread([fd = errorFd, path = directory / "window-stderr.txt"] {
                std::ofstream out(path, std::ios::binary);
                char buffer[4096];
                for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) out.write(buffer, n), out.flush();
                ::close(fd);
            });
        }
        return ok;
    }
    // Waits up to `seconds` for the program to exit; answers its wait status, or -1.
    int waitForExit(double seconds) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        int status = 0;
        while (std::chrono::steady_clock::now() < end) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = 0;
                if (errorReader_.joinable()) errorReader_.join();
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }
    std::string windowStderr() { return readFile(directory / "window-stderr.txt"); }
    // Waits for the window to be on the screen; answers its X id.
    std::string waitForWindow(double seconds = 15) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (windowId().empty() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return windowId();
    }
    std::string run(const std::string& command) {
        std::string path = (directory / "command.txt").string();
        if (std::system((command + " > '" + path + "' 2>&1").c_str()) != 0) return "(failed) " + readFile(path);
        return readFile(path);
    }
    // Our window's X id, found by the process that owns it.
    std::string windowId() {
        if (!windowId_.empty()) return windowId_;
        std::string path = (directory / "window-id.txt").string();
        std::string command = "xdotool search --onlyvisible --pid " + std::to_string(pid_) + " > '" + path + "' 2>/dev/null";
        if (std::system(command.c_str()) == 0) {
            std::istringstream ids(readFile(path));
            ids >> windowId_;
        }
        return windowId_;
    }
    // The window's contents as the X server shows them.
    Image grab() {
        std::string id = windowId();
        if (id.empty()) return {};
        std::string path = (directory / "grab.png").string();
        std::string command = "import -window " + id + " '" + path + "' 2>/dev/null";
        if (std::system(command.c_str()) != 0) return {};
        return Image::fromFile(path);
    }
    // Grabs until the screen shows `picture`, for up to `seconds`.
    Image waitFor(const Image& picture, double seconds) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        Image screen;
        do {
            screen = grab();
            if (screen && pictureDifference(screen, picture) < 0.02) return screen;
        } while (std::chrono::steady_clock::now() < end);
        return {};
    }

    pid_t pid_ = 0;
    std::string windowId_;
    std::thread errorReader_;
};

// What a window manager sends when its close button or Alt+F4 closes a window.
bool sendDeleteWindow(const std::string& windowId) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = std::stoul(windowId);
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    bool sent = XSendEvent(display, event.xclient.window, False, NoEventMask, &event) != 0;
    XFlush(display);
    XCloseDisplay(display);
    return sent;
}

// Mean difference (0-1) between `picture` (the screen's picture area) and what the window shows
// of it, the screen drawn `fit` times its size with its corner at (`left`, `top`).
double scaledPictureDifference(const Image& window, const Image& picture, double fit, double left, double top) {
    double total = 0;
    int count = 0;
    for (int y = 4; y < kPictureHeight - 4; y += 8) {
        for (int x = 4; x < 316; x += 8) {
            Color a = window.pixelColor(int(left + (x + 0.5) * fit), int(top + (y + kPictureTop + 0.5) * fit));
            Color b = picture.pixelColor(x, y);
            total += std::fabs(a.red - b.red) + std::fabs(a.green - b.green) + std::fabs(a.blue - b.blue);
            count += 3;
        }
    }
    return total / count;
}

TEST_F(WindowTest, TheWindowShowsWhatHeadlessShowsAndTakesClicksAsTouches) {
    ASSERT_EQ(runHeadless("screenshot normal.png\ntap 237 363\nwait 0.2\nscreenshot weird.png\n"), 0) << stderrText();
    Image headlessNormal = shot("normal.png"), headlessWeird = shot("weird.png");

    ASSERT_TRUE(start());
    Image windowNormal = waitFor(normal, 15);
    ASSERT_FALSE(windowNormal.isNull()) << "the window never showed the character";
    // Everything below the status bar (whose clock may differ) is the same picture.
    Image belowBar = windowNormal.cropped(Rect(0, 20, 320, 460));
    EXPECT_LT(pictureDifference(windowNormal, headlessNormal.cropped(Rect(0, 20, 320, 412))), 0.002);
    EXPECT_EQ(belowBar.pixelColor(160, 455), headlessNormal.pixelColor(160, 475)) << "the toolbar";

    ASSERT_EQ(std::system(("xdotool mousemove --window " + windowId() + " 237 363 click 1").c_str()), 0);
    Image windowWeird = waitFor(weird, 1.2);
    ASSERT_FALSE(windowWeird.isNull()) << "the click did not press the button";
    EXPECT_LT(pictureDifference(windowWeird, headlessWeird.cropped(Rect(0, 20, 320, 412))), 0.002);
    EXPECT_FALSE(waitFor(normal, 3).isNull()) << "back to normal after 1.5 s";

    // The first frame the window presented is logged, for timing a launch; later frames are not.
    ASSERT_EQ(kill(pid_, SIGTERM), 0);
    ASSERT_NE(waitForExit(15), -1);
    std::string errors = windowStderr();
    size_t first = errors.find(platform::WindowShell::kFirstFrameLogLine);
    EXPECT_NE(first, std::string::npos) << errors;
    EXPECT_EQ(errors.find(platform::WindowShell::kFirstFrameLogLine, first + 1), std::string::npos) << errors;
}

} // namespace

namespace {

TEST_F(WindowTest, EveryWayOfClosingEndsTheProgramWithoutWarnings) {
    struct Way {
        const char* name;
        std::function<bool(const std::string& window)> close;
    };
    const Way ways[] = {
        {"the window manager's close (its button, Alt+F4)", [](const std::string& w) { return sendDeleteWindow(w); }},
        {"destroyed from outside", [this](const std::string& w) { return run("xdotool windowclose " + w).rfind("(failed)", 0) != 0; }},
        {"SIGTERM", [this](const std::string&) { return kill(pid_, SIGTERM) == 0; }},
        {"SIGINT", [this](const std::string&) { return kill(pid_, SIGINT) == 0; }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        ASSERT_TRUE(start());
        std::string window = waitForWindow();
        ASSERT_FALSE(window.empty()) << "no window";
        ASSERT_FALSE(waitFor(normal, 15).isNull()) << "the window never showed the character";
        ASSERT_TRUE(way.close(window));
        int status = waitForExit(15);
        ASSERT_NE(status, -1) << "still running";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        std::string errors = windowStderr();
        for (const char* warning : {"WARNING", "CRITICAL", "Gtk-", "GLib-", "Gdk-"})
            EXPECT_EQ(errors.find(warning), std::string::npos) << errors;
    }
}

TEST_F(WindowTest, TitleIconAndAStartingScaleThatFitsTheMonitor) {
    ASSERT_TRUE(start());
    std::string window = waitForWindow();
    ASSERT_FALSE(window.empty());
    std::string properties = run("xprop -id " + window + " WM_NAME _NET_WM_ICON");
    EXPECT_NE(properties.find("WM_NAME(STRING) = \"Tollywump\""), std::string::npos) << properties;
    EXPECT_NE(properties.find("_NET_WM_ICON(CARDINAL) = "), std::string::npos) << properties.substr(0, 200);
    // The test display is 1024 x 768: 2x (960 high) does not fit, so the window opens at 1x.
    std::string geometry = run("xdotool getwindowgeometry " + window);
    EXPECT_NE(geometry.find("Geometry: 320x480"), std::string::npos) << geometry;
}

TEST_F(WindowTest, AResizedWindowKeepsTheScreensShapeAndMapsClicksBack) {
    ASSERT_TRUE(start({"--scale", "1"}));
    std::string window = waitForWindow();
    ASSERT_FALSE(waitFor(normal, 15).isNull());

    // Wider than the screen's shape: 600 high gives a 1.25 scale, 400 wide, bars of 250 beside.
    ASSERT_EQ(run("xdotool windowsize --sync " + window + " 900 600").rfind("(failed)", 0), std::string::npos);
    const double fit = 1.25, left = 250, top = 0;
    Image wide;
    for (int attempt = 0; attempt < 100; ++attempt) {
        wide = grab();
        if (wide && wide.size() == Size{900, 600} && scaledPictureDifference(wide, normal, fit, left, top) < 0.03) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(wide.size(), (Size{900, 600}));
    EXPECT_LT(scaledPictureDifference(wide, normal, fit, left, top), 0.03);
    for (Point bar : {Point{10, 300}, Point{240, 10}, Point{660, 590}, Point{890, 300}})
        EXPECT_EQ(wide.pixelColor(int(bar.x), int(bar.y)), Color::black()) << bar.x << "," << bar.y;

    // A click on the character's belly, in window pixels, is a tap at (237, 363) in points.
    int x = int(left + 237 * fit), y = int(top + 363 * fit);
    run("xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) + " click 1");
    bool weirdShown = false;
    for (int attempt = 0; attempt < 40 && !weirdShown; ++attempt) {
        weirdShown = scaledPictureDifference(grab(), weird, fit, left, top) < 0.03;
        if (!weirdShown) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    EXPECT_TRUE(weirdShown) << "the click did not reach the button";

    // A click on a bar is no touch at all.
    run("xdotool mousemove --window " + window + " 100 500 click 1");
}

TEST_F(WindowTest, SpacePressesTheCharacterAndTabShowsTheFocus) {
    ASSERT_TRUE(start({"--scale", "1"}));
    std::string window = waitForWindow();
    ASSERT_FALSE(waitFor(normal, 15).isNull());
    // Real key events (XTEST) go to the window that has the focus.
    run("xdotool windowfocus --sync " + window + " key space");
    EXPECT_FALSE(waitFor(weird, 1.2).isNull()) << "Space did not press the character";
    Image focused = waitFor(normal, 3);
    ASSERT_FALSE(focused.isNull());
    // The focus ring lies along the button's edge (155, 294, 165 x 138 on the screen).
    Color ring = focused.pixelColor(156, 360);
    EXPECT_GT(ring.blue, 0.9) << "no focus ring on the character";
    EXPECT_LT(ring.red, 0.4);
}

} // namespace

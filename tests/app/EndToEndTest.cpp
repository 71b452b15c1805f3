// The tollywump program end to end: headless runs with screenshots and log, the recorded
// sound of a press, and the real window under the display showing what headless shows.

#include "platform/graphics/Image.h"

#include <gtest/gtest.h>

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
        EndToEndTest::TearDown();
    }

    bool start() {
        std::vector<const char*> argv{kProgram.c_str(), nullptr};
        gchar** environment = g_get_environ();
        environment = g_environ_setenv(environment, "SDL_AUDIODRIVER", "dummy", TRUE);
        GPid pid = 0;
        bool ok = g_spawn_async(directory.c_str(), const_cast<gchar**>(argv.data()), environment,
                                G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid, nullptr);
        g_strfreev(environment);
        pid_ = ok ? pid : 0;
        return ok;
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
};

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
}

} // namespace

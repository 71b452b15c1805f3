// The click destinations in the real program: tollywump --headless --ad-server against the
// local ad server, on a display of the test's own, judged by its screenshots and its log.
// Coordinates are the screen's: the banner at y 432, the browser's page from y 64, the canvas
// centred from y 102.5 (its page's Open and Close buttons on its top bar).

#include "platform/graphics/Image.h"
#include "tests/support/DevServerProcess.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

using platform::Color;
using platform::Image;
using ::testing::HasSubstr;
using ::testing::Not;
namespace fs = std::filesystem;

namespace {

const std::string kProgram = TOLLYWUMP_BINARY_DIR "/bin/tollywump";

double brightness(const Color& c) { return (c.red + c.green + c.blue) / 3; }

class LandingEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
        GTEST_SKIP() << "real WebKit is left out of the sanitizer run";
#endif
        directory = fs::temp_directory_path() /
                    ("tollywump-landing-" + std::to_string(::getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(directory);
        fs::create_directories(directory);
    }
    void TearDown() override { fs::remove_all(directory); }

    // Runs tollywump headless against `server` with its caches in the test's directory.
    int run(const testsupport::DevServerProcess& server, const std::string& script) {
        EXPECT_TRUE(server.isRunning()) << server.startError();
        std::ofstream(directory / "test.script") << script;
        std::string command = "cd '" + directory.string() + "' && env SDL_AUDIODRIVER=dummy XDG_DATA_HOME='" +
                              (directory / "data").string() + "' '" + kProgram + "' --headless --ad-server " +
                              server.baseURL() + " --script test.script 2>stderr.txt";
        int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    Image shot(const std::string& name) { return Image::fromFile((directory / name).string()); }
    std::string log() {
        std::ifstream in(directory / "stderr.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path directory;
};

} // namespace

TEST_F(LandingEndToEndTest, UrlAdOpensTheBrowserWhoseLinksFollowThePolicyAndDoneGivesTheScreenBack) {
    testsupport::DevServerProcess server({"--ads", "text"});
    ASSERT_EQ(run(server, "wait 1\n"
                          "screenshot before.png\n"
                          "tap 160 456\n"
                          "wait 0.2\n"
                          "screenshot expanding.png\n"
                          "wait 0.8\n"
                          "screenshot browser.png\n"
                          "expect-label Tollywump Pro\n"
                          "expect-label Done\n"
                          "tap 50 306\n"   // Call us
                          "wait 0.5\n"
                          "tap 50 370\n"   // A local file: WebKit itself keeps web pages from file URLs
                          "wait 0.5\n"
                          "tap 50 274\n"   // Another page
                          "wait 0.5\n"
                          "expect-label Tollywump Pro, page 2\n"
                          "tap-label Back\n"  // the toolbar's picture buttons answer to their names
                          "wait 0.5\n"
                          "expect-label Tollywump Pro\n"
                          "tap-label Forward\n"
                          "wait 0.5\n"
                          "expect-label Tollywump Pro, page 2\n"
                          "tap-label Done\n"
                          "wait 0.2\n"
                          "screenshot fading.png\n"
                          "wait 1\n"
                          "screenshot back.png\n"
                          "quit\n"),
              0)
        << log();

    const Image before = shot("before.png"), expanding = shot("expanding.png"), browser = shot("browser.png"),
                back = shot("back.png");
    ASSERT_FALSE(before.isNull() || expanding.isNull() || browser.isNull() || back.isNull());
    // Mid-expansion the backdrop has grown up from the banner but not yet reached the top.
    EXPECT_LT(brightness(expanding.pixelColor(160, 400)), brightness(before.pixelColor(160, 400)) - 0.2);
    EXPECT_NEAR(brightness(expanding.pixelColor(160, 60)), brightness(before.pixelColor(160, 60)), 0.02);
    // The page, white, between the bars; the bars themselves are not white.
    EXPECT_GT(brightness(browser.pixelColor(300, 240)), 0.95) << "the page is drawn";
    EXPECT_LT(brightness(browser.pixelColor(300, 30)), 0.9) << "the navigation bar";
    EXPECT_LT(brightness(browser.pixelColor(300, 470)), 0.9) << "the toolbar";
    // Back to the host's screen, banner and all.
    for (int y : {100, 300, 456}) EXPECT_NEAR(brightness(back.pixelColor(160, y)), brightness(before.pixelColor(160, y)), 0.05) << y;

    const std::string text = log();
    EXPECT_THAT(text, HasSubstr("opening URL tel://5550100"));
    EXPECT_THAT(text, Not(HasSubstr("opening URL file:")));
}

TEST_F(LandingEndToEndTest, CanvasAdShowsTheCanvasOverTheDarkenedScreenAndItsButtonsWork) {
    testsupport::DevServerProcess server({"--ads", "canvas"});
    ASSERT_EQ(run(server, "wait 1\n"
                          "screenshot before.png\n"
                          "tap 160 456\n"
                          "wait 1.5\n"
                          "screenshot canvas.png\n"
                          "tap 230 118\n"  // Open
                          "wait 0.5\n"
                          "tap 288 118\n"  // Close
                          "wait 1\n"
                          "screenshot closed.png\n"
                          "quit\n"),
              0)
        << log();

    const Image before = shot("before.png"), canvas = shot("canvas.png"), closed = shot("closed.png");
    ASSERT_FALSE(before.isNull() || canvas.isNull() || closed.isNull());
    // Around the 320 x 295 canvas (y 102.5 to 397.5) the screen is darkened; inside, the page.
    EXPECT_LT(brightness(canvas.pixelColor(160, 60)), 0.25);
    EXPECT_LT(brightness(canvas.pixelColor(160, 440)), 0.25);
    EXPECT_GT(brightness(canvas.pixelColor(160, 300)), 0.9) << "the content frame of the canvas page";
    for (int y : {60, 300, 456}) EXPECT_NEAR(brightness(closed.pixelColor(160, y)), brightness(before.pixelColor(160, y)), 0.05) << y;

    const std::string text = log();
    EXPECT_THAT(text, HasSubstr("opening URL " + server.baseURL() + "/static/pages/canvas-content.html?ad="));
    EXPECT_THAT(text, Not(HasSubstr("#sdk"))) << "the page hands on the content URL without the mark";
}

TEST_F(LandingEndToEndTest, CanvasPageThatIsNotOursClosesAtOnce) {
    testsupport::DevServerProcess server({"--ads", "canvas", "--fault", "/static/iphone/canvas.html?foreign=1"});
    ASSERT_EQ(run(server, "wait 1\n"
                          "screenshot before.png\n"
                          "tap 160 456\n"
                          "wait 2\n"
                          "screenshot after.png\n"
                          "quit\n"),
              0)
        << log();
    const Image before = shot("before.png"), after = shot("after.png");
    ASSERT_FALSE(before.isNull() || after.isNull());
    for (int y : {60, 250, 456}) EXPECT_NEAR(brightness(after.pixelColor(160, y)), brightness(before.pixelColor(160, y)), 0.05) << y;
    EXPECT_THAT(log(), Not(HasSubstr("opening URL")));
}

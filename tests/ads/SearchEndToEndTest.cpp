// The search ad in the real program, under the display: tollywump --headless against the local
// ad server serving only search ads, judged by its screenshots, the labels on screen and what
// the server received. The soundboard puts its banner straight into its window beside the
// navigation view, so the search screen fades in without the banner's slide.

#include "platform/graphics/Image.h"
#include "tests/support/DevServerProcess.h"

#include <gmock/gmock.h>
#include "tests/support/ScreenRegions.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using platform::Color;
using platform::Image;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

// TOLLYWUMP_BINARY_DIR must expand to a string literal, because it is joined to "/bin/tollywump"
// by literal concatenation.
const std::string kProgram = TOLLYWUMP_BINARY_DIR "/bin/tollywump";

using testsupport::Box;
using testsupport::difference;
using testsupport::readFile;
// Boxes read as x, y, width, height on the 320x480 screen. The banner takes rows 432 to 479. The
// area below the bar starts at y = 68 = 20 + 48 and runs 412 rows, which reaches 480.
constexpr Box kBanner{0, 432, 320, 48};
constexpr Box kScreenBelowBar{0, 68, 320, 412}; // below the status bar and the 48-point search bar


// Compares only red, green and blue, each within tolerance on the colour's own scale; alpha is
// ignored.
bool near(const Color& a, const Color& b, double tolerance = 0.03) {
    return std::fabs(a.red - b.red) <= tolerance && std::fabs(a.green - b.green) <= tolerance &&
           std::fabs(a.blue - b.blue) <= tolerance;
}


// The server is started with --ads search, so each ad it serves is a search ad. Each test gets its
// own working directory named after the process id and the test's name, so different tests and
// parallel runs don't share screenshots or logs.
class SearchEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP in SetUp also skips the test body. directory then stays empty, which TearDown
        // checks for.
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "the help page and the landing page need a display";
        ASSERT_TRUE(server.isRunning()) << server.startError();
        directory = fs::temp_directory_path() /
                    ("tollywump-search-" + std::to_string(::getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clearing first removes leftovers from an earlier run that had the same process id and
        // test name.
        fs::remove_all(directory);
        fs::create_directories(directory);
    }
    void TearDown() override {
        // directory is empty when SetUp skipped or stopped before setting it, and then nothing is
        // removed.
        if (!directory.empty()) fs::remove_all(directory);
    }

    // Runs the program through the shell from inside the test's directory, so test.script, the
    // screenshots the script names and stderr.txt all resolve there. Audio goes to SDL's dummy
    // driver. Returns the exit code, or -1 when the program did not exit normally, for example
    // when a signal killed it.
    int run(const std::string& script) {
        // The temporary stream is flushed and closed at the end of this statement, before the
        // program starts and reads the script.
        std::ofstream(directory / "test.script") << script;
        std::string command = "cd '" + directory.string() + "' && env SDL_AUDIODRIVER=dummy XDG_DATA_HOME='" +
                              (directory / "data").string() + "' '" + kProgram + "' --headless --ad-server " +
                              server.baseURL() + " --script test.script 2>stderr.txt";
        int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // A screenshot the script never wrote loads as a null image; the tests check for that before
    // reading pixels.
    Image shot(const std::string& name) { return Image::fromFile((directory / name).string()); }
    std::string log() { return readFile(directory / "stderr.txt"); }
    // Keeps the server's order among the requests to one path, so back() is the latest.
    std::vector<testsupport::LoggedRequest> requestsTo(const std::string& path) {
        std::vector<testsupport::LoggedRequest> found;
        for (auto& request : server.requestLog())
            if (request.path == path) found.push_back(request);
        return found;
    }

    testsupport::DevServerProcess server{{"--ads", "search"}};
    fs::path directory;
};

} // namespace

// Script waits are wall-clock seconds in the real program. The tap at 160,456 hits the banner's
// middle, since 432 + 48 / 2 = 456. The final 3-second wait gives the click and the landing page
// time to finish before "Done" must be on screen.
TEST_F(SearchEndToEndTest, SuggestionChosenIsSentAsTheClickAndItsPageFollows) {
    // The program must exit with 0; on any other status, its stderr is printed with the failure.
    ASSERT_EQ(run("wait 1\n"
                  "screenshot banner.png\n"
                  "tap 160 456\n"
                  "wait 1.5\n"
                  "screenshot search.png\n"
                  "type piz\n"
                  "wait 0.5\n"
                  "screenshot suggestions.png\n"
                  "expect-label pizza\n"
                  "expect-label pizza near me\n"
                  "tap-label pizza delivery\n"
                  "wait 0.2\n"
                  "screenshot searching.png\n"
                  "wait 3\n"
                  "expect-label Done\n"
                  "screenshot landing.png\n"),
              0)
        << log();
    Image banner = shot("banner.png"), search = shot("search.png"), suggestions = shot("suggestions.png"),
          landing = shot("landing.png");
    // A missing screenshot stops the test here, before any pixel is read.
    for (const Image* image : {&banner, &search, &suggestions, &landing}) ASSERT_FALSE(image->isNull());

    // The banner as composed: the field's white middle, and the strip behind the tile cut from
    // the field's own leftmost column (x = 45, right of the 39-point tile at x = 6).
    EXPECT_TRUE(near(banner.pixelColor(250, 456), Color::white()));
    // The rows run from just inside the banner's top edge (433) to just inside its bottom edge
    // (479). On each row, the column at x = 2, left of the tile, must match the column at x = 45.
    for (int y : {433, 436, 456, 476, 479}) EXPECT_TRUE(near(banner.pixelColor(2, y), banner.pixelColor(45, y))) << y;

    // The search screen: the bar on top with the field, the help page below it.
    EXPECT_TRUE(near(search.pixelColor(150, 57), Color::white())) << "the field at the top, below its text";
    // Both screens are compared only below the bar: the page must change the soundboard by more
    // than 0.05, and the suggestions must then change the page by more than 0.02.
    EXPECT_GT(difference(banner, search, kScreenBelowBar), 0.05) << "the page covers the soundboard";
    EXPECT_GT(difference(search, suggestions, kScreenBelowBar), 0.02) << "the suggestions cover the page";
    // (300,80) is 12 rows below the bar's bottom at 68, inside the first suggestion row.
    EXPECT_TRUE(near(suggestions.pixelColor(300, 80), Color::white())) << "the first row";

    std::vector<std::string> queries;
    for (const auto& request : requestsTo("/suggest")) queries.push_back(request.query.at("query"));
    // The requests for the three prefixes may reach the server in any order, so only the set is
    // checked.
    EXPECT_THAT(queries, ::testing::UnorderedElementsAre("p", "pi", "piz")) << "one request a keystroke";
    auto clicks = requestsTo("/click");
    // Choosing a suggestion sends exactly one request to /click.
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].method, "POST");
    EXPECT_THAT(clicks[0].body, HasSubstr("\"query\":\"pizza delivery\""));
    // The search click carries the query instead of touch records.
    EXPECT_THAT(clicks[0].body, ::testing::Not(HasSubstr("interactions")));
    auto pages = requestsTo("/static/pages/search.html");
    ASSERT_FALSE(pages.empty()) << "the landing page was loaded";
    // The latest load of the results page must carry the chosen suggestion as q.
    EXPECT_EQ(pages.back().query.at("q"), "pizza delivery");
}

// Cancel closes the first screen. After reopening, "sound" is typed, BackSpace trims it to "soun",
// and Return searches that text.
TEST_F(SearchEndToEndTest, ReturnSearchesAndCancelGivesTheScreenBack) {
    ASSERT_EQ(run("wait 1\n"
                  "screenshot banner.png\n"
                  "tap 160 456\n"
                  "wait 1.5\n"
                  "tap-label Cancel\n"
                  "wait 1\n"
                  "screenshot back.png\n"
                  "tap 160 456\n"
                  "wait 1.5\n"
                  "type sound\n"
                  "key BackSpace\n"
                  "key Return\n"
                  "wait 3\n"
                  "expect-label Done\n"),
              0)
        << log();
    // The comparison skips the top 20 rows and covers the rest of the screen down to 480. A
    // difference below 0.002 counts as the same picture.
    EXPECT_LT(difference(shot("banner.png"), shot("back.png"), {0, 20, 320, 460}), 0.002)
        << "the soundboard and its banner as they were";
    auto clicks = requestsTo("/click");
    // The only click is the one from Return; Cancel sent none.
    ASSERT_EQ(clicks.size(), 1u) << "Cancel sent nothing";
    EXPECT_THAT(clicks[0].body, HasSubstr("\"query\":\"soun\""));
}

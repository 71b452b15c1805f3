// tapvert-inspect's ad and click commands, run as a program against the local ad server.

#include "platform/graphics/Image.h"
#include "tests/support/DevServerProcess.h"
#include "tests/support/ProgramRun.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <glib.h>

#include <filesystem>
#include <map>

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

using Outcome = testsupport::ProgramOutput;

// Each test gets a dev server that must already be running and a fresh temporary directory used as
// the tool's XDG_DATA_HOME. Files the tool writes there, such as the --png output, go away in
// TearDown.
class InspectAdCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.isRunning()) << server.startError();
        // g_dir_make_tmp replaces XXXXXX with a unique suffix and returns a string the caller must
        // free, or nullptr on failure. The path is copied into dataHome before g_free releases it.
        char* directory = g_dir_make_tmp("inspect-ad-XXXXXX", nullptr);
        ASSERT_NE(directory, nullptr);
        dataHome = directory;
        g_free(directory);
    }
    void TearDown() override {
        // The error_code overload keeps TearDown from throwing when removal fails, for instance
        // when SetUp stopped before dataHome was set.
        std::error_code ignored;
        std::filesystem::remove_all(dataHome, ignored);
    }

    // Each run gets the tool's path, then --ad-server aimed at the fixture's server, then the
    // test's own arguments. It runs under a German locale, which matches the l=de expected in the
    // request URL below.
    Outcome inspect(std::vector<std::string> arguments) {
        std::vector<std::string> argv = {TOLLYWUMP_BINARY_DIR "/bin/tapvert-inspect", "--ad-server", server.baseURL()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return testsupport::runProgram(argv, {"XDG_DATA_HOME=" + dataHome, "LANGUAGE=de", "LANG=de_DE.UTF-8"});
    }

    testsupport::DevServerProcess server;
    std::string dataHome;
};

} // namespace

TEST_F(InspectAdCommandTest, AdShowsRequestStatesAndTheParsedBanner) {
    const std::string png = dataHome + "/banner.png";
    Outcome run = inspect({"ad", "--test", "--action", "banner:call", "--keywords", "pizza sounds", "--png", png});
    ASSERT_EQ(run.exitStatus, 0);
    // The parameters appear in alphabetical order. The two substrings meet at "isu=", so the
    // device identifier between them is not checked, and the space in the keywords must arrive as
    // %20.
    EXPECT_THAT(run.value("request-url"),
                HasSubstr("/ad_source.php?ad_type=bar&client_sdk=1&ex=1&f=jsonp&isu="));
    EXPECT_THAT(run.value("request-url"),
                HasSubstr("&k=pizza%20sounds&l=de&m=test&s=a1f0c3e9d27b58a&test_action=banner:call&v="));
    // Only the first request-header line is examined.
    EXPECT_THAT(run.values("request-header")[0], HasSubstr("USER-AGENT: Mozilla/5.0 ("));
    // ElementsAre pins both order and count, so the states must run in exactly this sequence, with
    // no 5 and no 7 along the way.
    EXPECT_THAT(run.values("state"), ElementsAre("0 (new)", "1 (loading browser icons)", "2 (ready to request)",
                                                 "3 (request sent)", "4 (loading images)", "6 (ready)"));
    EXPECT_EQ(run.value("medium"), "1 (image banner)");
    EXPECT_EQ(run.value("action"), "call");
    // 320x48 is also the size the written PNG must have below.
    EXPECT_EQ(run.value("image-size"), "320x48");
    EXPECT_EQ(run.value("action-icon-size"), "20x20");

    // The picture is the server's banner with the action icon at the right.
    platform::Image picture = platform::Image::fromFile(png);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), (platform::Size{320, 48}));
    // Both samples lie on the middle row, y = 24 of 48. x = 306 is within 20 columns of the right
    // edge (320 − 20 = 300), where the 20x20 icon goes, while x = 10 is plain banner, so unequal
    // colours show the icon was drawn in.
    EXPECT_NE(picture.pixelColor(306, 24), picture.pixelColor(10, 24));

    auto requests = server.requestLog();
    // The server's log holds every request it saw. The first request to the ad endpoint is taken,
    // and its decoded test_action must equal the --action argument.
    auto ad = std::find_if(requests.begin(), requests.end(), [](auto& r) { return r.path == "/ad_source.php"; });
    ASSERT_NE(ad, requests.end());
    EXPECT_EQ(ad->query.at("test_action"), "banner:call");
}

// The exit status separates two failures: 1 when the ad itself fails to load, 2 when the arguments
// are refused, as with --action without --test here.
TEST_F(InspectAdCommandTest, AdNamesItsFailure) {
    Outcome run = inspect({"ad", "--test", "--action", "text:no_text"});
    EXPECT_EQ(run.exitStatus, 1);
    // back() takes the last reported state, so only the end of the run must be "failed".
    EXPECT_EQ(run.values("state").back(), "7 (failed)");
    EXPECT_EQ(run.value("failure"), "the ad failed to load");
    EXPECT_EQ(inspect({"ad", "--action", "call"}).exitStatus, 2) << "an action needs a test ad";
}

TEST_F(InspectAdCommandTest, ClickShowsBodyAnswerAndDestination) {
    Outcome run = inspect({"click", "--test", "--action", "call"});
    ASSERT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.value("action"), "call");
    // The body holds two interaction records, with first field 0 and then 1, both at 160,24, the
    // middle of a 320x48 banner. The fields after that vary between runs, hence the regex's .*.
    EXPECT_THAT(run.value("click-body"), ::testing::MatchesRegex(R"(\{"interactions":\["0,160,24,.*","1,160,24,.*"\]\})"));
    EXPECT_THAT(run.value("click-answer"), HasSubstr("5550100"));
    // A call asks first; the tool shows the question and leaves it unanswered.
    EXPECT_THAT(run.value("alert"), HasSubstr("5550100")); // in the test's language
    // The buttons line must be exactly two comma-free labels joined by ", ", whatever their
    // wording in German.
    EXPECT_THAT(run.value("alert-buttons"), ::testing::MatchesRegex("[^,]+, [^,]+"));
    // No button is pressed, so nothing is reached and the destination line is empty.
    EXPECT_EQ(run.value("destination"), "");

    auto requests = server.requestLog();
    auto click = std::find_if(requests.begin(), requests.end(), [](auto& r) { return r.path == "/click"; });
    ASSERT_NE(click, requests.end());
    // The body the tool reports must match, byte for byte, the body the server logged for /click.
    EXPECT_EQ(click->body, run.value("click-body"));
}

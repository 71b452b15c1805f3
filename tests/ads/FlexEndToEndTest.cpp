// A flex ad in the real program: tollywump --headless against the local ad server serving a
// markup ad, then a classic one, then the markup ad again. Judged by the screenshots, the
// log and the click the server received.

#include "platform/graphics/Image.h"
#include "tests/support/DevServerProcess.h"

#include <gmock/gmock.h>
#include "tests/support/ScreenRegions.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "json/JSONDeserializer.h"

using platform::Color;
using platform::Image;
namespace fs = std::filesystem;

namespace {

const std::string kProgram = TOLLYWUMP_BINARY_DIR "/bin/tollywump";

using testsupport::Box;
using testsupport::difference;
using testsupport::readFile;
// Where the markup puts things, on the screen (the banner's top edge is row 432).
constexpr Box kBanner{0, 432, 320, 48};
constexpr Box kLogo{9, 441, 30, 30};        // the bevelled picture, inside its bevel
constexpr Box kPagesText{55, 436, 220, 32}; // the first page's label
constexpr Box kPulsingBox{286, 442, 28, 28}; // the click-animation box swells to 1.2 times


Color average(const Image& image, Box box) {
    Color sum{0, 0, 0, 0};
    for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = box.x; x < box.x + box.width; ++x) {
            Color c = image.pixelColor(x, y);
            sum.red += c.red, sum.green += c.green, sum.blue += c.blue;
        }
    double n = double(box.width) * box.height;
    return Color::rgba(sum.red / n, sum.green / n, sum.blue / n);
}


class FlexEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.isRunning()) << server.startError();
        directory = fs::temp_directory_path() / ("tollywump-flex-" + std::to_string(::getpid()) + "-" +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(directory);
        fs::create_directories(directory);
    }
    void TearDown() override { fs::remove_all(directory); }

    int run(const std::string& script) {
        std::ofstream(directory / "test.script") << script;
        std::string command = "cd '" + directory.string() + "' && env SDL_AUDIODRIVER=dummy XDG_DATA_HOME='" +
                              (directory / "data").string() + "' '" + kProgram + "' --headless --ad-server " +
                              server.baseURL() + " --script test.script 2>stderr.txt";
        int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    Image shot(const std::string& name) { return Image::fromFile((directory / name).string()); }
    std::string log() { return readFile(directory / "stderr.txt"); }

    // A markup ad whose click goes to the system's handler (no page covers the banner), a
    // classic text ad, and the markup ad again.
    testsupport::DevServerProcess server{{"--ads", "markup:system,text:system,markup:system"}};
    fs::path directory;
};

} // namespace

TEST_F(FlexEndToEndTest, MarkupAdShowsAnimatesSwipesClicksAndFlipsWithAClassicAd) {
    server.clearRequestLog();
    ASSERT_EQ(run("wait 0.1\n"
                  "screenshot early.png\n"
                  "wait 0.9\n"
                  "screenshot first.png\n"
                  "wait 0.5\n"
                  "screenshot pulse.png\n"
                  "drag 250 456 80 456 0.2\n"
                  "wait 1\n"
                  "screenshot swiped.png\n"
                  "tap 160 456\n"
                  "wait 2\n"
                  "wait 58\n"
                  "screenshot classic.png\n"
                  "wait 61\n"
                  "screenshot markup-again.png\n"),
              0)
        << log();
    Image early = shot("early.png"), first = shot("first.png"), pulse = shot("pulse.png"),
          swiped = shot("swiped.png"), classic = shot("classic.png"), again = shot("markup-again.png");
    for (const Image* image : {&early, &first, &pulse, &swiped, &classic, &again}) ASSERT_FALSE(image->isNull());

    // The bevelled picture where the markup puts it: the test icon's orange, not the gradient.
    Color logo = average(first, kLogo);
    EXPECT_GT(logo.red, 0.8) << logo.description();
    EXPECT_LT(logo.blue, 0.4) << logo.description();
    // The label fades in from the first draw, and the box pulses once 0.6 s have passed.
    EXPECT_GT(difference(early, first, kPagesText), 0.01) << "the label was fading in";
    EXPECT_GT(difference(early, first, kPulsingBox), 0.01) << "the box pulses";
    EXPECT_GT(difference(first, pulse, kPulsingBox), 0.005) << "and goes on pulsing";
    EXPECT_LT(difference(first, pulse, kLogo), 0.001) << "the picture stays put";

    // The swipe turned the page: the first page's text is gone, and no click was sent for it.
    EXPECT_GT(difference(first, swiped, kPagesText), 0.03);

    // The classic ad flipped in a minute later, and the markup ad came back after another.
    EXPECT_GT(difference(first, classic, kBanner), 0.05);
    EXPECT_GT(difference(classic, again, kBanner), 0.05);
    EXPECT_LT(difference(first, again, kLogo), 0.02) << "the markup ad's picture is back in its place";

    std::vector<testsupport::LoggedRequest> clicks;
    int adRequests = 0;
    for (const auto& request : server.requestLog()) {
        if (request.path == "/ad_source.php") ++adRequests;
        if (request.path == "/click") clicks.push_back(request);
    }
    EXPECT_EQ(adRequests, 3);
    ASSERT_EQ(clicks.size(), 1u) << "the swipe is not a click; the tap is";
    json::JSONError error;
    json::JSONValue body = json::JSONDeserializer::deserializeAsDictionary(clicks[0].body, &error);
    const json::JSONValue& interactions = body["interactions"];
    ASSERT_TRUE(interactions.isDictionary()) << clicks[0].body;
    // The container's own touches, in its coordinates, at the time since its first draw.
    ASSERT_EQ(interactions["container"]["touches"].array().size(), 2u) << clicks[0].body;
    EXPECT_TRUE(std::regex_match(interactions["container"]["touches"][0].stringUTF8(),
                                 std::regex(R"(0,160,24,\d+\.\d{6})")))
        << clicks[0].body;
    // The paging view's one page change, and the second page's label under the finger.
    ASSERT_EQ(interactions["pages"].array().size(), 1u) << clicks[0].body;
    EXPECT_TRUE(std::regex_match(interactions["pages"][0].stringUTF8(), std::regex(R"(1,\d+\.\d{6})")))
        << clicks[0].body;
    EXPECT_EQ(interactions["more"]["touches"].array().size(), 2u) << clicks[0].body;
    EXPECT_FALSE(interactions["text"].hasValue()) << "the first page's label was never touched";
    EXPECT_THAT(log(), ::testing::Not(::testing::HasSubstr("Tapvert: Did fail to receive ad")));
}

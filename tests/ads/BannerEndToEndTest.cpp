// The banner in the real program: tollywump --headless --ad-server with the local ad server,
// judged by its screenshots, its log and what the server received.

#include "ads/core/TapvertURLDownload.h"
#include "platform/foundation/RunLoop.h"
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

using platform::Color;
using platform::Image;
namespace fs = std::filesystem;

namespace {

const std::string kProgram = TOLLYWUMP_BINARY_DIR "/bin/tollywump";

using testsupport::Box;
using testsupport::difference;
using testsupport::readFile;
constexpr Box kBanner{0, 432, 320, 48};
constexpr Box kActionIcon{296, 446, 20, 20}; // a 20 x 20 icon, 4 points from the right edge
// The ring the icon covers only while the pulse swells it (1.4 times: 28 x 28 about its centre).
constexpr Box kPulseRing[] = {{292, 442, 3, 28}, {317, 442, 3, 28}, {296, 442, 20, 3}, {296, 467, 20, 3}};


int brightPixels(const Image& image, Box box) {
    int count = 0;
    for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = box.x; x < box.x + box.width; ++x) {
            Color c = image.pixelColor(x, y);
            if (c.red + c.green + c.blue > 2.1) ++count;
        }
    return count;
}


class BannerEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.isRunning()) << server.startError();
        directory = fs::temp_directory_path() /
                    ("tollywump-banner-" + std::to_string(::getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(directory);
        fs::create_directories(directory);
    }
    void TearDown() override { fs::remove_all(directory); }

    // Runs tollywump headless against the server with its caches in the test's directory.
    int run(const std::string& script) {
        std::ofstream(directory / "test.script") << script;
        std::string command = "cd '" + directory.string() + "' && env SDL_AUDIODRIVER=dummy XDG_DATA_HOME='" +
                              (directory / "data").string() + "' '" + kProgram + "' --headless --ad-server " +
                              server.baseURL() + " --script test.script 2>stderr.txt";
        int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // A request to the server's control paths (faults for the next requests), done before it returns.
    void control(const std::string& pathAndQuery) {
        auto& loop = platform::RunLoop::main();
        auto download = tapvert::TapvertURLDownload::create();
        auto token = std::make_shared<int>();
        bool done = false;
        download->setDelegate(std::weak_ptr<void>(token));
        download->setSuccessSelector([&](auto&) { done = true; });
        download->setFailureSelector([&](auto&) { done = true; });
        download->loadContentsOfURLAtString(server.baseURL() + pathAndQuery);
        ASSERT_TRUE(loop.runUntil([&] { return done; }));
    }
    Image shot(const std::string& name) { return Image::fromFile((directory / name).string()); }
    std::string log() { return readFile(directory / "stderr.txt"); }

    testsupport::DevServerProcess server;
    fs::path directory;
};

} // namespace

TEST_F(BannerEndToEndTest, BannerArrivesAnswersATapAndRefreshes) {
    // The first answer comes a real second late, so the screen before it is certain.
    control("/__arm?path=/ad_source.php&times=1&delay=1");
    server.clearRequestLog();
    ASSERT_EQ(run("screenshot before.png\n"
                  "wait 1\n"
                  "screenshot first.png\n"
                  "tap 160 456\n"
                  "wait 0.2\n"
                  "screenshot pulse.png\n"     // the pulse at its largest
                  "wait 0.75\n"
                  "screenshot spinner.png\n"   // 0.3 s after the pulse, until 0.3 s later
                  "wait 1\n"
                  "screenshot restored.png\n"
                  "wait 61\n"
                  "screenshot next.png\n"),
              0)
        << log();
    Image before = shot("before.png"), first = shot("first.png"), pulse = shot("pulse.png"),
          spinner = shot("spinner.png"), restored = shot("restored.png"), next = shot("next.png");
    for (const Image* image : {&before, &first, &pulse, &spinner, &restored, &next}) ASSERT_FALSE(image->isNull());

    // No banner before the first ad; then one whose top edge is row 432.
    EXPECT_LT(difference(before, first, {0, 20, 320, 412}), 0.001) << "the soundboard is untouched";
    EXPECT_LT(difference(before, first, {0, 431, 320, 1}), 0.001);
    EXPECT_GT(difference(before, first, {0, 432, 320, 1}), 0.05);
    EXPECT_GT(difference(before, first, kBanner), 0.05);

    // The tap: the action icon swells past its frame, gives way to a spinner, and comes back.
    for (const Box& ring : kPulseRing) EXPECT_GT(difference(first, pulse, ring), 0.02);
    EXPECT_LT(difference(first, pulse, {0, 432, 280, 48}), 0.001) << "only the icon moves";
    EXPECT_GT(difference(first, spinner, kActionIcon), 0.05);
    EXPECT_GT(brightPixels(spinner, kActionIcon), 10) << "the white spinner's spokes";
    EXPECT_LT(difference(first, restored, kBanner), 0.001);

    // The next ad, in the same place, after the 60-second refresh.
    EXPECT_GT(difference(first, next, kBanner), 0.02);
    EXPECT_LT(difference(before, next, {0, 20, 320, 412}), 0.001);

    auto requests = server.requestLog();
    int adRequests = 0;
    std::vector<testsupport::LoggedRequest> clicks;
    for (const auto& request : requests) {
        if (request.path == "/ad_source.php") ++adRequests;
        if (request.path == "/click") clicks.push_back(request);
    }
    EXPECT_EQ(adRequests, 2);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].method, "POST");
    EXPECT_TRUE(std::regex_match(clicks[0].body,
                                 std::regex(R"(\{"interactions":\["0,160,24,\d+\.\d{6}","1,160,24,\d+\.\d{6}"\]\})")))
        << clicks[0].body;
    EXPECT_THAT(log(), ::testing::HasSubstr("Tapvert: Did receive ad"));
    EXPECT_THAT(log(), ::testing::Not(::testing::HasSubstr("Tapvert: Did fail to receive ad")));
}

TEST_F(BannerEndToEndTest, AdRequestsStayThirtySecondsApart) {
    // Taps every 10 seconds mark time in the server's log: between two ad requests lie at
    // least four of them, so the requests are more than 30 seconds apart.
    std::string script = "wait 1\n";
    for (int i = 0; i < 14; ++i) script += "tap 160 456\nwait 10\n";
    ASSERT_EQ(run(script), 0) << log();

    std::vector<int> clicksBetweenAdRequests;
    int adRequests = 0;
    for (const auto& request : server.requestLog()) {
        if (request.path == "/ad_source.php") {
            ++adRequests;
            clicksBetweenAdRequests.push_back(0);
        } else if (request.path == "/click" && !clicksBetweenAdRequests.empty()) {
            ++clicksBetweenAdRequests.back();
        }
    }
    EXPECT_EQ(adRequests, 3) << "at 0, 60 and 120 seconds";
    ASSERT_FALSE(clicksBetweenAdRequests.empty());
    clicksBetweenAdRequests.pop_back(); // after the last request
    for (int clicks : clicksBetweenAdRequests) EXPECT_GE(clicks, 4);
}

TEST_F(BannerEndToEndTest, FailedFirstAdLeavesNoBanner) {
    control("/__arm?path=/ad_source.php&times=-1&status=500");
    ASSERT_EQ(run("wait 1\nscreenshot first.png\nwait 120\nscreenshot later.png\n"), 0) << log();
    Image first = shot("first.png"), later = shot("later.png");
    EXPECT_THAT(log(), ::testing::HasSubstr("Tapvert: Did fail to receive ad"));
    int adRequests = 0;
    for (const auto& request : server.requestLog()) adRequests += request.path == "/ad_source.php";
    EXPECT_EQ(adRequests, 1);
    // Only the toolbar at the bottom: dark, with nothing bright on it.
    EXPECT_EQ(brightPixels(first, kBanner), 0);
    EXPECT_LT(difference(first, later, kBanner), 0.001);
}

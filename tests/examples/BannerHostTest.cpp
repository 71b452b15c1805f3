// The README's ad library sample is the banner host example, shown word for word: it must
// build, and run as the README says, showing the server's ad at the bottom of its screen in the colour its delegate
// chose, and running on without one when the ad server cannot be reached.

#include "platform/graphics/Image.h"
#include "tests/support/DevServerProcess.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

const std::string kProgram = TOLLYWUMP_BINARY_DIR "/bin/tapvert-banner-host";

class BannerHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        directory_ = fs::temp_directory_path() / ("banner-host-" + std::to_string(::getpid()));
        fs::create_directories(directory_);
        std::ofstream(directory_ / "show.script") << "wait 3\nscreenshot shot.png\n";
    }
    void TearDown() override { fs::remove_all(directory_); }

    // Runs the example headless against `url`; answers its exit status.
    int runAgainst(const std::string& url) {
        std::string command = "cd '" + directory_.string() + "' && XDG_DATA_HOME='" + directory_.string() + "' '" +
                              kProgram + "' '" + url + "' --headless --script show.script 2>stderr.txt";
        int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    platform::Image shot() { return platform::Image::fromFile((directory_ / "shot.png").string()); }

    fs::path directory_;
};

// The example's adBackgroundColor(), (0.1, 0.1, 0.3).
bool isHostsAdColour(const platform::Color& colour) {
    return std::fabs(colour.red - 0.1) < 0.03 && std::fabs(colour.green - 0.1) < 0.03 && std::fabs(colour.blue - 0.3) < 0.03;
}

TEST_F(BannerHostTest, ShowsTheServersAdAtTheBottomInItsOwnColour) {
    testsupport::DevServerProcess server({"--ads", "text"});
    ASSERT_TRUE(server.isRunning()) << server.startError();
    ASSERT_EQ(runAgainst(server.baseURL()), 0);
    platform::Image screen = shot();
    ASSERT_FALSE(screen.isNull());
    EXPECT_TRUE(isHostsAdColour(screen.pixelColor(300, 470))) << "the banner's corner";
    EXPECT_FALSE(isHostsAdColour(screen.pixelColor(300, 420))) << "above the banner";
    bool asked = false;
    for (const auto& request : server.requestLog()) asked |= request.path == "/ad_source.php";
    EXPECT_TRUE(asked);
}

TEST_F(BannerHostTest, RunsOnWithoutABannerWhenNoServerAnswers) {
    ASSERT_EQ(runAgainst("http://127.0.0.1:" + std::to_string(testsupport::closedLoopbackPort())), 0);
    platform::Image screen = shot();
    ASSERT_FALSE(screen.isNull());
    EXPECT_FALSE(isHostsAdColour(screen.pixelColor(300, 470)));
}

TEST_F(BannerHostTest, RefusesAnAdServerThatIsNotAURL) {
    EXPECT_EQ(runAgainst("not a url"), 2);
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(BannerHostSampleTest, TheReadmeShowsTheExampleWordForWord) {
    const std::string source = readFile(TOLLYWUMP_SOURCE_DIR "/examples/banner-host/BannerHost.cpp");
    const std::string mark = "// [sample]\n";
    size_t start = source.find(mark);
    ASSERT_NE(start, std::string::npos);
    start += mark.size();
    size_t end = source.find(mark, start);
    ASSERT_NE(end, std::string::npos);
    const std::string sample = source.substr(start, end - start);
    EXPECT_NE(readFile(TOLLYWUMP_SOURCE_DIR "/README.md").find("```cpp\n" + sample + "```\n"), std::string::npos)
        << "README.md should show, between ```cpp and ```:\n" << sample;
}

} // namespace

// tapvert-inspect's ad and click commands, run as a program against the local ad server.

#include "platform/graphics/Image.h"
#include "tests/support/DevServerProcess.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <glib.h>
#include <sys/wait.h>

#include <filesystem>
#include <map>
#include <sstream>

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

struct Outcome {
    int exitStatus = -1;
    std::multimap<std::string, std::string> fields;
    std::vector<std::string> values(const std::string& name) const {
        std::vector<std::string> found;
        auto [begin, end] = fields.equal_range(name);
        for (auto it = begin; it != end; ++it) found.push_back(it->second);
        return found;
    }
    std::string value(const std::string& name) const {
        auto all = values(name);
        return all.empty() ? std::string() : all.back();
    }
};

class InspectAdCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.isRunning()) << server.startError();
        char* directory = g_dir_make_tmp("inspect-ad-XXXXXX", nullptr);
        ASSERT_NE(directory, nullptr);
        dataHome = directory;
        g_free(directory);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dataHome, ignored);
    }

    Outcome inspect(std::vector<std::string> arguments) {
        std::vector<std::string> argv = {TOLLYWUMP_BINARY_DIR "/bin/tapvert-inspect", "--ad-server", server.baseURL()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<std::string> environment = {"XDG_DATA_HOME=" + dataHome, "LANGUAGE=de", "LANG=de_DE.UTF-8"};
        // The sanitizer build's settings (leak suppressions for system libraries) go along.
        for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
            if (const char* value = g_getenv(name)) environment.push_back(std::string(name) + "=" + value);
        std::vector<char*> argvPointers, environmentPointers;
        for (auto& word : argv) argvPointers.push_back(word.data());
        argvPointers.push_back(nullptr);
        for (auto& word : environment) environmentPointers.push_back(word.data());
        environmentPointers.push_back(nullptr);
        char* out = nullptr;
        int waitStatus = 0;
        Outcome run;
        GError* error = nullptr;
        if (!g_spawn_sync(nullptr, argvPointers.data(), environmentPointers.data(), G_SPAWN_STDERR_TO_DEV_NULL,
                          nullptr, nullptr, &out, nullptr, &waitStatus, &error)) {
            ADD_FAILURE() << error->message;
            g_error_free(error);
            return run;
        }
        std::istringstream text(out ? out : "");
        g_free(out);
        run.exitStatus = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
        for (std::string line; std::getline(text, line);)
            if (size_t colon = line.find(": "); colon != std::string::npos)
                run.fields.emplace(line.substr(0, colon), line.substr(colon + 2));
        return run;
    }

    testsupport::DevServerProcess server;
    std::string dataHome;
};

} // namespace

TEST_F(InspectAdCommandTest, AdShowsRequestStatesAndTheParsedBanner) {
    const std::string png = dataHome + "/banner.png";
    Outcome run = inspect({"ad", "--test", "--action", "banner:call", "--keywords", "pizza sounds", "--png", png});
    ASSERT_EQ(run.exitStatus, 0);
    EXPECT_THAT(run.value("request-url"),
                HasSubstr("/ad_source.php?ad_type=bar&client_sdk=1&ex=1&f=jsonp&isu="));
    EXPECT_THAT(run.value("request-url"),
                HasSubstr("&k=pizza%20sounds&l=de&m=test&s=a1f0c3e9d27b58a&test_action=banner:call&v="));
    EXPECT_THAT(run.values("request-header")[0], HasSubstr("USER-AGENT: Mozilla/5.0 ("));
    EXPECT_THAT(run.values("state"), ElementsAre("0 (new)", "1 (loading browser icons)", "2 (ready to request)",
                                                 "3 (request sent)", "4 (loading images)", "6 (ready)"));
    EXPECT_EQ(run.value("medium"), "1 (image banner)");
    EXPECT_EQ(run.value("action"), "call");
    EXPECT_EQ(run.value("image-size"), "320x48");
    EXPECT_EQ(run.value("action-icon-size"), "20x20");

    // The picture is the server's banner with the action icon at the right.
    platform::Image picture = platform::Image::fromFile(png);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), (platform::Size{320, 48}));
    EXPECT_NE(picture.pixelColor(306, 24), picture.pixelColor(10, 24));

    auto requests = server.requestLog();
    auto ad = std::find_if(requests.begin(), requests.end(), [](auto& r) { return r.path == "/ad_source.php"; });
    ASSERT_NE(ad, requests.end());
    EXPECT_EQ(ad->query.at("test_action"), "banner:call");
}

TEST_F(InspectAdCommandTest, AdNamesItsFailure) {
    Outcome run = inspect({"ad", "--test", "--action", "text:no_text"});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.values("state").back(), "7 (failed)");
    EXPECT_EQ(run.value("failure"), "the ad failed to load");
    EXPECT_EQ(inspect({"ad", "--action", "call"}).exitStatus, 2) << "an action needs a test ad";
}

TEST_F(InspectAdCommandTest, ClickShowsBodyAnswerAndDestination) {
    Outcome run = inspect({"click", "--test", "--action", "call"});
    ASSERT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.value("action"), "call");
    EXPECT_THAT(run.value("click-body"), ::testing::MatchesRegex(R"(\{"interactions":\["0,160,24,.*","1,160,24,.*"\]\})"));
    EXPECT_THAT(run.value("click-answer"), HasSubstr("5550100"));
    EXPECT_EQ(run.value("destination"), "tel://5550100");

    auto requests = server.requestLog();
    auto click = std::find_if(requests.begin(), requests.end(), [](auto& r) { return r.path == "/click"; });
    ASSERT_NE(click, requests.end());
    EXPECT_EQ(click->body, run.value("click-body"));
}

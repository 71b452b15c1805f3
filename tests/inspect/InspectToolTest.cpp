// tapvert-inspect run as a program against the local ad server: its "name: value" lines.

#include "tests/support/DevServerProcess.h"
#include "tests/support/ProgramRun.h"

#include <gtest/gtest.h>

#include <glib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using Outcome = testsupport::ProgramOutput;

// One local server process serves the whole suite, while each test gets a fresh data-home
// directory, so caches the tool writes never carry over between tests.
class InspectToolTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = new testsupport::DevServerProcess(); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }

    void SetUp() override {
        // Every test stops here with the server's start error if it did not come up.
        ASSERT_TRUE(server_->isRunning()) << server_->startError();
        // g_dir_make_tmp fills in the XXXXXX and returns an allocated path, freed after it is
        // copied.
        char* directory = g_dir_make_tmp("inspect-XXXXXX", nullptr);
        ASSERT_NE(directory, nullptr);
        dataHome_ = directory;
        g_free(directory);
        // Clearing the log here makes requestLog hold only this test's requests, which the request
        // counts rely on.
        server_->clearRequestLog();
    }

    void TearDown() override {
        std::error_code ignored;
        // Errors are ignored so that removing the directory never fails a test.
        std::filesystem::remove_all(dataHome_, ignored);
    }

    // By default French is asked for first, then German, with a French locale; tests needing
    // another language pass their own list.
    Outcome inspect(std::vector<std::string> arguments, std::vector<std::string> environment = {"LANGUAGE=fr:de",
                                                                                           "LANG=fr_FR.UTF-8"}) {
        std::vector<std::string> argv = {std::string(TOLLYWUMP_BINARY_DIR) + "/bin/tapvert-inspect"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        // Always appended, so the tool's caches land in the per-test directory whatever
        // environment is passed.
        environment.push_back("XDG_DATA_HOME=" + dataHome_);
        return testsupport::runProgram(argv, std::move(environment));
    }

    static std::string base() { return server_->baseURL(); }

    static testsupport::DevServerProcess* server_;
    std::string dataHome_;
};

testsupport::DevServerProcess* InspectToolTest::server_ = nullptr;

TEST_F(InspectToolTest, DownloadPrintsOutcomeAndTrimmedTarget) {
    // The exact file the server serves, read in binary so its byte count matches the tool's
    // report.
    std::ifstream served(std::string(TOLLYWUMP_SOURCE_DIR) + "/tools/devserver/content/static/iphone/i18n/20090605/fr.strings",
                         std::ios::binary);
    std::string contents((std::istreambuf_iterator<char>(served)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(contents.empty());

    std::string url = base() + "/static/iphone/i18n/20090605/fr.strings";
    // The URL is padded with a space and a newline; the expected target line shows they are
    // trimmed.
    Outcome ok = inspect({"download", " " + url + "\n"});
    EXPECT_EQ(ok.exitStatus, 0);
    EXPECT_EQ(ok.lines, (std::vector<std::string>{"outcome: success " + std::to_string(contents.size()) + " bytes",
                                                  "target: " + url}));

    Outcome missing = inspect({"download", base() + "/static/iphone/i18n/20090605/xx.strings"});
    EXPECT_EQ(missing.exitStatus, 1);
    EXPECT_EQ(missing.value("outcome"), "failure -3");
}

TEST_F(InspectToolTest, DownloadPostsAFile) {
    std::string body = "{\"interactions\":[]}";
    std::string path = dataHome_ + "/body.json";
    // The temporary stream is flushed and closed at the end of this statement, before the tool
    // runs.
    std::ofstream(path) << body;
    Outcome run = inspect({"download", base() + "/click?ad=1&kind=text&action=url", "--post", path});
    // rfind(prefix, 0) == 0 tests that the outcome starts with "success ".
    EXPECT_EQ(run.value("outcome").rfind("success ", 0), 0u) << run.value("outcome");
    auto log = server_->requestLog();
    // Exactly one request, because SetUp cleared the log.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].method, "POST");
    EXPECT_EQ(log[0].body, body);
}

TEST_F(InspectToolTest, LocalizeFetchesThroughTheAdServerAndTranslates) {
    // Text with no translation comes back unchanged.
    Outcome french = inspect({"--ad-server", base(), "localize", "Cancel", "No such text"});
    EXPECT_EQ(french.exitStatus, 0);
    std::string cache = dataHome_ + "/tollywump/tapvert/localization_cache/20090605/";
    EXPECT_EQ(french.lines, (std::vector<std::string>{"language: fr", "locale: fr_FR", "cache: " + cache + "fr.strings full",
                                                      "text Cancel: Annuler", "text No such text: No such text"}));

    // With LANG=C no locale is reported, and the Italian cache file is reported empty, so Cancel
    // stays untranslated.
    Outcome italian = inspect({"--ad-server", base(), "localize", "Cancel"}, {"LANGUAGE=it", "LANG=C"});
    EXPECT_EQ(italian.lines, (std::vector<std::string>{"language: it", "locale: ", "cache: " + cache + "it.strings empty",
                                                       "text Cancel: Cancel"}));
}

TEST_F(InspectToolTest, StoreURLShowsTheCleanersView) {
    std::string link = server_->storeBaseURL() + "/store/app/tollywump-pro/id284417350?mt=8";
    Outcome chain = inspect({"--store-host", "localhost", "store-url", base() + "/redirect?n=1&to=" + link});
    // The cleaned and resolved lines show the local address replaced by the fixed store host.
    EXPECT_EQ(chain.lines,
              (std::vector<std::string>{"store link: no", "may redirect: yes",
                                        "cleaned: http://apps.tollystore.example/redirect?n=1&to=" + link,
                                        "resolved: http://apps.tollystore.example/store/app/tollywump-pro/id284417350?mt=8"}));

    Outcome direct = inspect({"--store-host", "localhost", "store-url", link});
    EXPECT_EQ(direct.value("store link"), "yes");
    EXPECT_EQ(direct.value("may redirect"), "no");
    EXPECT_EQ(direct.value("resolved"), "http://apps.tollystore.example/store/app/tollywump-pro/id284417350?mt=8");
    EXPECT_EQ(server_->requestLog().size(), 3u); // only the chain touched the network
}

TEST_F(InspectToolTest, UserAgentAndUsageErrors) {
    Outcome agent = inspect({"user-agent"});
    EXPECT_EQ(agent.exitStatus, 0);
    // Only the tail is checked; "; fr_fr)" reflects the default French locale in lower case.
    EXPECT_NE(agent.value("user-agent").find("; fr_fr) AppleWebKit/525.18.1 (KHTML, like Gecko) (Tapvert-iSDK-20090605)"),
              std::string::npos)
        << agent.value("user-agent");

    // Each is a usage error, all exiting 2: no command, an unknown command, a non-http ad server,
    // a command missing its argument, and a store URL that is not a URL.
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {}, {"no-such-command"}, {"--ad-server", "ftp://x/", "user-agent"}, {"download"}, {"store-url", "not a url"}}) {
        EXPECT_EQ(inspect(arguments).exitStatus, 2) << (arguments.empty() ? "" : arguments[0]);
    }
}

} // namespace

/*
 * Tests the dev server's request log. The fixture starts the server writing to a fresh temporary
 * file, and the tests compare that file with the JSON the server returns at /__log. They check how
 * a request is recorded (method, path, raw and decoded query, headers, body and time), that a body
 * which is not UTF-8 is stored as base64, and that /__reset clears both copies while the control
 * paths themselves are never logged.
 */
#include "DevServerFixture.h"

#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace devserver::test {
namespace {

class RequestLogTest : public DevServerFixture {
protected:
    void SetUp() override
    {
        // mkstemp overwrites the XXXXXX in place with a unique name and creates the file. The
        // descriptor is closed at once because only the path is passed on, to the server.
        char pattern[] = "/tmp/devserver-log-XXXXXX";
        int fd = ::mkstemp(pattern);
        // A failed ASSERT returns from SetUp, so the server is not started for that test.
        ASSERT_GE(fd, 0);
        ::close(fd);
        logPath_ = pattern;
        DevServerOptions options;
        options.logPath = logPath_;
        startServer(options);
    }
    void TearDown() override
    {
        // The server is destroyed before its log file is removed, so it is no longer writing to
        // the file when it is deleted.
        server_.reset();
        std::remove(logPath_.c_str());
    }
    std::vector<nlohmann::json> fileLines() const
    {
        std::vector<nlohmann::json> lines;
        std::ifstream in(logPath_);
        for (std::string line; std::getline(in, line);)
            lines.push_back(nlohmann::json::parse(line, nullptr, false));
        return lines;
    }
    nlohmann::json logOverHTTP() { return get("/__log").json(); }

    std::string logPath_;
};

TEST_F(RequestLogTest, PostIsLoggedWithMethodPathQueryHeadersAndBody)
{
    HttpOptions options;
    options.method = "POST";
    options.body = R"({"interactions":["0,160,24,1.500000"]})";
    options.headers = {{"USER-AGENT", "tollywump/1.0 (Linux; fr_FR)"}, {"X-TAPVERT-ISU", "0123abcd"}};
    // The query holds a percent-encoded bracket pair and a plus sign, to show that the decoding at
    // 219 differs from the raw text kept at 218.
    HttpResult result = client_.fetch(url("/click?ad=7&d%5Bpc%5D=94000&k=a+b"), options);
    ASSERT_EQ(result.status, 200u);

    std::vector<nlohmann::json> lines = fileLines();
    nlohmann::json served = logOverHTTP();
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(served.size(), 1u);
    EXPECT_EQ(lines[0], served[0]); // the file and /__log tell the same story
    const nlohmann::json& entry = lines[0];
    EXPECT_EQ(entry["method"], "POST");
    EXPECT_EQ(entry["path"], "/click");
    EXPECT_EQ(entry["raw_query"], "ad=7&d%5Bpc%5D=94000&k=a+b");
    // d%5Bpc%5D is decoded to d[pc], but the + in k=a+b stays a literal plus and is not turned
    // into a space.
    EXPECT_EQ(entry["query"], (nlohmann::json{{"ad", "7"}, {"d[pc]", "94000"}, {"k", "a+b"}}));
    EXPECT_EQ(entry["body"], options.body);
    EXPECT_EQ(entry["body_encoding"], "text");
    // The headers were sent in upper case, and the log may keep any case, so names are lower-cased
    // here before the lookups below.
    std::map<std::string, std::string> lowerCaseHeaders;
    for (const auto& [name, value] : entry["headers"].items()) {
        std::string lower = name;
        for (auto& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        lowerCaseHeaders[lower] = value.get<std::string>();
    }
    EXPECT_EQ(lowerCaseHeaders["user-agent"], "tollywump/1.0 (Linux; fr_FR)");
    EXPECT_EQ(lowerCaseHeaders["x-tapvert-isu"], "0123abcd");
    // The client sent no Content-Type explicitly. This one comes from the HttpOptions default,
    // "application/json".
    EXPECT_EQ(lowerCaseHeaders["content-type"], "application/json");
    // A Unix time in seconds: more than 1.2e9 rules out a zero or clock-relative timestamp.
    EXPECT_GT(entry["time"].get<double>(), 1.2e9);
}

TEST_F(RequestLogTest, BodyThatIsNotUTF8IsLoggedAsBase64)
{
    // The length 8 is given explicitly so that the embedded NUL byte is kept. The leading 0xff
    // 0xfe bytes can never appear in valid UTF-8.
    const std::string binary("\xff\xfe\x00pixel", 8);
    ASSERT_EQ(post("/click?ad=1", binary).status, 200u);
    nlohmann::json entry = logOverHTTP().at(0);
    EXPECT_EQ(entry["body_encoding"], "base64");
    gsize size = 0;
    // g_base64_decode returns a newly allocated buffer and its length in size; GCharPtr frees it.
    platform::GCharPtr decoded(reinterpret_cast<char*>(g_base64_decode(entry["body"].get<std::string>().c_str(), &size)));
    EXPECT_EQ(std::string(decoded.get(), size), binary);
}

TEST_F(RequestLogTest, ResetEmptiesTheLogAndControlPathsAreNeverLogged)
{
    get("/ad_source.php?s=pub");
    get("/static/iphone/img/url.png?delay=0.05");
    get("/nowhere");
    // Three entries even though earlier /__log calls were made in other tests. Within this test,
    // the three gets are the only logged requests, because /__log is not recorded.
    nlohmann::json served = logOverHTTP();
    ASSERT_EQ(served.size(), 3u);
    // The logged path has the query stripped: "?delay=0.05" is absent.
    EXPECT_EQ(served[1]["path"], "/static/iphone/img/url.png");
    EXPECT_EQ(served[2]["path"], "/nowhere");

    get("/__reset");
    // After /__reset, neither copy holds an entry, and neither /__reset nor the /__log call itself
    // was added.
    EXPECT_TRUE(logOverHTTP().empty());
    EXPECT_TRUE(fileLines().empty());
    get("/ad_source.php?s=again");
    // Logging resumes after a reset, and the file then holds only the new request.
    ASSERT_EQ(fileLines().size(), 1u);
    EXPECT_EQ(fileLines()[0]["query"]["s"], "again");
}

} // namespace
} // namespace devserver::test

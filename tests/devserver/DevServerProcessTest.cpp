/*
 * Runs the devserver as a separate process through DevServerProcess and checks it from outside.
 * The server picks its own port and records each request in a log that can be read back and
 * cleared. It must stop when the object is destroyed, and a bad argument must be reported instead
 * of leaving the start hanging.
 */
#include "HttpClient.h"

#include "tests/support/DevServerProcess.h"

#include <gtest/gtest.h>

namespace devserver::test {
namespace {

using testsupport::DevServerProcess;

TEST(DevServerProcessTest, StartsOnAFreePortAndReadsBackItsLog)
{
    DevServerProcess server({"--ads", "banner"});
    ASSERT_TRUE(server.isRunning()) << server.startError();
    HttpClient client;
    HttpOptions options;
    options.headers = {{"X-TAPVERT-ISU", "device-1"}};
    HttpResult ad = client.fetch(server.baseURL() + "/ad_source.php?s=pub&d%5Bpc%5D=94000", options);
    ASSERT_EQ(ad.status, 200u);
    EXPECT_TRUE(ad.json().contains("banner"));

    auto log = server.requestLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].method, "GET");
    EXPECT_EQ(log[0].path, "/ad_source.php");
    // The log keys the query by its decoded name, so d%5Bpc%5D is found as d[pc].
    EXPECT_EQ(log[0].query.at("d[pc]"), "94000");
    EXPECT_EQ(log[0].headers.at("x-tapvert-isu"), "device-1"); // names match in any case

    server.clearRequestLog();
    EXPECT_TRUE(server.requestLog().empty());
    options.method = "POST";
    // A body that is not text, with a 0xff byte in it, must come back byte for byte in the log.
    options.body = std::string("\x01\x02\xff", 3);
    client.fetch(server.baseURL() + "/click?ad=1", options);
    log = server.requestLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].body, options.body);
}

TEST(DevServerProcessTest, DestructionStopsTheServer)
{
    unsigned port = 0;
    {
        DevServerProcess server;
        ASSERT_TRUE(server.isRunning()) << server.startError();
        port = server.port();
        EXPECT_EQ(HttpClient().fetch(server.baseURL() + "/static/iphone/img/url.png").status, 200u);
    }
    HttpResult after = HttpClient().fetch("http://127.0.0.1:" + std::to_string(port) + "/static/iphone/img/url.png");
    // Status 0 with an error means the connection failed, so nothing is listening on the old port
    // any more.
    EXPECT_EQ(after.status, 0u);
    EXPECT_FALSE(after.error.empty());
}

TEST(DevServerProcessTest, ABadArgumentIsReportedNotHung)
{
    DevServerProcess server({"--port-typo"});
    EXPECT_FALSE(server.isRunning());
    EXPECT_FALSE(server.startError().empty());
}

} // namespace
} // namespace devserver::test

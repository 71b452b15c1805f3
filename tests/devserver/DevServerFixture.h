/*
 * Gives each test a freshly started in-process devserver and one blocking HTTP client aimed at it.
 * SetUp starts the server with default options; a test that needs other options calls startServer
 * again. The url, get, post and adFor helpers build on baseURL, so tests write only paths.
 */
#pragma once
// Starts a fresh devserver in-process (on a thread of its own) for each test, and gives
// the test a blocking client for it.

#include "HttpClient.h"

#include "tools/devserver/DevServerThread.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace devserver::test {

class DevServerFixture : public ::testing::Test {
protected:
    void SetUp() override { startServer(DevServerOptions()); }

    void startServer(DevServerOptions options)
    {
        // The old server is destroyed before the new one is started, so the two never run at the
        // same time.
        server_.reset();
        std::string error;
        server_ = DevServerThread::start(std::move(options), error);
        ASSERT_TRUE(server_) << error;
    }

    std::string url(const std::string& pathAndQuery) const { return server_->baseURL() + pathAndQuery; }
    HttpResult get(const std::string& pathAndQuery) { return client_.fetch(url(pathAndQuery)); }
    HttpResult post(const std::string& urlOrPath, const std::string& body)
    {
        HttpOptions options;
        options.method = "POST";
        options.body = body;
        // A value that starts with http, such as an ad's jsonp_url, is used as a full URL;
        // anything else is taken as a path on this server.
        return client_.fetch(urlOrPath.rfind("http", 0) == 0 ? urlOrPath : url(urlOrPath), options);
    }
    nlohmann::json adFor(const std::string& selector)
    {
        HttpResult result = get("/ad_source.php?test_action=" + selector);
        // EXPECT rather than ASSERT, so a failed status still hands the parsed body back to the
        // caller.
        EXPECT_EQ(result.status, 200u) << selector;
        return result.json();
    }

    HttpClient client_;
    std::unique_ptr<DevServerThread> server_;
};

} // namespace devserver::test

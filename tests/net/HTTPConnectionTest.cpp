// HTTP connections against the local ad server on loopback.

#include "platform/foundation/RunLoop.h"
#include "platform/net/HTTPConnection.h"
#include "platform/net/URLError.h"
#include "tests/support/DevServerProcess.h"

#include <gtest/gtest.h>


#include <memory>
#include <optional>
#include <string>
#include <vector>

using platform::HTTPConnection;
using platform::HTTPRequest;
using platform::HTTPResponse;
using platform::RunLoop;
using platform::URL;

namespace {

// Everything a connection reported, in order.
struct Recorder {
    // Each redirect is kept as the response that redirected, paired with the absolute string of
    // the next URL.
    std::vector<std::pair<HTTPResponse, std::string>> redirects; // response, next URL
    std::optional<HTTPResponse> response;
    std::string body;
    int chunks = 0;
    int finishes = 0;
    std::vector<platform::Error> failures;
    std::vector<std::string> events;

    // An outcome is either a finish or a failure; waitFor stops as soon as either one is recorded.
    bool done() const { return finishes + failures.size() > 0; }

    // Every callback captures this, so the Recorder must outlive the connection; each test
    // declares it before the connection, so it is destroyed after it.
    HTTPConnection::Client client() {
        HTTPConnection::Client c;
        c.willRedirect = [this](const HTTPResponse& r, const URL& next) {
            redirects.emplace_back(r, next.absoluteString());
            events.push_back("redirect");
        };
        c.didReceiveResponse = [this](const HTTPResponse& r) {
            response = r;
            events.push_back("response");
        };
        // Data is counted in chunks but left out of events, so events lists only redirects, the
        // response, the finish and failures.
        c.didReceiveData = [this](std::string_view bytes) {
            body.append(bytes);
            ++chunks;
        };
        c.didFinishLoading = [this] {
            ++finishes;
            events.push_back("finish");
        };
        c.didFail = [this](const platform::Error& e) {
            failures.push_back(e);
            events.push_back("fail");
        };
        return c;
    }
};

class HTTPConnectionTest : public ::testing::Test {
protected:
    // One server serves the whole suite; SetUp checks that it is still running and clears its
    // request log, so each test sees only its own requests.
    static void SetUpTestSuite() { server_ = new testsupport::DevServerProcess(); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(server_->isRunning()) << server_->startError();
        // Time-outs and loop passes follow the manual clock, while the server answers in real
        // time.
        RunLoop::main().useManualClock();
        server_->clearRequestLog();
    }

    static HTTPRequest requestFor(const std::string& pathAndQuery) {
        return HTTPRequest(*URL::parse(server_->baseURL() + pathAndQuery));
    }

    // Waits (in real time; the manual clock stands still) until the recorder has an outcome.
    static bool waitFor(const Recorder& recorder, double realSeconds = 10) {
        // runUntil returns false when the real-time limit passes first, which the callers' ASSERTs
        // turn into a test failure.
        return RunLoop::main().runUntil([&] { return recorder.done(); }, realSeconds);
    }

    static testsupport::DevServerProcess* server_;
};

testsupport::DevServerProcess* HTTPConnectionTest::server_ = nullptr;

TEST_F(HTTPConnectionTest, GetDeliversResponseThenBodyThenOneFinish) {
    Recorder recorder;
    auto request = requestFor("/static/iphone/i18n/20090605/fr.strings");
    request.headers = {{"X-First", "one"}, {"X-Second", "two"}};
    auto connection = HTTPConnection::start(request, recorder.client());
    ASSERT_TRUE(connection);
    ASSERT_TRUE(waitFor(recorder));

    // A plain GET gives exactly one response and then one finish, with no redirect or failure in
    // between.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"response", "finish"}));
    EXPECT_EQ(recorder.response->statusCode, 200);
    EXPECT_EQ(recorder.response->url.absoluteString(), request.url.absoluteString());
    EXPECT_NE(recorder.body.find("\"Cancel\" = \"Annuler\";"), std::string::npos);
    EXPECT_TRUE(connection->isDone());

    auto log = server_->requestLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].method, "GET");
    EXPECT_EQ(log[0].headers["X-First"], "one");
    EXPECT_EQ(log[0].headers["X-Second"], "two");
    // The two headers arrive as set, and a GET has no Content-Type added to it.
    EXPECT_EQ(log[0].headers.count("Content-Type"), 0u);
}

TEST_F(HTTPConnectionTest, PostSendsBodyWithLengthAndNoContentType) {
    Recorder recorder;
    auto request = requestFor("/click?ad=1&kind=text&action=url");
    request.method = "POST";
    // The explicit length keeps the embedded NUL and the tail: 19 characters of JSON, the NUL and
    // 4 more make 24, which the Content-Length must report.
    request.body = std::string("{\"interactions\":[]}\0tail", 24);
    auto connection = HTTPConnection::start(request, recorder.client());
    ASSERT_TRUE(connection);
    ASSERT_TRUE(waitFor(recorder));
    EXPECT_EQ(recorder.finishes, 1);

    auto log = server_->requestLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].method, "POST");
    EXPECT_EQ(log[0].body, *request.body);
    EXPECT_EQ(log[0].headers["Content-Length"], "24");
    EXPECT_EQ(log[0].headers.count("Content-Type"), 0u);
}

TEST_F(HTTPConnectionTest, RedirectsAreReportedWithTheRedirectingAddressAndFollowed) {
    Recorder recorder;
    std::string target = server_->baseURL() + "/static/iphone/i18n/20090605/de.strings";
    // Each hop lowers n by one: n=3 redirects to n=2, then to n=1, then to the target, so there
    // are three redirects and four requests in the server log.
    auto request = requestFor("/redirect?n=3&to=" + target);
    auto connection = HTTPConnection::start(request, recorder.client());
    ASSERT_TRUE(waitFor(recorder));

    ASSERT_EQ(recorder.redirects.size(), 3u);
    // The first member of each pair is the URL that answered with the redirect, not the one it
    // points to.
    EXPECT_EQ(recorder.redirects[0].first.url.absoluteString(), request.url.absoluteString());
    EXPECT_EQ(recorder.redirects[0].second, server_->baseURL() + "/redirect?n=2&to=" + target);
    EXPECT_EQ(recorder.redirects[1].first.url.absoluteString(), server_->baseURL() + "/redirect?n=2&to=" + target);
    EXPECT_EQ(recorder.redirects[2].first.url.absoluteString(), server_->baseURL() + "/redirect?n=1&to=" + target);
    EXPECT_EQ(recorder.redirects[2].second, target);
    for (const auto& [response, next] : recorder.redirects) EXPECT_EQ(response.statusCode, 302);

    EXPECT_EQ(recorder.response->url.absoluteString(), target);
    EXPECT_EQ(recorder.response->statusCode, 200);
    EXPECT_EQ(recorder.finishes, 1);
    EXPECT_EQ(server_->requestLog().size(), 4u);
}

// A 404 comes through as an ordinary response with a body and a finish, not through didFail.
TEST_F(HTTPConnectionTest, ErrorStatusIsAResponseNotAFailure) {
    Recorder recorder;
    auto connection = HTTPConnection::start(requestFor("/static/iphone/i18n/20090605/en.strings"), recorder.client());
    ASSERT_TRUE(waitFor(recorder));
    EXPECT_EQ(recorder.response->statusCode, 404);
    EXPECT_FALSE(recorder.body.empty());
    EXPECT_EQ(recorder.finishes, 1);
}

// The URL is a function of the server because its base URL is known only at run time; lambdas
// without captures convert to this plain function pointer.
struct FailureCase {
    const char* name;
    std::string (*url)(const testsupport::DevServerProcess&);
    double timeout;
    long expectedCode;
};

TEST_F(HTTPConnectionTest, FailuresCarryTheirURLErrorCode) {
    const FailureCase cases[] = {
        {"refused", [](const testsupport::DevServerProcess&) {
             return "http://127.0.0.1:" + std::to_string(testsupport::closedLoopbackPort()) + "/";
         }, 60, platform::URLError::CannotConnectToHost},
        {"timed out", [](const testsupport::DevServerProcess& s) { return s.baseURL() + "/pixel/tracking?delay=5"; },
         0.2, platform::URLError::TimedOut},
        {"truncated", [](const testsupport::DevServerProcess& s) {
             // The server cuts the body short, which must end in NetworkConnectionLost and not in
             // a finish.
             return s.baseURL() + "/static/iphone/i18n/20090605/fr.strings?truncate=10";
         }, 60, platform::URLError::NetworkConnectionLost},
        {"too many redirects", [](const testsupport::DevServerProcess& s) {
             // Forty hops go beyond what the connection follows, so it fails with
             // HTTPTooManyRedirects.
             return s.baseURL() + "/redirect?n=40&to=" + s.baseURL() + "/pixel/tracking";
         }, 60, platform::URLError::HTTPTooManyRedirects},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder recorder;
        HTTPRequest request(*URL::parse(c.url(*server_)));
        request.timeoutInterval = c.timeout;
        auto connection = HTTPConnection::start(request, recorder.client());
        ASSERT_TRUE(connection);
        // The 0.2 second time-out is on the manual clock, so the clock is advanced by it; the
        // settle limit is lowered during the advance so that the advance does not wait for the
        // answer delayed in real time, and is restored afterwards.
        if (c.expectedCode == platform::URLError::TimedOut) {
            // The time-out runs on the loop's clock; the answer, due in real seconds, is not awaited.
            double limit = RunLoop::main().settleLimit();
            RunLoop::main().setSettleLimit(0.05);
            RunLoop::main().advance(c.timeout);
            RunLoop::main().setSettleLimit(limit);
        }
        ASSERT_TRUE(waitFor(recorder));
        EXPECT_EQ(recorder.finishes, 0);
        ASSERT_EQ(recorder.failures.size(), 1u);
        EXPECT_EQ(recorder.failures[0].domain, platform::URLError::kDomain);
        EXPECT_EQ(recorder.failures[0].code, c.expectedCode);
        // Nothing more arrives after the failure.
        RunLoop::main().runUntil([] { return false; }, 0.1);
        EXPECT_EQ(recorder.events.back(), "fail");
        EXPECT_EQ(recorder.failures.size(), 1u);
    }
}

// Covers all four combinations of cancel or destroy, made inside the redirect callback or inside
// the response callback.
TEST_F(HTTPConnectionTest, NothingIsReportedAfterCancelOrDestructionInsideACallback) {
    for (bool inRedirect : {false, true}) {
        for (bool destroy : {false, true}) {
            SCOPED_TRACE(std::string(destroy ? "destroyed" : "cancelled") + (inRedirect ? " on redirect" : " on response"));
            Recorder recorder;
            std::unique_ptr<HTTPConnection> connection;
            // Destroying resets the owning pointer from inside the connection's own callback,
            // while cancelling keeps the object alive so that isDone can still be checked
            // afterwards.
            auto stop = [&] {
                if (destroy)
                    connection.reset();
                else
                    connection->cancel();
            };
            auto client = recorder.client();
            if (inRedirect) {
                // The recorder's original callback is copied into the lambda before the member is
                // overwritten; it records the event first and then stops the connection.
                client.willRedirect = [&, record = client.willRedirect](const HTTPResponse& r, const URL& next) {
                    record(r, next);
                    stop();
                };
            } else {
                client.didReceiveResponse = [&, record = client.didReceiveResponse](const HTTPResponse& r) {
                    record(r);
                    stop();
                };
            }
            // The large body means that data chunks would still be arriving if the stop were not
            // honoured.
            std::string body = "/pixel/tracking?large=300000";
            connection = HTTPConnection::start(
                requestFor(inRedirect ? "/redirect?n=2&to=" + server_->baseURL() + body : body), std::move(client));
            ASSERT_TRUE(RunLoop::main().runUntil([&] { return !recorder.events.empty(); }));
            // After the first event, the loop runs for a further 0.3 seconds so that anything
            // delivered late would show up in events or chunks.
            RunLoop::main().runUntil([] { return false; }, 0.3);
            EXPECT_EQ(recorder.events, (std::vector<std::string>{inRedirect ? "redirect" : "response"}));
            EXPECT_EQ(recorder.chunks, 0);
            // A destroyed connection has no object left to ask, so isDone is checked only after a
            // cancel.
            if (!destroy) {
                EXPECT_TRUE(connection->isDone());
            }
        }
    }
}

// The server's 0.2 second delay fits within one manual-clock second; the advance must deliver the
// finish and move the clock by exactly 1.0.
TEST_F(HTTPConnectionTest, ManualClockAdvanceLetsTheLoopbackAnswerArrive) {
    Recorder recorder;
    auto connection = HTTPConnection::start(requestFor("/pixel/accounting?ad=1&delay=0.2"), recorder.client());
    double before = RunLoop::main().now();
    RunLoop::main().advance(1.0);
    EXPECT_EQ(recorder.finishes, 1);
    EXPECT_DOUBLE_EQ(RunLoop::main().now(), before + 1.0);
}

TEST_F(HTTPConnectionTest, ReloadPolicyAsksCachesOnTheWayToRevalidate) {
    for (auto policy : {platform::CachePolicy::UseProtocolCachePolicy, platform::CachePolicy::ReloadIgnoringCacheData}) {
        // SetUp clears the log only once per test, so each policy clears it again here.
        server_->clearRequestLog();
        Recorder recorder;
        auto request = requestFor("/pixel/tracking");
        request.cachePolicy = policy;
        auto connection = HTTPConnection::start(request, recorder.client());
        ASSERT_TRUE(waitFor(recorder));
        auto log = server_->requestLog();
        ASSERT_EQ(log.size(), 1u);
        bool reload = policy == platform::CachePolicy::ReloadIgnoringCacheData;
        // Only the reload policy adds a Cache-Control header, and its value must be no-cache.
        EXPECT_EQ(log[0].headers.count("Cache-Control"), reload ? 1u : 0u);
        if (reload) {
            EXPECT_EQ(log[0].headers["Cache-Control"], "no-cache");
        }
    }
}

// An ftp scheme, a method containing a space, a header value carrying CR LF, and a header name
// containing a space are each refused synchronously with a null connection.
TEST_F(HTTPConnectionTest, RequestsThatCannotBeMadeGiveNoConnection) {
    auto base = *URL::parse(server_->baseURL() + "/pixel/tracking");
    HTTPRequest ftp(*URL::parse("ftp://127.0.0.1/file"));
    HTTPRequest badMethod(base);
    badMethod.method = "GET X";
    HTTPRequest injectedHeader(base);
    injectedHeader.headers = {{"X-Value", "a\r\nX-Injected: yes"}};
    HTTPRequest badHeaderName(base);
    badHeaderName.headers = {{"X Value", "a"}};
    for (const HTTPRequest* request : {&ftp, &badMethod, &injectedHeader, &badHeaderName}) {
        Recorder recorder;
        EXPECT_EQ(HTTPConnection::start(*request, recorder.client()), nullptr) << request->url.absoluteString();
    }
    // The loop is run briefly so that anything sent anyway would reach the server before its log
    // is checked as empty.
    RunLoop::main().runUntil([] { return false; }, 0.1);
    EXPECT_TRUE(server_->requestLog().empty());
}

} // namespace

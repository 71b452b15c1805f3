// HTTP connections against servers that never end an answer: one that stays silent, one that
// trickles its body a byte a second, one that sends headers for ever. On the manual clock,
// a second of it at a time, so the time-outs are seen at the exact second they end.

#include "platform/foundation/RunLoop.h"
#include "platform/net/HTTPConnection.h"
#include "platform/net/URLError.h"
#include "tests/support/HostileServer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using platform::HTTPConnection;
using platform::HTTPRequest;
using platform::RunLoop;
using platform::URL;
using testsupport::HostileServer;

namespace {

struct Outcome {
    std::vector<platform::Error> failures;
    int finishes = 0;
    size_t bodyBytes = 0;
    std::optional<double> failedAt; // seconds after the start
};

class HostileServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunLoop::main().useManualClock();
        // A hostile exchange never settles: waiting for it is waiting for nothing.
        settleLimit_ = RunLoop::main().settleLimit();
        RunLoop::main().setSettleLimit(0.02);
    }
    void TearDown() override { RunLoop::main().setSettleLimit(settleLimit_); }

    // Starts a GET of `server`, then moves the clock a second at a time for `seconds`.
    std::unique_ptr<HTTPConnection> run(const HostileServer& server, double totalTimeout, double seconds,
                                        Outcome& outcome) {
        HTTPRequest request(*URL::parse(server.baseURL() + "/ad_source.php"));
        request.totalTimeoutInterval = totalTimeout;
        const double start = RunLoop::main().now();
        HTTPConnection::Client client;
        client.didReceiveData = [&outcome](std::string_view bytes) { outcome.bodyBytes += bytes.size(); };
        client.didFinishLoading = [&outcome] { ++outcome.finishes; };
        client.didFail = [&outcome, start](const platform::Error& error) {
            outcome.failures.push_back(error);
            outcome.failedAt = RunLoop::main().now() - start;
        };
        auto connection = HTTPConnection::start(request, std::move(client));
        for (int second = 0; second < seconds; ++second) RunLoop::main().advance(1);
        return connection;
    }

private:
    double settleLimit_ = 0;
};

} // namespace

TEST_F(HostileServerTest, EachEndsInOneFailureWithinTheTimeout) {
    struct Case {
        HostileServer::Kind kind;
        long code;
        double failsAt; // seconds after the start, at the latest
    };
    const Case cases[] = {
        {HostileServer::Kind::Silent, platform::URLError::TimedOut, 60},
        // Bytes keep coming, so only the deadline ends it.
        {HostileServer::Kind::Trickle, platform::URLError::TimedOut, 60},
        // libsoup refuses a head past its limit at once, so memory stays bounded.
        {HostileServer::Kind::EndlessHeaders, platform::URLError::NetworkConnectionLost, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(HostileServer::name(c.kind));
        HostileServer server(c.kind);
        ASSERT_TRUE(server.isRunning());
        Outcome outcome;
        auto connection = run(server, HTTPRequest::kDefaultTimeoutInterval, 90, outcome);

        EXPECT_EQ(outcome.finishes, 0);
        ASSERT_EQ(outcome.failures.size(), 1u);
        EXPECT_EQ(outcome.failures[0].domain, platform::URLError::kDomain);
        EXPECT_EQ(outcome.failures[0].code, c.code);
        ASSERT_TRUE(outcome.failedAt);
        EXPECT_DOUBLE_EQ(*outcome.failedAt, c.failsAt);
        EXPECT_EQ(server.connectionsAccepted(), 1);
        EXPECT_EQ(server.connectionsClosedByClient(), 1) << "the client hung up";
        if (c.kind == HostileServer::Kind::Trickle) {
            EXPECT_GE(outcome.bodyBytes, 55u) << "bytes kept coming until the end";
        }
        if (c.kind == HostileServer::Kind::EndlessHeaders) {
            EXPECT_LT(server.bytesSent(), 1024u * 1024) << "the client stopped reading early";
        }
    }
}

TEST_F(HostileServerTest, TrickleWithoutADeadlineIsProgressAndKeepsGoing) {
    HostileServer server(HostileServer::Kind::Trickle);
    Outcome outcome;
    auto connection = run(server, 0, 90, outcome);
    EXPECT_TRUE(outcome.failures.empty());
    EXPECT_EQ(outcome.finishes, 0);
    EXPECT_GE(outcome.bodyBytes, 80u);
    connection.reset();
    RunLoop::main().advance(1);
    EXPECT_EQ(server.connectionsClosedByClient(), 1);
}

/*
 * Checks the devserver's fault injection. Query parameters such as delay, status, malformed,
 * empty, truncate, large, drip and redirect_loop alter a single answer. /__arm arms faults for
 * later requests to one path, and /__reset clears those but leaves faults given at start. Most
 * cases use the fixture's blocking client; the concurrency case drives its own GLib main context
 * and libsoup session, and truncation uses a raw socket exchange so the short body is visible.
 * Unreadable fault values must be refused with 400 or make the start fail.
 */
#include "DevServerFixture.h"

#include <chrono>
#include <cstdlib>

namespace devserver::test {
namespace {

using FaultInjectionTest = DevServerFixture;

// Splits a raw HTTP response into its declared Content-Length and the body bytes sent.
void splitRaw(const std::string& response, long& declaredLength, size_t& bodyBytes)
{
    size_t headerEnd = response.find("\r\n\r\n");
    ASSERT_NE(headerEnd, std::string::npos) << response;
    size_t at = response.find("Content-Length: ");
    ASSERT_LT(at, headerEnd);
    // 16 is the length of "Content-Length: ", so strtol reads the digits that follow the header
    // name.
    declaredLength = std::strtol(response.c_str() + at + 16, nullptr, 10);
    // The 4 skips the blank-line separator of CR LF CR LF; every byte after it counts as body.
    bodyBytes = response.size() - headerEnd - 4;
}

TEST_F(FaultInjectionTest, DelayedAnswerDoesNotHoldUpOthers)
{
    // Asynchronous requests on a loop of our own: the slow one is sent first.
    GMainContext* context = g_main_context_new();
    // With the new context pushed as thread default, the session's async callbacks are dispatched
    // on it, so iterating this context alone drives both requests.
    g_main_context_push_thread_default(context);
    {
        auto session = platform::adoptGObject(soup_session_new());
        struct Request {
            std::string name;
            platform::GObjectPtr<SoupMessage> message;
            std::vector<std::string>* finished;
        };
        std::vector<std::string> finished;
        auto start = std::chrono::steady_clock::now();
        std::vector<std::unique_ptr<Request>> requests;
        for (const std::string name : {"slow", "quick"}) {
            std::string path = name == "slow" ? "/static/iphone/canvas.html?delay=0.6" : "/static/iphone/canvas.html";
            // Each Request is owned by requests, so the pointer passed as callback data stays
            // valid until both callbacks have run.
            auto request = std::make_unique<Request>(Request{name, platform::adoptGObject(soup_message_new("GET", url(path).c_str())), &finished});
            soup_session_send_and_read_async(session.get(), request->message.get(), G_PRIORITY_DEFAULT, nullptr,
                [](GObject* source, GAsyncResult* result, gpointer data) {
                    auto* request = static_cast<Request*>(data);
                    platform::GBytesPtr body(soup_session_send_and_read_finish(SOUP_SESSION(source), result, nullptr));
                    request->finished->push_back(request->name + " " + std::to_string(soup_message_get_status(request->message.get())));
                },
                request.get());
            requests.push_back(std::move(request));
        }
        while (finished.size() < 2)
            g_main_context_iteration(context, TRUE);
        double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The quick request must finish first even though the slow one was sent first, and the
        // elapsed time shows the delay really applied.
        EXPECT_EQ(finished, (std::vector<std::string>{"quick 200", "slow 200"}));
        EXPECT_GE(elapsed, 0.6);
    }
    // Popped only after the inner scope has dropped the session and messages, then unreferenced.
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
}

TEST_F(FaultInjectionTest, StatusEmptyAndMalformedChangeTheAnswer)
{
    struct Case {
        std::string pathAndQuery;
        unsigned status;
        bool bodyIsJSON;
        bool bodyEmpty;
    };
    // Faults combine: the click row sets status 404 and a malformed body together.
    const Case cases[] = {
        {"/ad_source.php", 200, true, false},
        {"/ad_source.php?status=503", 503, true, false},
        {"/ad_source.php?malformed=1", 200, false, false},
        {"/ad_source.php?empty=1", 200, false, true},
        {"/click?ad=1&action=url&status=404&malformed=1", 404, false, false},
        {"/static/iphone/img/url.png?status=500", 500, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pathAndQuery);
        HttpResult result = get(c.pathAndQuery);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(!result.json().is_discarded(), c.bodyIsJSON);
        EXPECT_EQ(result.body.empty(), c.bodyEmpty);
    }
}

TEST_F(FaultInjectionTest, ForeignServesAPageWithoutTheCanvasBridge)
{
    HttpResult own = get("/static/iphone/canvas.html");
    HttpResult foreign = get("/static/iphone/canvas.html?foreign=1");
    EXPECT_EQ(foreign.status, 200u);
    EXPECT_NE(own.body.find("var tapvert"), std::string::npos);
    EXPECT_NE(foreign.body.find("<html>"), std::string::npos);
    EXPECT_EQ(foreign.body.find("tapvert ="), std::string::npos);
    EXPECT_EQ(foreign.body.find("function cb"), std::string::npos);
}

TEST_F(FaultInjectionTest, TruncatedBodyStopsShortOfItsLengthAndCloses)
{
    for (const std::string query : {"truncate=100", "truncate=100&delay=0.1", "truncate=0"}) {
        SCOPED_TRACE(query);
        std::string response = rawExchange(server_->port(),
            "GET /static/iphone/canvas.html?" + query + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"); // keep-alive asked, yet it closes
        long declared = 0;
        size_t sent = 0;
        splitRaw(response, declared, sent);
        // find at 0 is true only for the "truncate=0" query, which must send no body bytes at all.
        EXPECT_EQ(sent, query.find("truncate=0") == 0 ? 0u : 100u);
        // A declared length above the bytes sent is what a client sees as a truncated body.
        EXPECT_GT(declared, static_cast<long>(sent));
    }
}

TEST_F(FaultInjectionTest, LargeBodyArrivesWhole)
{
    for (const std::string query : {"large=3000000", "large=3000000&delay=0.1", "large=0"}) {
        SCOPED_TRACE(query);
        HttpResult result = get("/ad_source.php?" + query);
        EXPECT_TRUE(result.error.empty()) << result.error;
        // large=0 must give an empty body whose Content-Length still reads 0.
        size_t expected = query == "large=0" ? 0 : 3000000;
        EXPECT_EQ(result.body.size(), expected);
        EXPECT_EQ(result.header("content-length"), std::to_string(expected));
    }
}

TEST_F(FaultInjectionTest, DripSendsTheWholeBodyAByteAtATime)
{
    std::string whole = get("/pixel/tracking").body;
    // More than 20 bytes makes the drip last long enough to measure.
    ASSERT_GT(whole.size(), 20u);
    auto start = std::chrono::steady_clock::now();
    HttpResult result = get("/pixel/tracking?drip=0.02");
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(result.error.empty()) << result.error;
    EXPECT_EQ(result.body, whole);
    EXPECT_EQ(result.header("content-length"), std::to_string(whole.size()));
    // n bytes with 0.02 s between them take at least 0.02 * (n - 1) seconds; e.g. a 21-byte body
    // needs at least 0.4 s.
    EXPECT_GE(elapsed, 0.02 * (whole.size() - 1));
}

TEST_F(FaultInjectionTest, RedirectLoopNeverLeadsAnywhere)
{
    for (const std::string path : {"/ad_source.php?redirect_loop=1", "/loop"}) {
        SCOPED_TRACE(path);
        HttpResult result = get(path);
        EXPECT_EQ(result.status, 302u);
        // Both the fault and /loop itself answer 302 pointing back at /loop, so following them
        // never ends.
        EXPECT_EQ(result.header("location"), url("/loop"));
    }
}

TEST_F(FaultInjectionTest, ArmedFaultsHitTheNextRequestsToTheirPathOnly)
{
    DevServerOptions options;
    options.faults = {"/click?status=502"};
    startServer(options);
    // times=2 makes the next two requests to that path fail; the image request to another path is
    // untouched.
    ASSERT_EQ(get("/__arm?path=/ad_source.php&times=2&status=503").status, 200u);
    EXPECT_EQ(get("/static/iphone/img/url.png").status, 200u);
    EXPECT_EQ(get("/ad_source.php").status, 503u);
    EXPECT_EQ(get("/ad_source.php").status, 503u);
    EXPECT_EQ(get("/ad_source.php").status, 200u);

    // times=-1 keeps the fault for every later request until a reset, as both malformed answers
    // and the reset below show.
    ASSERT_EQ(get("/__arm?path=/ad_source.php&times=-1&malformed=1").status, 200u);
    EXPECT_TRUE(get("/ad_source.php").json().is_discarded());
    EXPECT_TRUE(get("/ad_source.php").json().is_discarded());
    // A reset disarms what was armed over HTTP, not what the command line asked for.
    get("/__reset");
    EXPECT_EQ(get("/ad_source.php").status, 200u);
    EXPECT_EQ(get("/click?ad=1").status, 502u);
}

TEST_F(FaultInjectionTest, UnreadableFaultValuesAreRefused)
{
    // Each value must be refused with 400 rather than ignored or clamped.
    for (const std::string query : {"delay=abc", "delay=-1", "delay=601", "status=42", "status=600", "truncate=-1",
             "large=2000000000", "large=1e6", "drip=0", "drip=abc"}) {
        SCOPED_TRACE(query);
        EXPECT_EQ(get("/ad_source.php?" + query).status, 400u);
    }
    EXPECT_EQ(get("/__arm?path=/ad_source.php").status, 400u); // no fault named
    EXPECT_EQ(get("/__arm?status=500").status, 400u);           // no path
    DevServerOptions options;
    options.faults = {"/click"};
    std::string error;
    // A start-time fault with a path but no fault named must make the start fail, as /__arm
    // without a fault does.
    EXPECT_FALSE(DevServerThread::start(options, error));
}

TEST_F(FaultInjectionTest, RedirectChainsTakeTheirLengthAndEndWhereTheySay)
{
    auto walk = [this](std::string address, std::vector<std::string>& redirecting) {
        // Follows 302s by hand for at most 20 hops and records each address that redirected;
        // returns the first status that is not 302, or 0 when the limit is reached.
        for (int hop = 0; hop < 20; ++hop) {
            HttpResult result = client_.fetch(address);
            if (result.status != 302)
                return result.status;
            redirecting.push_back(address);
            address = result.header("location");
        }
        return 0u;
    };
    const std::string target = server_->baseURL() + "/static/pages/landing.html?from=chain&x=1";
    for (int hops : {1, 3, 7}) {
        SCOPED_TRACE(hops);
        std::vector<std::string> redirecting;
        EXPECT_EQ(walk(url("/redirect?n=" + std::to_string(hops) + "&to=" + target), redirecting), 200u);
        EXPECT_EQ(redirecting.size(), static_cast<size_t>(hops));
        // Fetching the last redirecting address again shows where its Location points, which must
        // be the target exactly.
        std::string last = client_.fetch(redirecting.back()).header("location");
        EXPECT_EQ(last, target); // the target's own "&x=1" survives the chain
    }

    // A three-address store chain: the link redirects, the store link redirects once
    // more, the store page answers; the last address that redirected is the store link.
    std::vector<std::string> redirecting;
    std::string storeLink = server_->storeBaseURL() + "/store/app/tollywump-pro/id284417350?mt=8";
    // /redirect?n=1 adds one hop and the store link one more, so two addresses must have
    // redirected.
    EXPECT_EQ(walk(url("/redirect?n=1&to=" + storeLink), redirecting), 200u);
    ASSERT_EQ(redirecting.size(), 2u);
    EXPECT_EQ(redirecting.back(), storeLink);
}

} // namespace
} // namespace devserver::test

#pragma once
// One HTTP exchange on libsoup, started at once and reported through callbacks on the main
// run loop: redirects (the redirecting response and where it leads; the redirect is always
// followed), the final response head, the body in chunks, then exactly one of finish or
// failure. Nothing is called after cancel() or after the connection is destroyed.
//
// The caller owns the connection; destroying it cancels the exchange. A callback may cancel
// or destroy its own connection. While the exchange is in flight it holds a RunLoop::Activity,
// so a manual-clock advance() lets loopback answers arrive before time moves on.
//
// Main thread only. All connections share one libsoup session (kept-alive connections are
// reused).

#include "platform/foundation/Error.h"
#include "platform/net/HTTPRequest.h"
#include "platform/net/HTTPResponse.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class HTTPConnection {
public:
    struct Client {
        // About to follow a redirect: `redirectResponse` is the response that redirected
        // (its URL is the address that redirected), `newURL` the address requested next.
        std::function<void(const HTTPResponse& redirectResponse, const URL& newURL)> willRedirect;
        std::function<void(const HTTPResponse&)> didReceiveResponse;
        std::function<void(std::string_view bytes)> didReceiveData;
        std::function<void()> didFinishLoading;
        // Domain URLError::kDomain; the library's message under the localized description.
        std::function<void(const Error&)> didFail;
    };

    // Starts the exchange. Null when the request cannot be made at all (a URL that is not
    // http or https, a method that is not a token); no callback follows then.
    static std::unique_ptr<HTTPConnection> start(const HTTPRequest& request, Client client);

    // Sends every exchange from now on through the HTTP proxy at `proxyURL`
    // ("http://127.0.0.1:PORT"), or directly again with nothing. For fuzzers and tests that
    // follow addresses a server made up and must never reach a real host.
    static void setProxyForTesting(const std::optional<std::string>& proxyURL);

    ~HTTPConnection();
    HTTPConnection(const HTTPConnection&) = delete;
    HTTPConnection& operator=(const HTTPConnection&) = delete;

    void cancel();
    // True once the exchange finished, failed or was cancelled.
    bool isDone() const;

    struct State; // shared with the exchange's pending I/O

private:
    explicit HTTPConnection(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
};

} // namespace platform

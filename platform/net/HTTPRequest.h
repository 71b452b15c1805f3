#pragma once
// What one HTTP exchange asks for: URL, method, headers, optional body, time-out and cache
// policy. A plain value; any thread may build one.

#include "platform/foundation/URL.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

enum class CachePolicy {
    // HTTP's own rules. We keep no local HTTP cache, so every request reaches the network.
    UseProtocolCachePolicy,
    // Also asks caches on the way ("Cache-Control: no-cache", "Pragma: no-cache") to
    // revalidate instead of answering from what they hold.
    ReloadIgnoringCacheData,
};

struct HTTPRequest {
    static constexpr double kDefaultTimeoutInterval = 60.0;

    URL url;
    std::string method = "GET";
    // Sent in this order, as given; a repeated name is sent repeatedly.
    std::vector<std::pair<std::string, std::string>> headers;
    // Sent as is, with a Content-Length and no Content-Type unless the headers name one.
    std::optional<std::string> body;
    // Seconds the exchange may stay without progress (no connection, no response, no bytes)
    // before it fails with URLError::TimedOut; 0 or less waits for ever. Counted on the main
    // run loop's clock, so a manual clock moves it as it moves every timer.
    double timeoutInterval = kDefaultTimeoutInterval;
    // Seconds the whole exchange may take, however steadily bytes arrive, before it fails with
    // URLError::TimedOut; 0 or less sets no such limit. For small answers that must come in
    // time: a server that trickles a byte now and then never trips the time-out above.
    double totalTimeoutInterval = 0;
    CachePolicy cachePolicy = CachePolicy::UseProtocolCachePolicy;

    explicit HTTPRequest(URL target) : url(std::move(target)) {}
};

} // namespace platform

#pragma once
// A GET to one of the local ad server's control paths (/__arm, /__reset), made on the main
// run loop and waited for: true when it answered 200 within `realSeconds`. Header-only: every
// test that talks to the server already links the network module.

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/net/HTTPConnection.h"

#include <string>

namespace testsupport {

inline bool requestServerControl(const std::string& url, double realSeconds = 10.0) {
    auto parsed = platform::URL::parse(url);
    if (!parsed) return false;
    int status = 0;
    bool done = false;
    platform::HTTPConnection::Client client;
    client.didReceiveResponse = [&](const platform::HTTPResponse& response) { status = response.statusCode; };
    client.didFinishLoading = [&] { done = true; };
    client.didFail = [&](const platform::Error&) { done = true; };
    auto connection = platform::HTTPConnection::start(platform::HTTPRequest(*parsed), std::move(client));
    return connection && platform::RunLoop::main().runUntil([&] { return done; }, realSeconds) && status == 200;
}

} // namespace testsupport

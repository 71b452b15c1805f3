#pragma once
// A loopback HTTP server that misbehaves on purpose, for tests of how a client ends an
// exchange that would otherwise never end. It serves on the main run loop's context, so it
// answers while the test advances or runs the loop; the trickle follows the run loop's clock
// (a byte per second of manual time in tests), so a test sees exactly how far it got.
//
//   Silent:          accepts, reads the request, never answers.
//   Trickle:         sends a response head at once, then a body a byte a second, for ever.
//   EndlessHeaders:  sends a status line, then header lines for ever, as fast as they are read.
//
// Owned by the test; destroying it closes every connection. Main thread only.

#include <cstddef>
#include <memory>
#include <string>

namespace testsupport {

class HostileServer {
public:
    enum class Kind { Silent, Trickle, EndlessHeaders };

    explicit HostileServer(Kind kind);
    ~HostileServer();
    HostileServer(const HostileServer&) = delete;
    HostileServer& operator=(const HostileServer&) = delete;

    static const char* name(Kind kind);

    bool isRunning() const;
    // "http://127.0.0.1:PORT".
    std::string baseURL() const;
    int connectionsAccepted() const;
    // Connections the client has closed (the server saw the end of its stream).
    int connectionsClosedByClient() const;
    // Bytes written to all clients so far.
    size_t bytesSent() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace testsupport

/*
 * Runs a GIO socket service on a loopback port chosen by the system and answers each connection
 * according to the server's Kind. HostileServer owns a State through the only strong reference;
 * State owns the service and a Peer per accepted connection. Every asynchronous read or write
 * carries a heap Pending with a weak State and a strong Peer, so a completed callback does nothing
 * once the State is gone. Reads run on every connection for its whole life, which is how a
 * client's close is counted; writes add to the byte count until a failure marks the peer closed.
 */
#include "tests/support/HostileServer.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"

#include <gio/gio.h>

#include <vector>

namespace testsupport {

namespace {

// Announces a 100,000,000-byte body, so a client keeps waiting for bytes the trickle sends one per
// second.
constexpr const char* kTrickleHead =
    "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100000000\r\n\r\n";

// A block of header lines, written again and again.
std::string headerBlock() {
    std::string block;
    // Appends lines until the block reaches 64 KiB; lines of about 115 to 117 bytes make roughly
    // 560 of them.
    for (int i = 0; block.size() < 64 * 1024; ++i)
        block += "X-Endless-" + std::to_string(i) + ": " + std::string(100, 'h') + "\r\n";
    return block;
}

} // namespace

// One client connection and what the server does with it.
struct Peer {
    GSocketConnection* connection = nullptr;
    // One cancellable per peer, cancelled in shutDown() so its pending read and header write
    // complete with an error.
    GCancellable* cancellable = g_cancellable_new();
    char readBuffer[4096];
    std::shared_ptr<platform::Timer> trickle;
    // Set only by markClosed(); once true, no more bytes are written to this peer.
    bool closed = false;

    // Closes the connection before dropping the reference this peer took in onIncoming.
    ~Peer() {
        shutDown();
        if (connection) g_object_unref(connection);
        g_object_unref(cancellable);
    }
    // Ends pending I/O (its callbacks, which hold the peer, then let it go) and the connection.
    void shutDown() {
        // The trickle timer is stopped first so it cannot write to a connection being closed.
        if (trickle) trickle->invalidate();
        g_cancellable_cancel(cancellable);
        // Closed without a cancellable or error; a failure here is not reported.
        if (connection) g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
    }
    GOutputStream* output() const { return g_io_stream_get_output_stream(G_IO_STREAM(connection)); }
};

struct HostileServer::State : std::enable_shared_from_this<HostileServer::State> {
    Kind kind;
    GSocketService* service = g_socket_service_new();
    unsigned port = 0;
    // Connections ever accepted; peers are never removed, so this equals peers.size().
    int accepted = 0;
    // Raised once per peer, by markClosed(), whether a read saw the end of the stream or a write
    // failed.
    int closedByClient = 0;
    // Bytes the streams accepted, from both blocking writes and asynchronous header writes.
    size_t sent = 0;
    // Keeps every Peer alive until the State ends, closed ones included.
    std::vector<std::shared_ptr<Peer>> peers;
    // Built once per server and written again and again by writeHeadersAsync().
    std::string endlessHeaders = headerBlock();

    explicit State(Kind k) : kind(k) {}
    // Shuts down every peer before stopping and closing the service, so no open connection
    // outlives the listener.
    ~State() {
        for (const auto& peer : peers) peer->shutDown();
        peers.clear();
        g_socket_service_stop(service);
        g_socket_listener_close(G_SOCKET_LISTENER(service));
        g_object_unref(service);
    }

    // Pending I/O holds the peer and the state weakly: a server destroyed meanwhile ends it.
    struct Pending {
        std::weak_ptr<State> state;
        std::shared_ptr<Peer> peer;
    };

    // Runs for each new connection with the raw State pointer given at signal connection;
    // returning TRUE claims the connection.
    static gboolean onIncoming(GSocketService*, GSocketConnection* connection, GObject*, gpointer data) {
        auto* self = static_cast<State*>(data);
        auto peer = std::make_shared<Peer>();
        // Takes its own reference, released in ~Peer, so the connection stays open after this
        // handler returns.
        peer->connection = G_SOCKET_CONNECTION(g_object_ref(connection));
        ++self->accepted;
        self->peers.push_back(peer);
        // Reading starts for every kind, Silent included, so a client that hangs up is counted.
        self->readMore(peer);
        switch (self->kind) {
        case Kind::Silent:
            break;
        case Kind::Trickle: {
            self->write(peer, kTrickleHead);
            // weak_from_this() works because the State was made by make_shared.
            std::weak_ptr<State> weakState = self->weak_from_this();
            std::weak_ptr<Peer> weakPeer = peer;
            // A repeating one-second timer on the run loop; it holds the state and peer weakly and
            // stops itself once either is gone or the peer is closed.
            peer->trickle = platform::Timer::scheduled(1.0, true, [weakState, weakPeer](platform::Timer& timer) {
                auto state = weakState.lock();
                auto peer = weakPeer.lock();
                if (!state || !peer || peer->closed) {
                    timer.invalidate();
                    return;
                }
                state->write(peer, "a");
            });
            break;
        }
        case Kind::EndlessHeaders:
            self->write(peer, "HTTP/1.1 200 OK\r\n");
            // Starts a write chain that goes on until a write fails or is cancelled.
            self->writeHeadersAsync(peer);
            break;
        }
        return TRUE;
    }

    // Drains the request and notices when the client goes away.
    void readMore(const std::shared_ptr<Peer>& peer) {
        GInputStream* input = g_io_stream_get_input_stream(G_IO_STREAM(peer->connection));
        // The Pending allocated here is freed by the unique_ptr in onRead, whichever way the read
        // ends.
        g_input_stream_read_async(input, peer->readBuffer, sizeof peer->readBuffer, G_PRIORITY_DEFAULT,
                                  peer->cancellable, &State::onRead, new Pending{weak_from_this(), peer});
    }

    static void onRead(GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
        // 0 is end of stream and a negative size is an error, cancellation included; both end the
        // read loop.
        gssize size = g_input_stream_read_finish(G_INPUT_STREAM(source), result, nullptr);
        auto state = pending->state.lock();
        // With the State gone, the peer is released with the Pending and nothing else happens.
        if (!state) return;
        if (size <= 0) {
            state->markClosed(*pending->peer);
            return;
        }
        state->readMore(pending->peer);
    }

    void markClosed(Peer& peer) {
        // The early return stops a peer that both a read and a write see closing from being
        // counted twice.
        if (peer.closed) return;
        peer.closed = true;
        ++closedByClient;
        if (peer.trickle) peer.trickle->invalidate();
    }

    // Small writes (the head, a trickled byte) go out at once; loopback buffers take them.
    void write(const std::shared_ptr<Peer>& peer, const std::string& bytes) {
        // A blocking write_all; a failure counts the peer as closed by the client.
        if (peer->closed) return;
        gsize written = 0;
        if (g_output_stream_write_all(peer->output(), bytes.data(), bytes.size(), &written, peer->cancellable, nullptr))
            sent += written;
        else
            markClosed(*peer);
    }

    void writeHeadersAsync(const std::shared_ptr<Peer>& peer) {
        if (peer->closed) return;
        // Writes the whole block each time; a partial write is counted and the next write starts
        // again from the block's beginning.
        g_output_stream_write_async(peer->output(), endlessHeaders.data(), endlessHeaders.size(), G_PRIORITY_DEFAULT,
                                    peer->cancellable, &State::onHeadersWritten, new Pending{weak_from_this(), peer});
    }

    static void onHeadersWritten(GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
        gssize written = g_output_stream_write_finish(G_OUTPUT_STREAM(source), result, nullptr);
        auto state = pending->state.lock();
        if (!state) return;
        if (written <= 0) {
            state->markClosed(*pending->peer);
            return;
        }
        // Counts only what the stream took, then queues the next block straight away, so headers
        // go as fast as the client reads them.
        state->sent += static_cast<size_t>(written);
        state->writeHeadersAsync(pending->peer);
    }
};

// If binding the loopback address fails, port stays 0 and isRunning() reports false.
HostileServer::HostileServer(Kind kind) : state_(std::make_shared<State>(kind)) {
    GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
    GSocketAddress* address = g_inet_socket_address_new(loopback, 0);
    GSocketAddress* effective = nullptr;
    if (g_socket_listener_add_address(G_SOCKET_LISTENER(state_->service), address, G_SOCKET_TYPE_STREAM,
                                      G_SOCKET_PROTOCOL_TCP, nullptr, &effective, nullptr)) {
        // Port 0 was asked for, so the real port comes from the effective address the listener
        // returns.
        state_->port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(effective));
        g_object_unref(effective);
    }
    g_object_unref(address);
    g_object_unref(loopback);
    // The handler gets the raw State pointer, not a shared_ptr, so it must be disconnected before
    // the State is freed.
    g_signal_connect(state_->service, "incoming", G_CALLBACK(&State::onIncoming), state_.get());
    g_socket_service_start(state_->service);
}

HostileServer::~HostileServer() {
    // The destructor body runs before state_ is released, so no incoming connection reaches a
    // freed State.
    g_signal_handlers_disconnect_by_data(state_->service, state_.get());
}

const char* HostileServer::name(Kind kind) {
    switch (kind) {
    case Kind::Silent: return "silent";
    case Kind::Trickle: return "trickle";
    case Kind::EndlessHeaders: return "endless headers";
    }
    // Reached only for a value outside the enum's three kinds.
    return "?";
}

bool HostileServer::isRunning() const { return state_->port != 0; }
// The port is 0 in this URL when the server failed to bind.
std::string HostileServer::baseURL() const { return "http://127.0.0.1:" + std::to_string(state_->port); }
int HostileServer::connectionsAccepted() const { return state_->accepted; }
int HostileServer::connectionsClosedByClient() const { return state_->closedByClient; }
size_t HostileServer::bytesSent() const { return state_->sent; }

} // namespace testsupport

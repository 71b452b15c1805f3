#include "platform/net/HTTPConnection.h"

#include "platform/foundation/GLibPtr.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/net/URLError.h"

#include <libsoup/soup.h>

#include <cmath>
#include <optional>

namespace platform {

namespace {

constexpr gsize kReadChunkSize = 32 * 1024;

// One session for the process, made on the main thread at first use and kept for good:
// its kept-alive connections are what make a second request to the same host cheap.
SoupSession* sharedSession() {
    static SoupSession* session = soup_session_new();
    return session;
}

bool isToken(const std::string& text) {
    if (text.empty()) return false;
    for (unsigned char c : text) {
        if (c <= 32 || c >= 127) return false;
        if (std::string_view("()<>@,;:\\\"/[]?={}").find(static_cast<char>(c)) != std::string_view::npos) return false;
    }
    return true;
}

// A header value must not smuggle in a line of its own.
bool isSafeHeaderValue(const std::string& text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

std::optional<URL> urlOf(GUri* uri) {
    if (!uri) return std::nullopt;
    GCharPtr text(g_uri_to_string(uri));
    return URL::parse(text.get());
}

HTTPResponse responseOf(SoupMessage* message, const URL& url) {
    HTTPResponse response{url, 0, {}};
    response.statusCode = static_cast<int>(soup_message_get_status(message));
    SoupMessageHeadersIter iterator;
    soup_message_headers_iter_init(&iterator, soup_message_get_response_headers(message));
    const char* name = nullptr;
    const char* value = nullptr;
    while (soup_message_headers_iter_next(&iterator, &name, &value)) response.headers.emplace_back(name, value);
    return response;
}

// The body length a response promised through Content-Length, when the bytes we read can
// be counted against it: not for HEAD requests, bodiless statuses or decoded (compressed) bodies.
std::optional<goffset> promisedBodyLength(SoupMessage* message, bool headRequest) {
    guint status = soup_message_get_status(message);
    if (headRequest || status < 200 || status == 204 || status == 304) return std::nullopt;
    SoupMessageHeaders* headers = soup_message_get_response_headers(message);
    if (soup_message_headers_get_encoding(headers) != SOUP_ENCODING_CONTENT_LENGTH) return std::nullopt;
    const char* coding = soup_message_headers_get_one(headers, "Content-Encoding");
    if (coding && g_ascii_strcasecmp(coding, "identity") != 0) return std::nullopt;
    return soup_message_headers_get_content_length(headers);
}

Error errorFrom(const GError* error) {
    long code = URLError::Unknown;
    if (!error) return Error::make(URLError::kDomain, code);
    if (error->domain == G_RESOLVER_ERROR) {
        code = URLError::CannotFindHost;
    } else if (error->domain == SOUP_SESSION_ERROR) {
        code = error->code == SOUP_SESSION_ERROR_TOO_MANY_REDIRECTS ? URLError::HTTPTooManyRedirects
                                                                    : URLError::BadServerResponse;
    } else if (error->domain == G_TLS_ERROR) {
        code = URLError::SecureConnectionFailed;
    } else if (error->domain == G_IO_ERROR) {
        switch (error->code) {
        case G_IO_ERROR_CONNECTION_REFUSED:
        case G_IO_ERROR_HOST_UNREACHABLE:
        case G_IO_ERROR_NETWORK_UNREACHABLE:
            code = URLError::CannotConnectToHost;
            break;
        case G_IO_ERROR_TIMED_OUT:
            code = URLError::TimedOut;
            break;
        case G_IO_ERROR_CANCELLED:
            code = URLError::Cancelled;
            break;
        case G_IO_ERROR_PARTIAL_INPUT:
        case G_IO_ERROR_BROKEN_PIPE:
        case G_IO_ERROR_NOT_CONNECTED:
            code = URLError::NetworkConnectionLost;
            break;
        default:
            break;
        }
    }
    return Error::withDescription(URLError::kDomain, code, error->message ? error->message : "");
}

} // namespace

struct HTTPConnection::State : std::enable_shared_from_this<State> {
    Client client;
    URL requestURL;
    double timeoutInterval = HTTPRequest::kDefaultTimeoutInterval;
    GObjectPtr<SoupMessage> message;
    GObjectPtr<GCancellable> cancellable;
    GObjectPtr<GInputStream> body;
    std::unique_ptr<RunLoop::Activity> activity;
    std::shared_ptr<Timer> idleTimer;
    std::shared_ptr<Timer> deadlineTimer;
    std::optional<HTTPResponse> lastHead; // the latest response head, until a restart uses it
    std::optional<goffset> expectedLength; // the body length the response promised, when we can check it
    goffset receivedLength = 0;
    bool headRequest = false;
    bool restarted = false;           // followed a redirect (or was otherwise re-sent)
    std::optional<URL> latestURL;     // the address asked for after the latest restart
    double lastProgress = 0;          // the run loop's clock
    bool done = false;

    // The address the current response comes from; parsed only once a redirect changed it.
    const URL& currentURL() const { return restarted && latestURL ? *latestURL : requestURL; }

    explicit State(URL url) : requestURL(std::move(url)) {}

    ~State() {
        if (message) g_signal_handlers_disconnect_by_data(message.get(), this);
        stopTimers();
    }

    // Ends the exchange: no further I/O, no more callbacks.
    void stop() {
        done = true;
        stopTimers();
        if (cancellable) g_cancellable_cancel(cancellable.get());
        body.reset();
        activity.reset();
    }

    // Clears the callbacks once the exchange is over, so that nothing they captured is kept
    // longer than needed. Only between call-outs: never while one of them runs.
    void releaseClientIfDone() {
        if (done) client = {};
    }

    void fail(const Error& error) {
        if (done) return;
        stop();
        Client finished = std::move(client);
        client = {};
        if (finished.didFail) finished.didFail(error);
    }

    void finish() {
        if (done) return;
        stop();
        Client finished = std::move(client);
        client = {};
        if (finished.didFinishLoading) finished.didFinishLoading();
    }

    // The time-out counts from the latest sign of progress, on the run loop's clock. One timer
    // runs per exchange; progress only moves a time stamp, and the timer, when it fires early,
    // waits out the rest. The deadline has a timer of its own, set once at the start, so it
    // fires before anything scheduled later for the same instant.
    void noteProgress() { lastProgress = RunLoop::main().now(); }

    void scheduleIdleTimeout(double seconds) {
        if (idleTimer) idleTimer->invalidate();
        idleTimer.reset();
        if (done || !(timeoutInterval > 0) || !std::isfinite(timeoutInterval)) return;
        std::weak_ptr<State> weak = weak_from_this();
        idleTimer = Timer::scheduled(seconds, false, [weak](Timer&) {
            if (auto self = weak.lock()) self->onIdleTimer();
        });
    }

    void onIdleTimer() {
        auto self = shared_from_this();
        idleTimer.reset();
        if (done) return;
        double idle = RunLoop::main().now() - lastProgress;
        if (idle < timeoutInterval) {
            scheduleIdleTimeout(timeoutInterval - idle);
            return;
        }
        fail(Error::withDescription(URLError::kDomain, URLError::TimedOut, "The request timed out."));
    }

    void scheduleDeadline(double seconds) {
        std::weak_ptr<State> weak = weak_from_this();
        deadlineTimer = Timer::scheduled(seconds, false, [weak](Timer&) {
            auto self = weak.lock();
            if (!self || self->done) return;
            self->deadlineTimer.reset();
            self->fail(Error::withDescription(URLError::kDomain, URLError::TimedOut, "The request took too long."));
        });
    }

    void stopTimers() {
        for (auto* timer : {&idleTimer, &deadlineTimer}) {
            if (*timer) (*timer)->invalidate();
            timer->reset();
        }
    }

    static void onGotHeaders(SoupMessage* message, gpointer data) {
        auto self = static_cast<State*>(data)->shared_from_this();
        if (self->done) return;
        self->noteProgress();
        // Only a redirect's head is needed later (by onRestarted); the final one is read in onSent.
        guint status = soup_message_get_status(message);
        if (status >= 300 && status < 400 && self->client.willRedirect)
            self->lastHead = responseOf(message, self->currentURL());
        else
            self->lastHead.reset();
    }

    static void onRestarted(SoupMessage* message, gpointer data) {
        auto self = static_cast<State*>(data)->shared_from_this();
        if (self->done) return;
        std::optional<HTTPResponse> head = std::exchange(self->lastHead, std::nullopt);
        self->noteProgress();
        self->restarted = true;
        self->latestURL = urlOf(soup_message_get_uri(message));
        if (!head || !head->isRedirect() || !self->client.willRedirect || !self->latestURL) return;
        self->client.willRedirect(*head, *self->latestURL);
        self->releaseClientIfDone();
    }

    // Async completions carry a shared_ptr to the state, so it outlives its connection
    // object until every pending operation has come back.
    using Holder = std::shared_ptr<State>;

    static void onSent(GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Holder> holder(static_cast<Holder*>(data));
        State& state = **holder;
        GErrorPtr error;
        GInputStream* stream = soup_session_send_finish(SOUP_SESSION(source), result, error.out());
        GObjectPtr<GInputStream> owned = GObjectPtr<GInputStream>::adopt(stream);
        if (state.done) return;
        if (!owned) {
            state.fail(errorFrom(error.get()));
            return;
        }
        state.body = owned;
        state.lastHead.reset();
        state.noteProgress();
        state.expectedLength = promisedBodyLength(state.message.get(), state.headRequest);
        if (state.client.didReceiveResponse) {
            state.client.didReceiveResponse(responseOf(state.message.get(), state.currentURL()));
            state.releaseClientIfDone();
        }
        if (!state.done) state.readNext(std::move(holder));
    }

    void readNext(std::unique_ptr<Holder> holder) {
        g_input_stream_read_bytes_async(body.get(), kReadChunkSize, G_PRIORITY_DEFAULT, cancellable.get(),
                                        &State::onRead, holder.release());
    }

    static void onRead(GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Holder> holder(static_cast<Holder*>(data));
        State& state = **holder;
        GErrorPtr error;
        GBytesPtr bytes(g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, error.out()));
        if (state.done) return;
        if (!bytes) {
            state.fail(errorFrom(error.get()));
            return;
        }
        gsize size = 0;
        const char* chunk = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
        if (size == 0) {
            // libsoup ends a body cut short by a closed connection as if it were complete.
            if (state.expectedLength && state.receivedLength < *state.expectedLength) {
                state.fail(Error::withDescription(URLError::kDomain, URLError::NetworkConnectionLost,
                                                  "The connection closed before the whole body arrived."));
                return;
            }
            state.finish();
            return;
        }
        state.receivedLength += static_cast<goffset>(size);
        state.noteProgress();
        if (state.client.didReceiveData) {
            state.client.didReceiveData(std::string_view(chunk, size));
            state.releaseClientIfDone();
        }
        if (!state.done) state.readNext(std::move(holder));
    }
};

std::unique_ptr<HTTPConnection> HTTPConnection::start(const HTTPRequest& request, Client client) {
    const std::string& scheme = request.url.scheme();
    if ((scheme != "http" && scheme != "https") || request.url.host().empty() || !isToken(request.method))
        return nullptr;
    for (const auto& [name, value] : request.headers)
        if (!isToken(name) || !isSafeHeaderValue(value)) return nullptr;

    GErrorPtr parseError;
    GUri* uri = g_uri_parse(request.url.absoluteString().c_str(), static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS), parseError.out());
    if (!uri) return nullptr;
    SoupMessage* message = soup_message_new_from_uri(request.method.c_str(), uri);
    g_uri_unref(uri);
    if (!message) return nullptr;

    auto state = std::make_shared<State>(request.url);
    state->message = GObjectPtr<SoupMessage>::adopt(message);
    state->client = std::move(client);
    state->timeoutInterval = request.timeoutInterval;
    state->headRequest = request.method == "HEAD";
    state->cancellable = GObjectPtr<GCancellable>::adopt(g_cancellable_new());

    SoupMessageHeaders* headers = soup_message_get_request_headers(message);
    for (const auto& [name, value] : request.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
    if (request.cachePolicy == CachePolicy::ReloadIgnoringCacheData) {
        soup_message_headers_replace(headers, "Cache-Control", "no-cache");
        soup_message_headers_replace(headers, "Pragma", "no-cache");
    }
    if (request.body) {
        GBytesPtr bytes(g_bytes_new(request.body->data(), request.body->size()));
        soup_message_set_request_body_from_bytes(message, nullptr, bytes.get());
    }

    g_signal_connect(message, "got-headers", G_CALLBACK(&State::onGotHeaders), state.get());
    g_signal_connect(message, "restarted", G_CALLBACK(&State::onRestarted), state.get());

    state->activity = std::make_unique<RunLoop::Activity>(RunLoop::main());
    state->noteProgress();
    state->scheduleIdleTimeout(state->timeoutInterval);
    if (request.totalTimeoutInterval > 0 && std::isfinite(request.totalTimeoutInterval))
        state->scheduleDeadline(request.totalTimeoutInterval);
    soup_session_send_async(sharedSession(), message, G_PRIORITY_DEFAULT, state->cancellable.get(), &State::onSent,
                            new State::Holder(state));
    return std::unique_ptr<HTTPConnection>(new HTTPConnection(std::move(state)));
}

void HTTPConnection::setProxyForTesting(const std::optional<std::string>& proxyURL) {
    GObjectPtr<GProxyResolver> resolver;
    if (proxyURL) resolver = GObjectPtr<GProxyResolver>::adopt(g_simple_proxy_resolver_new(proxyURL->c_str(), nullptr));
    soup_session_set_proxy_resolver(sharedSession(), resolver ? resolver.get() : g_proxy_resolver_get_default());
}

HTTPConnection::~HTTPConnection() { cancel(); }

void HTTPConnection::cancel() {
    if (state_) state_->stop();
}

bool HTTPConnection::isDone() const { return !state_ || state_->done; }

} // namespace platform

/*
 * Runs the HTTP dev server on libsoup. start loads static content and the ad catalog, arms
 * configured faults and listens; each request then goes from onRequest to handle, which copies it
 * into a DevRequest, logs it, works out its faults and picks a response with route. answer applies
 * content faults and writes the response normally, or hands it to writeTruncated, writeStreamed or
 * writeDripping. Delayed answers wait on GLib timers kept in delayed_ and attached to the main
 * context captured in start. The request handler and delay timers hold the server only through
 * weak_ptrs.
 */
#include "tools/devserver/DevServer.h"

#include <gio/gio.h>

#include <algorithm>
#include <cstdio>

namespace devserver {

namespace {

double secondsSince1970()
{
    // g_get_real_time gives microseconds, so 1500000 becomes 1.5 seconds.
    return static_cast<double>(g_get_real_time()) / 1e6;
}

std::string escapeHTML(const std::string& text)
{
    // GCharPtr owns the escaped copy; the returned string copies it before it is freed.
    platform::GCharPtr escaped(g_markup_escape_text(text.c_str(), static_cast<gssize>(text.size())));
    return escaped.get();
}

constexpr size_t streamChunkSize = 64 * 1024;

// Built once: the filler line repeated and cut to exactly 64 KiB. It lives for the whole program,
// which lets appendNextChunk hand it to libsoup as static memory without a copy.
const std::string& fillerChunk()
{
    static const std::string chunk = [] {
        std::string line = "tapvert-devserver large body: this is filler and not JSON.........\n";
        std::string text;
        while (text.size() < streamChunkSize)
            text += line;
        text.resize(streamChunkSize);
        return text;
    }();
    return chunk;
}

// What a delayed answer needs once its time has come.
struct DelayedAnswer {
    // Weak, so a timer that fires after the server is gone answers nothing.
    std::weak_ptr<DevServer> server;
    // Holds a reference so the paused message outlives the wait.
    platform::GObjectPtr<SoupServerMessage> message;
    DevRequest request;
    DevResponse response;
    Faults faults;
    // The timer's own source, used to find and remove its entry in delayed_ when it fires.
    GSource* source = nullptr;
};

// A large body is written a chunk at a time, each appended when the previous one has
// been sent, so the server never holds more than one chunk of it.
struct StreamedBody {
    // Bytes of filler still to append; zero means the body is complete.
    size_t remaining = 0;
};

// Appends at most one 64 KiB chunk and completes the body when nothing remains. A 100000-byte body
// goes out as 65536 and then 34464 bytes, and 50 MiB as 800 full chunks; a zero length completes
// the body at once.
void appendNextChunk(SoupServerMessage* message, StreamedBody* stream)
{
    SoupMessageBody* body = soup_server_message_get_response_body(message);
    if (stream->remaining == 0) {
        soup_message_body_complete(body);
        return;
    }
    size_t size = std::min(stream->remaining, streamChunkSize);
    soup_message_body_append(body, SOUP_MEMORY_STATIC, fillerChunk().data(), size);
    stream->remaining -= size;
    if (stream->remaining == 0)
        soup_message_body_complete(body);
}

// Runs each time libsoup has written a chunk: it feeds the next one and unpauses the message so
// writing goes on. Once the body is complete it does nothing.
void onWroteChunk(SoupServerMessage* message, gpointer data)
{
    auto* stream = static_cast<StreamedBody*>(data);
    if (stream->remaining == 0)
        return;
    appendNextChunk(message, stream);
    soup_server_message_unpause(message);
}

// A response written by hand on a stolen connection, so it can stop short of the
// Content-Length it declares.
struct TruncatedWrite {
    platform::GObjectPtr<GIOStream> connection;
    std::string bytes;
};

void onTruncatedWritten(GObject* source, GAsyncResult* result, gpointer data)
{
    // Owning the write here frees the bytes and the connection reference however the write ended.
    // The result is not checked, and the connection is closed either way, so the client sees the
    // stream end short of the declared Content-Length.
    std::unique_ptr<TruncatedWrite> write(static_cast<TruncatedWrite*>(data));
    g_output_stream_write_all_finish(G_OUTPUT_STREAM(source), result, nullptr, nullptr);
    g_io_stream_close(write->connection.get(), nullptr, nullptr);
}

// A body sent a byte at a time: after each byte the message pauses until the next one is due.
// Owned by the message's signal handlers; the pending timer goes when the message finishes.
struct DrippingBody {
    SoupServerMessage* message = nullptr; // not owned: this lives no longer than the message
    GMainContext* context = nullptr;
    std::string body;
    // Index of the next byte to append; it equals body.size() once the body is complete.
    size_t sent = 0;
    guint intervalMilliseconds = 0;
    // The timer waiting to append the next byte, or null; there is at most one at a time.
    GSource* pending = nullptr;

    ~DrippingBody() { cancelPending(); }
    // Destroying the source stops its callback; the reference held here is then dropped.
    void cancelPending()
    {
        if (!pending)
            return;
        g_source_destroy(pending);
        g_source_unref(pending);
        pending = nullptr;
    }
    // Appends one byte copied from `body` and completes the body after the last one; for an empty
    // body, the first call completes it at once.
    void appendNextByte()
    {
        SoupMessageBody* messageBody = soup_server_message_get_response_body(message);
        if (sent < body.size())
            soup_message_body_append(messageBody, SOUP_MEMORY_COPY, body.data() + sent++, 1);
        if (sent == body.size())
            soup_message_body_complete(messageBody);
    }
};

// After each byte is written, the message is paused and a timer is set. When the timer fires it
// appends the next byte and unpauses the message, which leads to the next "wrote-chunk". Nothing
// is scheduled once all bytes are sent or while a timer is already pending.
void onDripWrote(SoupServerMessage* message, gpointer data)
{
    auto* drip = static_cast<DrippingBody*>(data);
    if (drip->sent == drip->body.size() || drip->pending)
        return;
    soup_server_message_pause(message);
    drip->pending = g_timeout_source_new(drip->intervalMilliseconds);
    g_source_set_callback(drip->pending, [](gpointer data) -> gboolean {
        auto* drip = static_cast<DrippingBody*>(data);
        g_source_unref(drip->pending); // the source ends by returning G_SOURCE_REMOVE
        drip->pending = nullptr;
        drip->appendNextByte();
        soup_server_message_unpause(drip->message);
        return G_SOURCE_REMOVE;
    }, drip, nullptr);
    g_source_attach(drip->pending, drip->context);
}

} // namespace

// A shared_ptr owner is needed because start and answerAfterDelay call weak_from_this.
std::shared_ptr<DevServer> DevServer::create(DevServerOptions options)
{
    return std::shared_ptr<DevServer>(new DevServer(std::move(options)));
}

DevServer::DevServer(DevServerOptions options)
    : options_(std::move(options))
{
}

DevServer::~DevServer()
{
    delayed_.clear(); // drops the messages they hold before the server goes
    if (server_)
        soup_server_disconnect(server_.get());
}

std::string DevServer::baseURL() const
{
    std::string host = options_.host.find(':') != std::string::npos ? "[" + options_.host + "]" : options_.host;
    return "http://" + host + ":" + std::to_string(port_);
}

std::string DevServer::storeBaseURL() const
{
    // The same port under the name "localhost", whatever host the server listens on.
    return "http://localhost:" + std::to_string(port_);
}

// Content, ads and rotation load first, and any failure stops start before a socket is opened. It
// returns false when listening fails or when no bound port can be read back.
bool DevServer::start(std::string& error)
{
    if (!static_.load(options_.contentDir, error) || !ads_.load(options_.contentDir, error)
        || !ads_.setRotation(options_.adRotation, error))
        return false;
    for (const auto& pathAndQuery : options_.faults) {
        std::string path;
        Faults faults;
        if (!FaultInjection::parsePathAndQuery(pathAndQuery, path, faults, error))
            return false;
        faults_.arm(path, faults, -1, true);
    }
    if (!options_.logPath.empty() && !log_.openFile(options_.logPath, error))
        return false;

    // The captured context is where delay and drip timers are attached later.
    context_ = g_main_context_get_thread_default();
    if (!context_)
        context_ = g_main_context_default();
    server_ = platform::adoptGObject(SOUP_SERVER(g_object_new(SOUP_TYPE_SERVER, "server-header", "tapvert-devserver ", nullptr)));
    // The handler gets a heap weak_ptr that the destroy notify deletes along with the handler;
    // requests after the server is gone find it expired.
    soup_server_add_handler(server_.get(), nullptr, onRequest, new std::weak_ptr<DevServer>(weak_from_this()),
        [](gpointer data) { delete static_cast<std::weak_ptr<DevServer>*>(data); });

    platform::GErrorPtr listenError;
    bool listening = false;
    if (options_.host == "127.0.0.1" || options_.host == "localhost") {
        // Both loopback families when we can, so "localhost" works whichever it resolves to.
        listening = soup_server_listen_local(server_.get(), options_.port, SoupServerListenOptions(0), listenError.out());
        if (!listening) {
            // Drops whatever the first attempt bound before retrying on IPv4 alone.
            soup_server_disconnect(server_.get());
            listening = soup_server_listen_local(server_.get(), options_.port, SOUP_SERVER_LISTEN_IPV4_ONLY, listenError.out());
        }
    } else {
        // Any other host must be a literal address, since g_inet_address_new_from_string does not
        // resolve names.
        platform::GObjectPtr<GInetAddress> address = platform::adoptGObject(g_inet_address_new_from_string(options_.host.c_str()));
        if (!address) {
            error = "cannot listen on " + options_.host + ": not an address";
            return false;
        }
        platform::GObjectPtr<GSocketAddress> socketAddress = platform::adoptGObject(g_inet_socket_address_new(address.get(), options_.port));
        listening = soup_server_listen(server_.get(), socketAddress.get(), SoupServerListenOptions(0), listenError.out());
    }
    if (!listening) {
        error = "cannot listen on " + options_.host + ":" + std::to_string(options_.port) + ": " + listenError.message();
        return false;
    }
    // With port 0 the system picks one; reading it back from the first listening URI lets baseURL
    // report the real port.
    GSList* uris = soup_server_get_uris(server_.get());
    if (uris)
        port_ = static_cast<unsigned>(g_uri_get_port(static_cast<GUri*>(uris->data)));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    return port_ != 0;
}

void DevServer::onRequest(SoupServer*, SoupServerMessage* message, const char*, GHashTable*, gpointer weakSelf)
{
    // A request that arrives while the server is being destroyed gets no answer from here.
    auto self = static_cast<std::weak_ptr<DevServer>*>(weakSelf)->lock();
    if (!self)
        return;
    try {
        self->handle(message);
    } catch (const std::exception& error) {
        // Nothing may unwind into libsoup; a slip in a canned ad is a 500, not a dead server.
        soup_server_message_set_status(message, 500, nullptr);
        std::string text = std::string("tapvert-devserver: ") + error.what() + "\n";
        soup_server_message_set_response(message, "text/plain", SOUP_MEMORY_COPY, text.data(), text.size());
    }
}

// Copies what the handlers need out of the message: the raw query and its parsed parameters, the
// headers in order, the whole body, and a base URL taken from the Host header, or the server's own
// when the client sent none.
DevRequest DevServer::readRequest(SoupServerMessage* message) const
{
    DevRequest request;
    request.time = secondsSince1970();
    request.method = soup_server_message_get_method(message);
    GUri* uri = soup_server_message_get_uri(message);
    request.path = g_uri_get_path(uri);
    if (const char* query = g_uri_get_query(uri))
        request.rawQuery = query;
    request.params = QueryString::parse(request.rawQuery);

    SoupMessageHeaders* headers = soup_server_message_get_request_headers(message);
    SoupMessageHeadersIter iter;
    soup_message_headers_iter_init(&iter, headers);
    const char* name = nullptr;
    const char* value = nullptr;
    while (soup_message_headers_iter_next(&iter, &name, &value))
        request.headers.emplace_back(name, value);

    SoupMessageBody* body = soup_server_message_get_request_body(message);
    // Flattening joins the body's chunks into one GBytes, which GBytesPtr frees after the copy.
    platform::GBytesPtr bytes(soup_message_body_flatten(body));
    gsize size = 0;
    const char* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
    if (size)
        request.body.assign(data, size);

    std::string host = request.header("Host");
    request.baseURL = host.empty() ? baseURL() : "http://" + host;
    return request;
}

void DevServer::handle(SoupServerMessage* message)
{
    DevRequest request = readRequest(message);
    // Paths under "/__" are control requests: they are not logged and never get faults.
    if (request.path.rfind("/__", 0) == 0) {
        answer(message, request, control(request), Faults());
        return;
    }
    log_.append(request);

    // A redirect's "to=" carries a whole URL; its query must not inject faults here.
    QueryString::Map faultParams = request.params;
    if (request.path == "/redirect") {
        std::string head = request.rawQuery.substr(0, request.rawQuery.find("to="));
        faultParams = QueryString::parse(head);
    }
    Faults own;
    std::string error;
    if (!FaultInjection::parse(faultParams, own, error)) {
        answer(message, request, DevResponse::text(400, error + "\n"), Faults());
        return;
    }
    // Armed faults for the path are combined with the request's own; the server-wide delay applies
    // only when neither set one.
    Faults faults = faults_.faultsFor(request.path, own);
    if (faults.delay <= 0 && options_.delay > 0)
        faults.delay = options_.delay;

    // The answer is chosen now, in arrival order, even when it is sent later.
    DevResponse response = route(request, faults);
    if (faults.delay > 0)
        answerAfterDelay(message, std::move(request), std::move(response), faults);
    else
        answer(message, request, std::move(response), faults);
}

// Fixed routes are tried first, then store paths, then static files. Static content gets the first
// chance at "/" and "/index.html" before the generated index, and anything left is a 404.
DevResponse DevServer::route(const DevRequest& request, Faults& faults)
{
    const std::string& path = request.path;
    if (path == "/ad_source.php")
        return ads_.adResponse(request, storeBaseURL(), faults);
    if (path == "/click")
        return ads_.clickResponse(request, storeBaseURL());
    if (path == "/suggest")
        return AdCatalog::suggestions(request, faults);
    if (path == "/pixel/accounting" || path == "/pixel/tracking")
        return DevResponse::pixel();
    if (path == "/acquisition")
        return DevResponse::text(200, "acquisition recorded\n");
    if (path == "/redirect")
        return redirectChain(request);
    if (path == "/loop")
        return DevResponse::redirect(request.baseURL + "/loop");
    if (path.rfind("/store/app/", 0) == 0) {
        // The store link itself redirects once more, as a real one does on its way into
        // the store; a link cleaner then reports this address as the last that redirected.
        std::string app = path.substr(std::string("/store/app/").size());
        // "/store/app/X" redirects to "/store/page/X", keeping the path part as received.
        return DevResponse::redirect(request.baseURL + "/store/page/" + app);
    }
    // The app part is percent-decoded for display and HTML-escaped before it goes into the page.
    if (path.rfind("/store/page/", 0) == 0)
        return DevResponse::html("<!DOCTYPE html><title>Store</title><h1>In the store: "
            + escapeHTML(QueryString::decode(path.substr(std::string("/store/page/").size()))) + "</h1>\n");
    if (auto response = static_.respond(path))
        return *response;
    if (path == "/" || path == "/index.html")
        return index();
    return DevResponse::notFound(path);
}

// n is clamped to 1..1000; text that is not a number reads as 0 and becomes 1. Each hop redirects
// to the same path with n one lower, so n=3 leads to /redirect?n=2&to=URL, then to n=1, then to
// URL itself. The target is everything after "to=", taken raw, and is percent-decoded only when it
// has no "://". With no target, the chain ends at the landing page.
DevResponse DevServer::redirectChain(const DevRequest& request) const
{
    // /redirect?n=K&to=URL answers K redirects in a row, the last one to URL.
    long hops = std::strtol(request.param("n", "1").c_str(), nullptr, 10);
    hops = std::clamp(hops, 1L, 1000L);
    std::string target = QueryString::rawTail(request.rawQuery, "to");
    if (target.find("://") == std::string::npos && !target.empty())
        target = QueryString::decode(target);
    if (target.empty())
        target = request.baseURL + "/static/pages/landing.html";
    if (hops == 1)
        return DevResponse::redirect(target);
    return DevResponse::redirect(request.baseURL + "/redirect?n=" + std::to_string(hops - 1) + "&to=" + target);
}

// Only "/__log", "/__reset" and "/__arm" are known. /__arm needs a path starting with "/" and at
// least one fault from its parameters; its times count defaults to 1 and is clamped to
// -1..1000000.
DevResponse DevServer::control(const DevRequest& request)
{
    if (request.path == "/__log")
        return DevResponse::json(log_.entries());
    if (request.path == "/__reset") {
        log_.clear();
        faults_.disarm();
        return DevResponse::json({{"reset", true}});
    }
    if (request.path == "/__arm") {
        std::string path = request.param("path");
        long times = std::strtol(request.param("times", "1").c_str(), nullptr, 10);
        Faults faults;
        std::string error;
        if (path.empty() || path[0] != '/')
            return DevResponse::text(400, "/__arm needs path=/SOME/PATH\n");
        if (!FaultInjection::parse(request.params, faults, error))
            return DevResponse::text(400, error + "\n");
        if (!faults.any())
            return DevResponse::text(400, "/__arm names no fault\n");
        faults_.arm(path, faults, static_cast<int>(std::clamp(times, -1L, 1000000L)));
        return DevResponse::json({{"armed", path}, {"times", times}});
    }
    return DevResponse::notFound(request.path);
}

// Builds one link per kind and per action, each a test_action selector for /ad_source.php.
DevResponse DevServer::index() const
{
    std::string page = "<!DOCTYPE html><meta charset=utf-8><title>tapvert-devserver</title>\n"
                       "<h1>tapvert-devserver</h1>\n<p>Ads: ";
    for (const auto& kind : ads_.kindNames())
        page += "<a href=\"/ad_source.php?test_action=" + kind + "\">" + kind + "</a> ";
    page += "</p>\n<p>Actions: ";
    for (const auto& action : ads_.actionNames())
        page += "<a href=\"/ad_source.php?test_action=" + action + "\">" + action + "</a> ";
    page += "</p>\n<p><a href=\"/__log\">request log</a> · <a href=\"/static/iphone/canvas.html\">canvas page</a></p>\n";
    return DevResponse::html(page);
}

void DevServer::answerAfterDelay(SoupServerMessage* message, DevRequest request, DevResponse response, Faults faults)
{
    // The message is paused so libsoup waits for the timer, whose callback answers and unpauses
    // it.
    soup_server_message_pause(message);
    auto* delayed = new DelayedAnswer{weak_from_this(), platform::GObjectPtr<SoupServerMessage>::retain(message),
        std::move(request), std::move(response), faults, nullptr};
    // The copy keeps every other fault; only the delay, already spent on the timer, is cleared.
    delayed->faults.delay = 0;
    // Seconds become milliseconds: a delay of 1.5 waits 1500 ms.
    GSource* source = g_timeout_source_new(static_cast<guint>(faults.delay * 1000));
    delayed->source = source;
    g_source_set_callback(source, [](gpointer data) -> gboolean {
        auto* delayed = static_cast<DelayedAnswer*>(data);
        // Take what we need before the source (and with it `delayed`) is released.
        auto message = std::move(delayed->message);
        DevRequest request = std::move(delayed->request);
        DevResponse response = std::move(delayed->response);
        Faults faults = delayed->faults;
        GSource* source = delayed->source;
        auto server = delayed->server.lock();
        // If the server is gone, the message is neither answered nor unpaused; its reference goes
        // with `delayed`.
        if (!server)
            return G_SOURCE_REMOVE;
        server->answer(message.get(), request, std::move(response), faults);
        if (!faults.truncate) // a truncated answer took the connection away from libsoup
            soup_server_message_unpause(message.get());
        std::erase_if(server->delayed_, [source](const platform::GSourcePtr& pending) { return pending.get() == source; });
        return G_SOURCE_REMOVE;
    }, delayed, [](gpointer data) { delete static_cast<DelayedAnswer*>(data); });
    g_source_attach(source, context_);
    delayed_.emplace_back(source);
}

// Content faults apply in order, so later ones override earlier ones: status, then an emptied
// body, a malformed JSON body, a foreign HTML page that keeps a status fault, and last a redirect
// loop that replaces everything. The write then follows the first of truncate, large and drip that
// is set, or otherwise sends a normal response with the handler's headers.
void DevServer::answer(SoupServerMessage* message, const DevRequest& request, DevResponse response, const Faults& faults)
{
    if (faults.status)
        response.status = *faults.status;
    if (faults.empty)
        response.body.clear();
    if (faults.malformed) {
        response.contentType = "application/json";
        response.body = "{\"this is\": not JSON, [\n";
    }
    if (faults.foreign) {
        response = DevResponse::html("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Somebody else's page</title>"
                                     "</head><body><h1>Not the canvas page</h1><p>This page defines no tapvert and no cb."
                                     "</p></body></html>\n");
        if (faults.status) response.status = *faults.status;
    }
    if (faults.redirectLoop)
        response = DevResponse::redirect(request.baseURL + "/loop");
    if (options_.verbose)
        std::fprintf(stderr, "tapvert-devserver: %s %s%s%s -> %u\n", request.method.c_str(), request.path.c_str(),
            request.rawQuery.empty() ? "" : "?", request.rawQuery.c_str(), response.status);

    if (faults.truncate) {
        writeTruncated(message, response, *faults.truncate);
        return;
    }
    if (faults.large) {
        writeStreamed(message, response, *faults.large);
        return;
    }
    if (faults.drip > 0) {
        writeDripping(message, response, faults.drip);
        return;
    }
    soup_server_message_set_status(message, response.status, nullptr);
    SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
    for (const auto& [name, value] : response.headers)
        soup_message_headers_append(headers, name.c_str(), value.c_str());
    // SOUP_MEMORY_COPY because `response` is destroyed when this returns.
    soup_server_message_set_response(message, response.contentType.c_str(), SOUP_MEMORY_COPY, response.body.data(), response.body.size());
}

// The handler's body and headers are dropped; only its status and content type are kept, followed
// by `length` bytes of filler with a matching Content-Length. With accumulation off, each chunk is
// released once written.
void DevServer::writeStreamed(SoupServerMessage* message, const DevResponse& response, size_t length)
{
    soup_server_message_set_status(message, response.status, nullptr);
    SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
    soup_message_headers_set_content_type(headers, response.contentType.c_str(), nullptr);
    soup_message_headers_set_encoding(headers, SOUP_ENCODING_CONTENT_LENGTH);
    soup_message_headers_set_content_length(headers, static_cast<goffset>(length));
    SoupMessageBody* body = soup_server_message_get_response_body(message);
    soup_message_body_set_accumulate(body, FALSE);
    auto* stream = new StreamedBody{length};
    appendNextChunk(message, stream);
    // The StreamedBody is deleted when this handler is disconnected, at the latest when the
    // message is finalized.
    g_signal_connect_data(message, "wrote-chunk", G_CALLBACK(onWroteChunk), stream,
        [](gpointer data, GClosure*) { delete static_cast<StreamedBody*>(data); }, GConnectFlags(0));
}

void DevServer::writeTruncated(SoupServerMessage* message, const DevResponse& response, size_t bytesToSend)
{
    // A 300-byte body with truncate 150 sends 150 bytes and declares 300; truncate 500 sends all
    // 300 and declares 301; an empty body declares 1.
    size_t sent = std::min(bytesToSend, response.body.size());
    // Always promise more than is sent: the point is a body cut short.
    size_t declared = std::max(response.body.size(), sent + 1);
    // The head is built by hand because libsoup writes nothing more once the connection is stolen;
    // "Connection: close" tells the client to expect nothing further on it.
    std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + soup_status_get_phrase(response.status)
        + "\r\nContent-Type: " + response.contentType + "\r\nContent-Length: " + std::to_string(declared)
        + "\r\nConnection: close\r\n\r\n";
    auto keep = platform::GObjectPtr<SoupServerMessage>::retain(message); // stealing may free it
    // The body is cut at a byte count, which may split a multi-byte UTF-8 character or a JSON
    // token.
    auto* write = new TruncatedWrite{platform::adoptGObject(soup_server_message_steal_connection(message)),
        head + response.body.substr(0, sent)};
    GOutputStream* output = g_io_stream_get_output_stream(write->connection.get());
    // `write` owns the bytes until onTruncatedWritten frees it.
    g_output_stream_write_all_async(output, write->bytes.data(), write->bytes.size(), G_PRIORITY_DEFAULT, nullptr,
        onTruncatedWritten, write);
}

// Unlike writeStreamed, this keeps the handler's headers and declares the true body size as
// Content-Length.
void DevServer::writeDripping(SoupServerMessage* message, const DevResponse& response, double secondsPerByte)
{
    soup_server_message_set_status(message, response.status, nullptr);
    SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
    for (const auto& [name, value] : response.headers)
        soup_message_headers_append(headers, name.c_str(), value.c_str());
    soup_message_headers_set_content_type(headers, response.contentType.c_str(), nullptr);
    soup_message_headers_set_encoding(headers, SOUP_ENCODING_CONTENT_LENGTH);
    soup_message_headers_set_content_length(headers, static_cast<goffset>(response.body.size()));
    soup_message_body_set_accumulate(soup_server_message_get_response_body(message), FALSE);
    auto* drip = new DrippingBody{message, context_, response.body, 0,
        static_cast<guint>(std::max(1.0, secondsPerByte * 1000)), nullptr};
    // The first byte goes out at once; each later one waits for onDripWrote's timer.
    drip->appendNextByte();
    // drip is deleted when this handler is disconnected at the message's finalization, after
    // "finished" has cancelled its timer.
    g_signal_connect_data(message, "wrote-chunk", G_CALLBACK(onDripWrote), drip,
        [](gpointer data, GClosure*) { delete static_cast<DrippingBody*>(data); }, GConnectFlags(0));
    // A client that hangs up ends the drip at once.
    g_signal_connect(message, "finished", G_CALLBACK(+[](SoupServerMessage*, gpointer data) {
        static_cast<DrippingBody*>(data)->cancelPending();
    }), drip);
}

} // namespace devserver

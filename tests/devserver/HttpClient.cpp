/*
 * Runs blocking HTTP requests for the devserver tests and decodes the image bytes they return.
 * Each HttpClient holds one libsoup session with a 30-second timeout, and every fetch reuses it.
 * fetch turns a request into an HttpResult that carries the status, the body, the response headers
 * under lower-case names, and any transfer error. rawExchange skips HTTP handling altogether: it
 * writes bytes to a loopback socket and collects the reply until the server closes. decodeImage
 * passes a body through a gdk-pixbuf loader to report its format and size.
 */
#include "HttpClient.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>

namespace devserver::test {

// Looks up the exact key, so callers must pass a lower-case name to match what fetch stores. A
// missing header and an empty one both come back as an empty string.
std::string HttpResult::header(const std::string& lowerCaseName) const
{
    auto it = headers.find(lowerCaseName);
    return it == headers.end() ? std::string() : it->second;
}

// The "timeout" property is an unsigned int in seconds, so the literal carries the u suffix to
// pass the right type through the varargs list.
HttpClient::HttpClient()
    : session_(platform::adoptGObject(soup_session_new_with_options("timeout", 30u, nullptr)))
{
}

HttpResult HttpClient::fetch(const std::string& url, const HttpOptions& options)
{
    HttpResult result;
    // soup_message_new returns null when it cannot parse the URL, and that is the only failure
    // reported before anything is sent.
    auto message = platform::adoptGObject(soup_message_new(options.method.c_str(), url.c_str()));
    if (!message) {
        result.error = "bad URL " + url;
        return result;
    }
    if (!options.followRedirects)
        soup_message_add_flags(message.get(), SOUP_MESSAGE_NO_REDIRECT);
    SoupMessageHeaders* headers = soup_message_get_request_headers(message.get());
    for (const auto& [name, value] : options.headers)
        soup_message_headers_append(headers, name.c_str(), value.c_str());
    // Only POST attaches a body; options.body and contentType are ignored for every other method.
    if (options.method == "POST") {
        platform::GBytesPtr body(g_bytes_new(options.body.data(), options.body.size()));
        soup_message_set_request_body_from_bytes(message.get(), options.contentType.c_str(), body.get());
    }
    platform::GErrorPtr error;
    // Blocks until the whole response is read or the transfer fails. On failure, bytes is null and
    // error is set.
    platform::GBytesPtr bytes(soup_session_send_and_read(session_.get(), message.get(), nullptr, error.out()));
    // The status is read even when the transfer failed, so a refused connection leaves whatever
    // libsoup recorded, 0 when no response arrived.
    result.status = soup_message_get_status(message.get());
    if (error)
        result.error = error.message();
    if (bytes) {
        gsize size = 0;
        const char* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
        // An empty GBytes can give a null data pointer, so "" is used to keep assign from reading
        // through null.
        result.body.assign(data ? data : "", size);
    }
    SoupMessageHeadersIter iter;
    soup_message_headers_iter_init(&iter, soup_message_get_response_headers(message.get()));
    const char* name = nullptr;
    const char* value = nullptr;
    while (soup_message_headers_iter_next(&iter, &name, &value)) {
        // Names are lower-cased so that header() lookups do not depend on the case the server
        // used. If a name occurs more than once, only the last value the iterator gives is kept.
        std::string key = name;
        // The unsigned char parameter keeps bytes above 127 from reaching tolower as negative
        // values.
        std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
        result.headers[key] = value;
    }
    return result;
}

// Returns an empty string when the connection cannot be made. Otherwise it reads until a read
// returns 0 (end of stream) or a negative value (error), so the reply is complete only once the
// server closes.
std::string rawExchange(unsigned port, const std::string& request)
{
    auto client = platform::adoptGObject(g_socket_client_new());
    // The 30-second timeout applies to the connect and to each blocking read, so a server that
    // never closes ends the loop after 30 idle seconds.
    g_socket_client_set_timeout(client.get(), 30);
    platform::GErrorPtr error;
    auto connection = platform::adoptGObject(g_socket_client_connect_to_host(client.get(), "127.0.0.1", static_cast<guint16>(port), nullptr, error.out()));
    if (!connection)
        return {};
    GIOStream* stream = G_IO_STREAM(connection.get());
    g_output_stream_write_all(g_io_stream_get_output_stream(stream), request.data(), request.size(), nullptr, nullptr, nullptr);
    std::string response;
    char buffer[16384];
    for (;;) {
        gssize n = g_input_stream_read(g_io_stream_get_input_stream(stream), buffer, sizeof buffer, nullptr, nullptr);
        if (n <= 0)
            break;
        response.append(buffer, static_cast<size_t>(n));
    }
    return response;
}

// Returns ok=false with an empty format and zero sizes if writing, closing or getting the pixbuf
// fails.
DecodedImage decodeImage(const std::string& bytes)
{
    DecodedImage image;
    auto loader = platform::adoptGObject(gdk_pixbuf_loader_new());
    platform::GErrorPtr error;
    bool written = gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), error.out());
    // If the write failed, error already holds a GError, and GLib forbids setting one twice, so
    // close then gets nullptr.
    bool closed = gdk_pixbuf_loader_close(loader.get(), written ? error.out() : nullptr);
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
    if (!written || !closed || !pixbuf)
        return image;
    image.ok = true;
    image.width = gdk_pixbuf_get_width(pixbuf);
    image.height = gdk_pixbuf_get_height(pixbuf);
    if (GdkPixbufFormat* format = gdk_pixbuf_loader_get_format(loader.get())) {
        // The format name is a newly allocated string that GCharPtr frees. Its text, for example
        // "png", is copied into image.format.
        platform::GCharPtr name(gdk_pixbuf_format_get_name(format));
        image.format = name.get();
    }
    return image;
}

} // namespace devserver::test

/*
 * Factory functions that fill a DevResponse's status, content type, body and headers, each
 * starting from the struct's defaults of 200 and plain UTF-8 text.
 */
#include "tools/devserver/DevResponse.h"

namespace devserver {

DevResponse DevResponse::json(const nlohmann::json& value, unsigned status)
{
    DevResponse response;
    response.status = status;
    response.contentType = "application/json";
    // Replace, never throw, on text that is not UTF-8: canned ads may echo client input.
    response.body = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return response;
}

DevResponse DevResponse::text(unsigned status, std::string body)
{
    DevResponse response;
    response.status = status;
    response.body = std::move(body);
    return response;
}

DevResponse DevResponse::html(std::string body)
{
    DevResponse response;
    response.contentType = "text/html; charset=utf-8";
    response.body = std::move(body);
    return response;
}

DevResponse DevResponse::redirect(const std::string& location, unsigned status)
{
    // A redirect is a text answer plus a Location header, so its body names the target for a
    // client that does not follow it.
    DevResponse response = text(status, "redirecting to " + location + "\n");
    response.headers.emplace_back("Location", location);
    return response;
}

DevResponse DevResponse::notFound(const std::string& path)
{
    return text(404, "not found: " + path + "\n");
}

DevResponse DevResponse::pixel()
{
    static const unsigned char gif[] = {
        0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00,
        0x00, 0xff, 0xff, 0xff, 0x21, 0xf9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00,
        0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};
    DevResponse response;
    response.contentType = "image/gif";
    // Assigned with an explicit length because the bytes include zeros, which would end a C-string
    // copy.
    response.body.assign(reinterpret_cast<const char*>(gif), sizeof gif);
    return response;
}

} // namespace devserver

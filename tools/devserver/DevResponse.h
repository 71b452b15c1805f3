#pragma once
// The answer a handler produces, before fault injection and before it is written to the
// connection. A value type; any thread.

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

namespace devserver {

struct DevResponse {
    unsigned status = 200;
    std::string contentType = "text/plain; charset=utf-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;

    static DevResponse json(const nlohmann::json& value, unsigned status = 200);
    static DevResponse text(unsigned status, std::string body);
    static DevResponse html(std::string body);
    static DevResponse redirect(const std::string& location, unsigned status = 302);
    static DevResponse notFound(const std::string& path);
    // A 1x1 transparent GIF: the accounting and tracking pixels.
    static DevResponse pixel();
};

} // namespace devserver

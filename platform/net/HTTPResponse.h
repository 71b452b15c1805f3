#pragma once
// The head of an HTTP response: where it came from, its status and its headers. A plain value.

#include "platform/foundation/URL.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

struct HTTPResponse {
    URL url;
    int statusCode = 0;
    std::vector<std::pair<std::string, std::string>> headers; // in the order received

    // Case-insensitive; repeated headers are joined with ", ". Empty when absent.
    std::string header(std::string_view name) const;
    bool isRedirect() const { return statusCode >= 300 && statusCode < 400; }
};

} // namespace platform

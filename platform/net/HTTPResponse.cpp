/*
 * Looks up a response header by name, joining all its values in the order received.
 */
#include "platform/net/HTTPResponse.h"

#include <strings.h>

namespace platform {

std::string HTTPResponse::header(std::string_view name) const {
    std::string joined;
    bool found = false;
    for (const auto& [key, value] : headers) {
        // Comparing lengths first makes strncasecmp match whole names only, so "Content" never
        // matches "Content-Type".
        if (key.size() != name.size() || strncasecmp(key.data(), name.data(), name.size()) != 0) continue;
        if (found) joined += ", ";
        joined += value;
        found = true;
    }
    return joined;
}

} // namespace platform

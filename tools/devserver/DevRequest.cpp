/*
 * Header and query lookups over the plain copy of a request.
 */
#include "tools/devserver/DevRequest.h"

#include <strings.h>

namespace devserver {

std::string DevRequest::header(std::string_view name) const
{
    std::string joined;
    for (const auto& [key, value] : headers) {
        // Names are compared by length first, then case-insensitively, so "host" matches "Host";
        // no match gives an empty string.
        if (key.size() != name.size() || strncasecmp(key.data(), name.data(), name.size()) != 0)
            continue;
        if (!joined.empty())
            joined += ", ";
        joined += value;
    }
    return joined;
}

std::string DevRequest::param(const std::string& name, const std::string& fallback) const
{
    auto it = params.find(name);
    return it == params.end() ? fallback : it->second;
}

} // namespace devserver

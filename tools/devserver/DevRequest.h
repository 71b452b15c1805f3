#pragma once
// One HTTP request as the devserver's handlers see it: a plain copy of what libsoup
// parsed, so that routing, logging and the canned ads never touch a SoupServerMessage.
// A value type; any thread.

#include "tools/devserver/QueryString.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace devserver {

struct DevRequest {
    std::string method;
    std::string path;      // as received, still percent-escaped
    std::string rawQuery;  // without the "?"; empty when there is none
    QueryString::Map params;
    std::vector<std::pair<std::string, std::string>> headers; // in the order received
    std::string body;
    // "http://" plus the Host header the client used, so the URLs we hand out point back
    // at whichever loopback name the client chose.
    std::string baseURL;
    double time = 0; // seconds since 1970

    // Case-insensitive header lookup; repeated headers are joined with ", ".
    std::string header(std::string_view name) const;
    std::string param(const std::string& name, const std::string& fallback = {}) const;
    bool hasParam(const std::string& name) const { return params.count(name) != 0; }
};

} // namespace devserver

#pragma once
// A blocking HTTP client for the devserver's tests, on libsoup's synchronous API, plus a
// few readers (JSON, PNG) the tests share. Redirects are not followed unless asked, so a
// test sees each hop. One instance per thread.

#include "platform/foundation/GLibPtr.h"

#include <libsoup/soup.h>
#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace devserver::test {

struct HttpResult {
    unsigned status = 0;
    std::string body;
    std::map<std::string, std::string> headers; // lower-case names
    std::string error; // set when the transfer failed (refused, cut short, ...)

    nlohmann::json json() const { return nlohmann::json::parse(body, nullptr, false); }
    std::string header(const std::string& lowerCaseName) const;
};

struct HttpOptions {
    std::string method = "GET";
    std::string body;
    std::string contentType = "application/json";
    std::vector<std::pair<std::string, std::string>> headers;
    bool followRedirects = false;
};

class HttpClient {
public:
    HttpClient();
    HttpResult fetch(const std::string& url, const HttpOptions& options = {});

private:
    platform::GObjectPtr<SoupSession> session_;
};

// Sends `request` as it stands on a new loopback connection and returns every byte the
// server sends back until it closes (the request should say "Connection: close").
std::string rawExchange(unsigned port, const std::string& request);

struct DecodedImage {
    bool ok = false;
    std::string format; // "png", "gif", ...
    int width = 0;
    int height = 0;
};
DecodedImage decodeImage(const std::string& bytes);

} // namespace devserver::test

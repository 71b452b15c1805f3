/*
 * Holds the process-wide static-content base URL and ad request endpoint in one shared Servers
 * record guarded by a single mutex. Setters check their input before taking the lock, so refused
 * text never changes either value. Readers return copies taken under that lock. useAdServer sets
 * both values from one address in a single locked step.
 */
#include "ads/core/TapvertAdServers.h"

#include "platform/foundation/URL.h"

#include <mutex>
#include <optional>

namespace tapvert {

namespace {

struct Servers {
    std::string staticBase = TapvertAdServers::kDefaultStaticContentBaseURL;
    std::string endpoint = TapvertAdServers::kDefaultRequestEndpoint;
};

std::mutex serversMutex;
Servers& servers() {
    // Allocated once and never deleted, so the record is never destroyed.
    static Servers* value = new Servers();
    return *value;
}

std::optional<std::string> httpURL(const std::string& text) {
    auto url = platform::URL::parse(text);
    // Refuses unparsable text, schemes other than http or https, and URLs with an empty host.
    if (!url || (url->scheme() != "http" && url->scheme() != "https") || url->host().empty()) return std::nullopt;
    return url->absoluteString();
}

std::string withoutTrailingSlashes(std::string text) {
    while (!text.empty() && text.back() == '/') text.pop_back();
    return text;
}

} // namespace

std::string TapvertAdServers::staticContentBaseURL() {
    std::lock_guard lock(serversMutex);
    return servers().staticBase;
}

std::string TapvertAdServers::defaultRequestEndpoint() {
    std::lock_guard lock(serversMutex);
    return servers().endpoint;
}

std::string TapvertAdServers::staticContentURL(std::string_view path) {
    // The lock is held only inside staticContentBaseURL, so the append runs unlocked.
    std::string url = staticContentBaseURL();
    url.append(path);
    return url;
}

bool TapvertAdServers::setStaticContentBaseURL(const std::string& text) {
    auto url = httpURL(text);
    if (!url) return false;
    std::lock_guard lock(serversMutex);
    servers().staticBase = withoutTrailingSlashes(*url);
    return true;
}

bool TapvertAdServers::setDefaultRequestEndpoint(const std::string& text) {
    auto url = httpURL(text);
    if (!url) return false;
    std::lock_guard lock(serversMutex);
    // Unlike the base, the endpoint keeps any trailing slashes.
    servers().endpoint = *url;
    return true;
}

bool TapvertAdServers::useAdServer(const std::string& text) {
    auto url = httpURL(text);
    if (!url) return false;
    // Slashes are stripped before kAdRequestPath is appended, so a base ending in "//" never
    // yields "//ad_source.php".
    std::string base = withoutTrailingSlashes(*url);
    std::lock_guard lock(serversMutex);
    servers().staticBase = base;
    servers().endpoint = base + kAdRequestPath;
    return true;
}

void TapvertAdServers::useDefaults() {
    std::lock_guard lock(serversMutex);
    // A fresh Servers restores both defaults from its member initializers.
    servers() = Servers();
}

} // namespace tapvert

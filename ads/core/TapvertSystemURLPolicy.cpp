#include "ads/core/TapvertSystemURLPolicy.h"

#include "platform/foundation/Log.h"
#include "platform/ui/core/Application.h"

#include <algorithm>
#include <string>

namespace tapvert {

namespace {

// Schemes whose handlers take a person somewhere they chose to go: a web page, a call, a
// message, the store, a map. Every other handler a desktop may have (file managers, remote
// shells, network shares, script runners) must never see a server's URL.
constexpr std::string_view kWebSchemes[] = {"http", "https"};
constexpr std::string_view kOtherSchemes[] = {
    "tel", "mailto", "sms",
    "itms", "itmss", "itms-apps", "itms-appss", // the store
    "maps",
};

template <size_t N>
bool listed(const std::string_view (&list)[N], std::string_view scheme) {
    return std::find(std::begin(list), std::end(list), scheme) != std::end(list);
}

} // namespace

bool TapvertSystemURLPolicy::allows(const platform::URL& url) {
    const std::string& scheme = url.scheme();
    // A web address without a host ("http:/etc/passwd") names nothing on the web.
    if (listed(kWebSchemes, scheme)) return !url.host().empty();
    return listed(kOtherSchemes, scheme);
}

bool TapvertSystemURLPolicy::allowsOrLogRefusal(const platform::URL& url, std::string_view source) {
    if (allows(url)) return true;
    // URL text holds no control characters (parsing refuses them), so it may be logged as is.
    platform::logf("Tapvert: refused to open %s from %.*s", url.absoluteString().c_str(),
                   static_cast<int>(source.size()), source.data());
    return false;
}

bool TapvertSystemURLPolicy::openURL(const platform::URL& url, std::string_view source) {
    if (!allowsOrLogRefusal(url, source)) return false;
    return platform::Application::shared().openURL(url);
}

} // namespace tapvert

#pragma once
// Where the ad library's two servers are: the static-content server (a base URL, scheme and
// host without a trailing slash, to which the static paths are appended) and the ad server's
// default request endpoint. Both have built-in defaults and can be moved for the whole
// process, as the application's --ad-server flag does; a publisher delegate's own endpoint
// still wins for ad requests.
//
// Any thread.

#include <string>
#include <string_view>

namespace tapvert {

class TapvertAdServers {
public:
    static constexpr const char* kDefaultStaticContentBaseURL = "http://static.tapvert.example";
    static constexpr const char* kDefaultRequestEndpoint = "http://ads.tapvert.example/ad_source.php";

    static constexpr const char* kAdRequestPath = "/ad_source.php";
    static constexpr const char* kActionIconPath = "/static/iphone/img/";
    static constexpr const char* kBrowserIconPath = "/static/iphone/browser/";
    static constexpr const char* kStringsPath = "/static/iphone/i18n/20090605/";
    static constexpr const char* kCanvasPagePath = "/static/iphone/canvas.html";

    static std::string staticContentBaseURL();
    static std::string defaultRequestEndpoint();
    // The static-content base URL followed directly by `path` (which begins with "/").
    static std::string staticContentURL(std::string_view path);

    // Both take an absolute http or https URL; anything else is refused (false, no change).
    // Trailing slashes of the base URL are dropped.
    static bool setStaticContentBaseURL(const std::string& url);
    static bool setDefaultRequestEndpoint(const std::string& url);
    // Both servers at one address: the static base is `url`, the endpoint `url` + kAdRequestPath.
    static bool useAdServer(const std::string& url);
    // Back to the built-in defaults.
    static void useDefaults();
};

} // namespace tapvert

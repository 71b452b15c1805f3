#pragma once
// The static-content server's half of the devserver: everything under "/static/".
// Pictures are painted at load (IconPainter); pages, the canvas page and the strings
// files are files under CONTENT_DIR/static/. A missing file is a 404 (that is how the
// ad library learns a language has no translation). Load once, then read-only; the
// answers may be computed on any thread.

#include "tools/devserver/DevResponse.h"

#include <map>
#include <optional>
#include <string>

namespace devserver {

class StaticContent {
public:
    // A picture path whose body is not a picture, for ads whose image must fail to decode.
    static constexpr const char* notAnImagePath = "/static/iphone/img/not_an_image.png";

    bool load(const std::string& contentDir, std::string& error);
    // nullopt when `path` (as received, percent-escaped) is not under "/static/".
    std::optional<DevResponse> respond(const std::string& path) const;

    static std::string contentTypeFor(const std::string& path);

private:
    std::string root_; // CONTENT_DIR/static, resolved
    std::map<std::string, std::string> images_;
};

} // namespace devserver

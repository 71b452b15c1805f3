#pragma once
// The web hosts whose pages belong in the system's own applications rather than in the
// embedded browser: the maps services (matched as host prefixes, each ending in a dot, so
// every country domain of a service counts) and the video site (its bare domain and its
// "www." name, matched exactly, for the watch and embed paths only). Kept here, in one place,
// so that the link policy and its tests read the same list.

#include <array>
#include <string_view>

namespace tapvert {

struct TapvertExternalHosts {
    static constexpr std::array<std::string_view, 2> kMapsHostPrefixes = {"maps.google.", "maps.apple."};
    static constexpr std::array<std::string_view, 2> kVideoHosts = {"youtube.com", "www.youtube.com"};
    static constexpr std::array<std::string_view, 2> kVideoPathPrefixes = {"/watch", "/v/"};

    static bool isMapsHost(std::string_view host) {
        for (auto prefix : kMapsHostPrefixes)
            if (host.starts_with(prefix)) return true;
        return false;
    }
    static bool isVideoPage(std::string_view host, std::string_view path) {
        bool knownHost = false;
        for (auto video : kVideoHosts) knownHost = knownHost || host == video;
        if (!knownHost) return false;
        for (auto prefix : kVideoPathPrefixes)
            if (path.starts_with(prefix)) return true;
        return false;
    }
};

} // namespace tapvert

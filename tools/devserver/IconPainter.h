#pragma once
// Draws the devserver's pictures with cairo and encodes them as PNG: the action icons,
// the embedded browser's four toolbar icons and the ads' images. Our own simple art, made
// at start so that nothing binary lives in the repository. Pure functions; any thread.

#include <map>
#include <string>
#include <vector>

namespace devserver {

class IconPainter {
public:
    static constexpr int actionIconSize = 20;
    static constexpr int browserIconSize = 24;
    static constexpr int adIconSize = 38;
    static constexpr int bannerWidth = 320;
    static constexpr int bannerHeight = 48;
    static constexpr int contactLogoSize = 64;

    // The names the action icons are served under ("/static/iphone/img/NAME.png").
    static const std::vector<std::string>& actionIconNames();
    // "back", "back_disable", "forward", "forward_disable".
    static const std::vector<std::string>& browserIconNames();

    // Every picture, keyed by the path it is served under.
    static std::map<std::string, std::string> paintAll();

    static std::string actionIcon(const std::string& name);
    static std::string browserIcon(const std::string& name);
    static std::string adIcon();
    static std::string searchIcon();
    static std::string banner();
    static std::string contactLogo();
};

} // namespace devserver

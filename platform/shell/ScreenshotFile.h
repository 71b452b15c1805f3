#pragma once
// ScreenshotFile: writes a screenshot where a script asked for it without harming what is
// there. Only a regular file (or nothing) at the path is replaced, and never in place: the
// picture is written beside it and renamed over it, so a reader sees the old picture or the
// new one. A symbolic link is written through to the regular file it names. Anything else
// (a device, a FIFO, a directory, a socket) is left alone and reported. Any thread.

#include "platform/graphics/Image.h"

#include <string>

namespace platform {

class ScreenshotFile {
public:
    // Writes `image` as PNG to `path`. On failure answers false with the reason in `reason`
    // ("it is a character device", "No such file or directory", ...).
    static bool write(const Image& image, const std::string& path, std::string& reason);
};

} // namespace platform

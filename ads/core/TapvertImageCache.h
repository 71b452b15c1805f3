#pragma once
// Small images the ad library downloads again and again (the browser's toolbar icons, the
// ads' action icons), kept as PNG files in the image cache so they are fetched only when
// missing or older than kMaximumAge. One file per image, named exactly as the caller names
// the image, directly in the cache directory; its age is the file's modification date. An
// expired file stays readable until a new store replaces it.
//
// Names come from the server, so a name that would reach outside the cache directory (one
// holding a slash or a NUL, ".", "..", or an empty one) is refused: never stored, never
// found, and logged once per name.
//
// One shared instance, made on first use under a lock and never destroyed; the class's
// set-up creates the cache directory. Main thread only, apart from sharedCache().

#include "platform/graphics/Image.h"

#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace tapvert {

class TapvertImageCache {
public:
    static constexpr double kMaximumAge = 3141592; // seconds, about 36.4 days

    static std::shared_ptr<TapvertImageCache> sharedCache();

    // "<documents>/tapvert/image_cache", created at class set-up.
    static std::string imageCacheDirectory();

    // Encodes the image as PNG and replaces the file of that name.
    void storeImage(const platform::Image& image, const std::string& name);
    // Whether a file of that name exists and is at most kMaximumAge old (a date in the
    // future counts as fresh).
    bool imageIsInCache(const std::string& name);
    // The image in the file of that name, whatever its age; a null image when there is none.
    platform::Image fetchImageNamed(const std::string& name);

    // Whether `name` may name a cache file (no separator, NUL, ".", ".." or empty name).
    static bool isAcceptableName(const std::string& name);

    // Forgets the shared instance and the class set-up (tests).
    static void resetForTesting();

    TapvertImageCache(const TapvertImageCache&) = delete;
    TapvertImageCache& operator=(const TapvertImageCache&) = delete;

private:
    TapvertImageCache() = default;
    // The file's path, or nothing (and a log line the first time) for a refused name.
    std::optional<std::string> pathForName(const std::string& name);

    static constexpr size_t kRememberedRefusals = 1024;
    std::mutex refusedMutex_;
    std::set<std::string> refusedNames_;
};

} // namespace tapvert

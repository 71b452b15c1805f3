/*
 * Maps server-given image names to PNG files in one cache directory and refuses names that could
 * leave it. Freshness comes from each file's modification date. The class state, the directory
 * path and the shared instance, sits in leaked process-wide slots behind classMutex, and the
 * directory is created the first time either is needed. An instance keeps only the bounded set of
 * names it has already refused, under its own mutex.
 */
#include "ads/core/TapvertImageCache.h"

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/GLibPtr.h"
#include "platform/foundation/Log.h"

#include <cmath>
#include <optional>

namespace tapvert {

namespace {

std::mutex classMutex;
std::optional<std::string>& directorySlot() {
    static auto* slot = new std::optional<std::string>();
    return *slot;
}
std::shared_ptr<TapvertImageCache>& sharedSlot() {
    static auto* slot = new std::shared_ptr<TapvertImageCache>();
    return *slot;
}

// The class's one-time set-up. REQUIRES: classMutex held.
const std::string& directoryLocked() {
    auto& slot = directorySlot();
    if (!slot) {
        // Computed and created once per set-up. resetForTesting empties the slot, so the next call
        // does both again.
        slot = platform::FileSystem::joinPath(platform::FileSystem::documentsDirectory(), "tapvert/image_cache");
        platform::FileSystem::createDirectories(*slot);
    }
    return *slot;
}

} // namespace

std::shared_ptr<TapvertImageCache> TapvertImageCache::sharedCache() {
    std::lock_guard lock(classMutex);
    // Runs the set-up first, so the directory exists before any instance can store into it.
    directoryLocked();
    auto& shared = sharedSlot();
    if (!shared) shared = std::shared_ptr<TapvertImageCache>(new TapvertImageCache());
    return shared;
}

void TapvertImageCache::resetForTesting() {
    std::lock_guard lock(classMutex);
    directorySlot().reset();
    sharedSlot().reset();
}

std::string TapvertImageCache::imageCacheDirectory() {
    std::lock_guard lock(classMutex);
    return directoryLocked();
}

bool TapvertImageCache::isAcceptableName(const std::string& name) {
    // "a.png" and "..." pass; "../a" fails on its slash and ".." on the exact match.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::optional<std::string> TapvertImageCache::pathForName(const std::string& name) {
    if (isAcceptableName(name)) return platform::FileSystem::joinPath(imageCacheDirectory(), name);
    std::lock_guard lock(refusedMutex_);
    // Names are remembered only up to a bound, so a server cannot grow this set forever;
    // past it a refusal is logged every time.
    bool firstTime = refusedNames_.count(name) == 0;
    if (firstTime && refusedNames_.size() < kRememberedRefusals) refusedNames_.insert(name);
    if (firstTime) {
        // The name is escaped for the log line, so quotes, newlines and other control bytes show
        // as escapes.
        platform::GCharPtr printable(g_strescape(std::string(name).c_str(), nullptr));
        // g_strescape stops at a NUL; say so rather than show a shortened name as the whole.
        bool hasNul = name.find('\0') != std::string::npos;
        platform::logf("TapvertImageCache: refusing image name \"%s\"%s", printable.get(),
                       hasNul ? " (holds a NUL)" : "");
    }
    return std::nullopt;
}

void TapvertImageCache::storeImage(const platform::Image& image, const std::string& name) {
    auto path = pathForName(name);
    if (!path) return;
    std::vector<uint8_t> png = image.pngData();
    // An image that yields no PNG leaves any existing file untouched.
    if (png.empty()) return;
    platform::FileSystem::writeFileAtomically(*path,
                                              std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
}

bool TapvertImageCache::imageIsInCache(const std::string& name) {
    auto path = pathForName(name);
    if (!path) return false;
    auto date = platform::FileSystem::modificationDate(*path);
    if (!date) return false;
    double age = date->timeIntervalSinceNow(); // negative for the past
    if (std::isnan(age)) return false;
    // age is minus the file's age. A file written 3141592 s ago gives -3141592, which passes; one
    // written a second earlier fails.
    return age >= -kMaximumAge;
}

platform::Image TapvertImageCache::fetchImageNamed(const std::string& name) {
    auto path = pathForName(name);
    if (!path) return {};
    return platform::Image::fromFile(*path);
}

} // namespace tapvert

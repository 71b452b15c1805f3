/*
 * Keeps the device position as a short text, both in memory and in a cache file. It drives the
 * platform location service to refresh that text when it is older than a day. The class state
 * (cache path, service and the user's refusal) and the shared instance are leaked process-wide
 * slots behind classMutex, built by classStateLocked on first use. The instance's fields load
 * lazily from the cache file under fieldsMutex_. The service's callbacks update those fields,
 * rewrite the file or stop the service.
 */
#include "ads/core/TapvertLocationManager.h"

#include "platform/foundation/FileSystem.h"

#include <charconv>
#include <cmath>

namespace tapvert {

namespace {

struct ClassState {
    std::string cachePath;
    std::shared_ptr<platform::LocationService> service;
    // Kept with the class state, so resetForTesting clears a refusal along with the rest.
    bool canceledByUser = false;
};

std::mutex classMutex;
std::optional<ClassState>& classStateSlot() {
    static auto* slot = new std::optional<ClassState>();
    return *slot;
}
std::shared_ptr<TapvertLocationManager>& sharedSlot() {
    static auto* slot = new std::shared_ptr<TapvertLocationManager>();
    return *slot;
}

// The class's one-time set-up. REQUIRES: classMutex held.
ClassState& classStateLocked() {
    auto& slot = classStateSlot();
    if (!slot) {
        ClassState state;
        std::string directory =
            platform::FileSystem::joinPath(platform::FileSystem::documentsDirectory(), "tapvert/location_cache");
        platform::FileSystem::createDirectories(directory);
        state.cachePath = platform::FileSystem::joinPath(directory, "location.txt");
        state.service = platform::LocationService::system();
        slot = std::move(state);
    }
    return *slot;
}

bool canceledByUser() {
    std::lock_guard lock(classMutex);
    return classStateLocked().canceledByUser;
}

std::string sixDecimals(double degrees) {
    char buffer[64];
    // std::to_chars ignores the C locale, so the separator is a point; 37.3316894 becomes
    // "37.331689".
    auto result = std::to_chars(buffer, buffer + sizeof buffer, degrees, std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

} // namespace

std::shared_ptr<TapvertLocationManager> TapvertLocationManager::sharedManager() {
    std::lock_guard lock(classMutex);
    classStateLocked();
    auto& shared = sharedSlot();
    if (!shared) shared = std::shared_ptr<TapvertLocationManager>(new TapvertLocationManager());
    return shared;
}

void TapvertLocationManager::resetForTesting() {
    std::lock_guard lock(classMutex);
    // The old service is stopped before it is dropped, so it stops reporting to a forgotten
    // manager.
    if (auto& slot = classStateSlot(); slot && slot->service) slot->service->stop();
    classStateSlot().reset();
    sharedSlot().reset();
}

std::string TapvertLocationManager::locationCachePath() {
    std::lock_guard lock(classMutex);
    return classStateLocked().cachePath;
}

std::shared_ptr<platform::LocationService> TapvertLocationManager::systemLocationManager() {
    std::lock_guard lock(classMutex);
    return classStateLocked().service;
}

std::string TapvertLocationManager::stringForLocation(const platform::Location& location) {
    return sixDecimals(location.latitude) + "," + sixDecimals(location.longitude);
}

bool TapvertLocationManager::locationServicesEnabled() {
    auto service = systemLocationManager();
    return service && service->isEnabled() && !canceledByUser();
}

bool TapvertLocationManager::isStale() {
    // With no cached date the cache is stale. A file written 86401 s ago gives 86401 > 86400, so
    // it is stale too.
    auto updated = lastUpdated();
    // Exactly one day old still counts as fresh.
    return !updated || -updated->timeIntervalSinceNow() > kMaximumAge;
}

void TapvertLocationManager::updateIfAppropriate() {
    if (!locationServicesEnabled() || !isStale()) return;
    auto service = systemLocationManager();
    // A weak pointer is handed over, which needs the manager to be owned by a shared_ptr, as
    // sharedManager's is.
    service->setDelegate(weak_from_this());
    service->start();
}

std::optional<std::string> TapvertLocationManager::locationString() {
    std::lock_guard lock(fieldsMutex_);
    if (!locationString_) {
        // Only a successful read is remembered, so while the file is missing each call reads the
        // disk again.
        if (auto contents = platform::FileSystem::readFile(locationCachePath())) locationString_ = *contents;
    }
    return locationString_;
}

std::optional<platform::Date> TapvertLocationManager::lastUpdated() {
    std::lock_guard lock(fieldsMutex_);
    // The same lazy rule applies: with no file date, the next call looks at the file again.
    if (!lastUpdated_) lastUpdated_ = platform::FileSystem::modificationDate(locationCachePath());
    return lastUpdated_;
}

void TapvertLocationManager::setLocationString(std::optional<std::string> text) {
    std::lock_guard lock(fieldsMutex_);
    locationString_ = std::move(text);
}

void TapvertLocationManager::setLastUpdated(std::optional<platform::Date> date) {
    std::lock_guard lock(fieldsMutex_);
    lastUpdated_ = date;
}

void TapvertLocationManager::writeLocationStringToCache() {
    std::optional<std::string> text = locationString();
    // Mode 0600 lets only the owning user read or write the file.
    if (text) platform::FileSystem::writeFileAtomically(locationCachePath(), *text, 0600); // where the user is
    setLastUpdated(platform::Date::now());
}

void TapvertLocationManager::didUpdateLocation(platform::LocationService& service, const platform::Location& location,
                                               const std::optional<platform::Location>&) {
    // A position at (0, 0) is what a service reports when it knows nothing.
    if (std::fabs(location.latitude) <= kNullIslandTolerance && std::fabs(location.longitude) <= kNullIslandTolerance)
        return;
    // A fix whose own timestamp is over a day old is ignored, and the service keeps running.
    if (-location.timestamp.timeIntervalSinceNow() > kMaximumAge) return;

    setLocationString(stringForLocation(location));
    writeLocationStringToCache();
    // A fix worse than 200 m is still stored, but the service keeps running so a better fix can
    // replace it.
    if (location.horizontalAccuracy <= kAccurateEnough) service.stop();
}

void TapvertLocationManager::didFailWithError(platform::LocationService& service, const platform::Error& error) {
    // Other errors leave the service running and the refusal flag unset.
    if (error.code != platform::LocationError::Denied) return;
    {
        // The lock covers only the flag, so it is not held while the service is stopped.
        std::lock_guard lock(classMutex);
        classStateLocked().canceledByUser = true;
    }
    service.stop();
}

} // namespace tapvert

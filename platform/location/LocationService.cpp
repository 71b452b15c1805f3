/*
 * Chooses the process-wide location service and forwards reports from implementations to the
 * delegate.
 */
#include "platform/location/LocationService.h"

#include "platform/location/GeoClueLocationService.h"

#include <utility>

namespace platform {

namespace {
std::shared_ptr<LocationService>& overrideService() {
    // Heap objects that are never destroyed, so they stay usable during static destruction at
    // exit.
    static auto* service = new std::shared_ptr<LocationService>();
    return *service;
}
} // namespace

std::shared_ptr<LocationService> LocationService::system() {
    // The override is checked on every call. The GeoClue service is made once, on the first call
    // without an override, and returned again after the override is cleared.
    if (overrideService()) return overrideService();
    static auto* geoClue = new std::shared_ptr<LocationService>(std::make_shared<GeoClueLocationService>());
    return *geoClue;
}

void LocationService::setSystemServiceOverride(std::shared_ptr<LocationService> service) {
    overrideService() = std::move(service);
}

void LocationService::reportLocation(const Location& location) {
    // Stores the new fix before notifying, so the first report has no previous fix. A fix is
    // remembered even when no delegate is alive.
    std::optional<Location> previous = std::exchange(previous_, location);
    if (auto target = delegate()) target->didUpdateLocation(*this, location, previous);
}

void LocationService::reportError(const Error& error) {
    if (auto target = delegate()) target->didFailWithError(*this, error);
}

} // namespace platform

#pragma once
// The device's position for the ad request, as a short text ("37.331689,-122.030731") with
// the time it was last refreshed. The location service is asked for a fix only when the
// cached one is missing or more than a day old, and is stopped once a fix is within 200
// metres; a refusal by the user is remembered for the rest of the process. The last text is
// kept in "location.txt" in the location cache, so it survives restarts; its time is the
// file's modification date. A request never waits for a fix: it sends what is cached.
//
// One shared instance, made on first use under a lock and never destroyed; it is the
// delegate of the process's location service. The class's set-up (cache path, service)
// runs once, on first use of the class. Main thread only, apart from sharedManager() and
// the field accessors, which lock.

#include "platform/foundation/Date.h"
#include "platform/location/LocationService.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace tapvert {

class TapvertLocationManager : public platform::LocationServiceDelegate,
                               public std::enable_shared_from_this<TapvertLocationManager> {
public:
    static constexpr double kMaximumAge = 86400;         // seconds before the cache is stale
    static constexpr double kAccurateEnough = 200;       // metres; a fix this good stops the service
    static constexpr double kNullIslandTolerance = 0.001; // degrees around (0, 0) that are no fix

    static std::shared_ptr<TapvertLocationManager> sharedManager();

    // "<documents>/tapvert/location_cache/location.txt"; its directory is created at class set-up.
    static std::string locationCachePath();
    // The process's location service, taken at class set-up.
    static std::shared_ptr<platform::LocationService> systemLocationManager();

    // "%f,%f" of latitude and longitude, six decimals, a point as decimal separator whatever
    // the process's locale, never a blank.
    static std::string stringForLocation(const platform::Location& location);

    // The service is on and the user has not refused it during this process.
    bool locationServicesEnabled();
    // Starts the service when it is enabled and the cache is stale.
    void updateIfAppropriate();

    // The cached text; read from the cache file when not yet known.
    std::optional<std::string> locationString();
    // When the text was written; the cache file's date when not yet known.
    std::optional<platform::Date> lastUpdated();
    void setLocationString(std::optional<std::string> text);
    void setLastUpdated(std::optional<platform::Date> date);
    // Writes the text to the cache file (replacing it) and sets lastUpdated to now.
    void writeLocationStringToCache();

    // platform::LocationServiceDelegate
    void didUpdateLocation(platform::LocationService& service, const platform::Location& location,
                           const std::optional<platform::Location>& previous) override;
    void didFailWithError(platform::LocationService& service, const platform::Error& error) override;

    // Forgets the shared instance, the class set-up and a refusal, so the next use reads the
    // documents directory and the process's location service again (tests).
    static void resetForTesting();

    TapvertLocationManager(const TapvertLocationManager&) = delete;
    TapvertLocationManager& operator=(const TapvertLocationManager&) = delete;

private:
    TapvertLocationManager() = default;
    bool isStale();

    mutable std::mutex fieldsMutex_;
    std::optional<platform::Date> lastUpdated_;
    std::optional<std::string> locationString_;
};

} // namespace tapvert

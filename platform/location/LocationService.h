#pragma once
// The device's location service: a switch saying whether it is enabled, start and stop, and
// fixes or errors reported to a delegate on the main run loop. A service reports only while
// it runs; stop() ends the reports at once.
//
// The process has one system service: the one set with setSystemServiceOverride() (tests,
// the simulated source behind --simulate-location), else GeoClue. The service holds its
// delegate weakly. Main thread only.

#include "platform/foundation/Error.h"
#include "platform/location/Location.h"

#include <memory>
#include <optional>

namespace platform {

class LocationService;

class LocationServiceDelegate {
public:
    virtual ~LocationServiceDelegate() = default;
    // `previous` is the fix this service reported before, if any.
    virtual void didUpdateLocation(LocationService& service, const Location& location,
                                   const std::optional<Location>& previous) = 0;
    // Error domain LocationError::kDomain; code LocationError::Denied means refused.
    virtual void didFailWithError(LocationService& service, const Error& error) = 0;
};

class LocationService {
public:
    virtual ~LocationService() = default;

    virtual bool isEnabled() = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;

    void setDelegate(std::weak_ptr<LocationServiceDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<LocationServiceDelegate> delegate() const { return delegate_.lock(); }

    // The process's service, made on first use.
    static std::shared_ptr<LocationService> system();
    // Replaces the answer of system() from now on; null goes back to GeoClue.
    static void setSystemServiceOverride(std::shared_ptr<LocationService> service);

protected:
    // For implementations: reports to the delegate, remembering the fix as the previous one.
    void reportLocation(const Location& location);
    void reportError(const Error& error);

private:
    std::weak_ptr<LocationServiceDelegate> delegate_;
    std::optional<Location> previous_;
};

} // namespace platform

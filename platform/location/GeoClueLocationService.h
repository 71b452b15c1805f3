#pragma once
// The location service on GeoClue 2 over the system bus. It counts as enabled when the bus
// is reachable and GeoClue runs there or can be started by it; that is checked once, on the
// first question. Without it the service is disabled and start() does nothing. A refusal by
// GeoClue's policy (no permission for this application) is reported as LocationError::Denied.
//
// Main thread only; fixes arrive on the main run loop.

#include "platform/location/LocationService.h"

#include <memory>
#include <optional>

namespace platform {

class GeoClueLocationService final : public LocationService {
public:
    // The application's identity towards GeoClue (its desktop file's name).
    static constexpr const char* kDesktopId = "tollywump";

    GeoClueLocationService();
    ~GeoClueLocationService() override;

    bool isEnabled() override;
    void start() override;
    void stop() override;
    bool isRunning() const override;

    struct Session; // one start-to-stop run

private:
    std::optional<bool> available_;
    std::shared_ptr<Session> session_;
};

} // namespace platform

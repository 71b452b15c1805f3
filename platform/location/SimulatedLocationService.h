#pragma once
// A location service that reports what it is told: for tests, and for running the app with
// a made-up position (--simulate-location LAT,LON). Reports reach the delegate only while the
// service runs, as with the real one.
//
// Main thread only.

#include "platform/location/LocationService.h"

#include <optional>
#include <string_view>

namespace platform {

class SimulatedLocationService final : public LocationService, public std::enable_shared_from_this<SimulatedLocationService> {
public:
    static constexpr double kFixedLocationAccuracy = 10.0; // metres

    // Reads "LAT,LON" (decimal degrees, latitude within ±90, longitude within ±180).
    static std::optional<Location> parseCoordinate(std::string_view text);

    bool isEnabled() override { return enabled_; }
    void start() override;
    void stop() override { running_ = false; }
    bool isRunning() const override { return running_; }

    void setEnabled(bool enabled) { enabled_ = enabled; }
    // With a fixed location, every start() reports it (time-stamped then, kFixedLocationAccuracy)
    // on the next pass of the run loop.
    void setFixedLocation(std::optional<Location> location) { fixedLocation_ = location; }

    // Reports at once if running; answers whether it did.
    bool deliver(const Location& location);
    bool deliverError(long code);

    int startCount() const { return startCount_; }

private:
    bool enabled_ = true;
    bool running_ = false;
    int startCount_ = 0;
    std::optional<Location> fixedLocation_;
};

} // namespace platform

// The simulated location source behind --simulate-location, and GeoClue's absence.

#include "platform/foundation/RunLoop.h"
#include "platform/location/GeoClueLocationService.h"
#include "platform/location/SimulatedLocationService.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using platform::Location;
using platform::SimulatedLocationService;

namespace {

// Keeps every fix and the fix before it in two vectors that grow together, so index i of both
// describes the same report; failures are dropped.
class Recorder : public platform::LocationServiceDelegate {
public:
    std::vector<Location> fixes;
    std::vector<std::optional<Location>> previous;
    void didUpdateLocation(platform::LocationService&, const Location& location,
                           const std::optional<Location>& before) override {
        fixes.push_back(location);
        previous.push_back(before);
    }
    void didFailWithError(platform::LocationService&, const platform::Error&) override {}
};

TEST(LocationServiceTest, CoordinateTextOfTheCommandLine) {
    struct Case {
        const char* text;
        bool valid;
        double latitude, longitude;
    };
    // Both bounds are inclusive, so 90 and -180 parse while 90.0001 and 180.5 do not; spaces
    // around each number and a leading plus are accepted, and anything other than exactly two
    // numbers in range gives no value, NaN included.
    const Case cases[] = {
        {"37.331689,-122.030731", true, 37.331689, -122.030731},
        {" -33.8675 , +151.207 ", true, -33.8675, 151.207},
        {"90,-180", true, 90, -180},
        {"90.0001,0", false, 0, 0},
        {"0,180.5", false, 0, 0},
        {"37.3", false, 0, 0},
        {"a,b", false, 0, 0},
        {"1,2,3", false, 0, 0},
        {"nan,0", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto location = SimulatedLocationService::parseCoordinate(c.text);
        // An ASSERT here ends the whole test at the first wrong case; SCOPED_TRACE has already
        // named that case's text.
        ASSERT_EQ(location.has_value(), c.valid);
        if (!location) continue;
        EXPECT_DOUBLE_EQ(location->latitude, c.latitude);
        EXPECT_DOUBLE_EQ(location->longitude, c.longitude);
    }
}

TEST(LocationServiceTest, FixedLocationIsReportedOnTheNextPassAfterEachStart) {
    platform::RunLoop::main().useManualClock();
    auto service = std::make_shared<SimulatedLocationService>();
    auto recorder = std::make_shared<Recorder>();
    service->setDelegate(recorder);
    service->setFixedLocation(SimulatedLocationService::parseCoordinate("48.8566,2.3522"));

    service->start();
    EXPECT_TRUE(recorder->fixes.empty()) << "reported from the loop, not inside start()";
    platform::RunLoop::main().advance(2);
    ASSERT_EQ(recorder->fixes.size(), 1u);
    EXPECT_EQ(recorder->fixes[0].latitude, 48.8566);
    EXPECT_EQ(recorder->fixes[0].horizontalAccuracy, SimulatedLocationService::kFixedLocationAccuracy);
    // The expected stamp is the clock's starting reading, not two seconds later, so the fix was
    // reported before the manual clock moved on.
    EXPECT_EQ(recorder->fixes[0].timestamp, platform::Date::fromSeconds(platform::ManualClock::kDefaultStart));
    EXPECT_FALSE(recorder->previous[0]);

    // Stopped before the loop came round: nothing arrives.
    service->stop();
    // A start followed by a stop before any loop pass leaves nothing pending, so the next advance
    // reports no fix.
    service->start();
    service->stop();
    platform::RunLoop::main().advance(1);
    EXPECT_EQ(recorder->fixes.size(), 1u);

    service->start();
    // Read right after start(), before the loop runs; the second fix must carry exactly this time.
    platform::Date startedAt = platform::Date::now();
    platform::RunLoop::main().advance(1);
    ASSERT_EQ(recorder->fixes.size(), 2u);
    EXPECT_EQ(recorder->fixes[1].timestamp, startedAt); // taken when reported, not when parsed
    // The previous fix survives the stops and restarts, so the second report hands back the first
    // fix as its predecessor.
    ASSERT_TRUE(recorder->previous[1]);
    EXPECT_EQ(recorder->previous[1]->timestamp, recorder->fixes[0].timestamp);
}

// Pointing the system bus at a socket path that does not exist leaves the service disabled, and
// start() then does not run it; the variable is cleared at the end because the environment is
// shared by the whole process.
TEST(LocationServiceTest, GeoClueWithoutASystemBusIsDisabled) {
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/system_bus_socket", 1);
    platform::GeoClueLocationService service;
    auto recorder = std::make_shared<Recorder>();
    service.setDelegate(recorder);
    EXPECT_FALSE(service.isEnabled());
    service.start();
    EXPECT_FALSE(service.isRunning());
    ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

} // namespace

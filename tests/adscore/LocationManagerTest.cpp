// The location cache on the simulated location service and the manual clock.

#include "ads/core/TapvertLocationManager.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/RunLoop.h"
#include "platform/location/SimulatedLocationService.h"
#include "tests/adscore/AdCoreFixture.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cmath>

using platform::Date;
using platform::Location;
using tapvert::TapvertLocationManager;

namespace adscoretest {
namespace {

class LocationManagerTest : public AdCoreTest {
protected:
    // Each test gets a new simulated service and a reset shared manager, so a running service or
    // in-memory position from an earlier test does not carry over.
    void SetUp() override {
        AdCoreTest::SetUp();
        service_ = std::make_shared<platform::SimulatedLocationService>();
        platform::LocationService::setSystemServiceOverride(service_);
        TapvertLocationManager::resetForTesting();
    }

    // Looked up on each call rather than stored, so a test that calls resetForTesting midway talks
    // to the instance shared after the reset.
    static std::shared_ptr<TapvertLocationManager> manager() { return TapvertLocationManager::sharedManager(); }

    // The fix is dated on the run loop's clock. For example, secondsAgo 86400 stamps it exactly
    // one day before now; default accuracy is 10.
    static Location fix(double latitude, double longitude, double accuracy = 10, double secondsAgo = 0) {
        return Location{latitude, longitude, accuracy, Date::now().addingSeconds(-secondsAgo)};
    }

    // A cache file as an earlier process left it, written `secondsAgo` on the run loop's clock.
    void writeCacheFile(const std::string& text, double secondsAgo) {
        std::string path = TapvertLocationManager::locationCachePath();
        ASSERT_TRUE(platform::FileSystem::writeFileAtomically(path, text));
        // Floored because the file times below are set in whole seconds. The cache test compares
        // lastUpdated with this same floored value.
        double when = std::floor(Date::now().secondsSince1970 - secondsAgo);
        // Access and modification times both get the same whole second, with zero nanoseconds.
        timespec times[2] = {{static_cast<time_t>(when), 0}, {static_cast<time_t>(when), 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }

    // A fresh simulated service for each test, installed as the system service in SetUp; tests
    // drive it with deliver, deliverError and setEnabled.
    std::shared_ptr<platform::SimulatedLocationService> service_;
};

TEST_F(LocationManagerTest, FirstRunStartsTheServiceAndAFixServesLaterRequests) {
    // The cache lives under the fixture's documents directory.
    EXPECT_EQ(TapvertLocationManager::locationCachePath(), documents_ + "/tapvert/location_cache/location.txt");
    ASSERT_TRUE(manager()->locationServicesEnabled());
    manager()->updateIfAppropriate();
    EXPECT_TRUE(service_->isRunning());
    // This request goes out without a position.
    EXPECT_FALSE(manager()->locationString());
    EXPECT_FALSE(manager()->lastUpdated());

    // The clock moves 5 s before the fix, so the lastUpdated check below compares against the
    // later time.
    platform::RunLoop::main().advance(5);
    // Accuracy 65 is good enough, so this one fix is taken, written to the file and stops the
    // service.
    ASSERT_TRUE(service_->deliver(fix(37.331689, -122.030731, 65)));
    EXPECT_EQ(manager()->locationString(), "37.331689,-122.030731");
    EXPECT_EQ(manager()->lastUpdated(), Date::now());
    EXPECT_EQ(platform::FileSystem::readFile(TapvertLocationManager::locationCachePath()), "37.331689,-122.030731");
    EXPECT_FALSE(service_->isRunning());

    // A new process reads the text back from the file.
    TapvertLocationManager::resetForTesting();
    EXPECT_EQ(manager()->locationString(), "37.331689,-122.030731");
    // Only presence is checked, since after the reset the date comes from the file rather than
    // from the fix.
    EXPECT_TRUE(manager()->lastUpdated());
}

TEST_F(LocationManagerTest, WhichFixesAreTakenAndWhichStopTheService) {
    // taken means the text is set and the file written; keepsRunning means the service is still on
    // after the delivery.
    struct Case {
        const char* name;
        Location location;
        bool taken;
        bool keepsRunning;
    };
    // The cases bracket three limits. Positions within 0.001 degrees of (0, 0), inclusive, are
    // refused. Accuracy up to 200 m stops the service, while 200.5 is taken but keeps it running.
    // An age of exactly 86400 s is accepted and 86401 is refused.
    const Case cases[] = {
        {"within 0.001 degrees of (0, 0)", fix(0.0005, -0.0008), false, true},
        {"just outside in longitude", fix(0.0005, 0.002), true, false},
        {"exactly at the tolerance", fix(0.001, -0.001), false, true},
        {"accuracy 200 m", fix(48.8566, 2.3522, 200), true, false},
        {"accuracy 200.5 m", fix(48.8566, 2.3522, 200.5), true, true},
        {"taken a day ago", fix(48.8566, 2.3522, 10, 86400), true, false},
        {"taken a day and a second ago", fix(48.8566, 2.3522, 10, 86401), false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Deleting the file and resetting gives each case an empty cache, so updateIfAppropriate
        // always starts the service.
        platform::FileSystem::removeFile(TapvertLocationManager::locationCachePath());
        TapvertLocationManager::resetForTesting();
        manager()->updateIfAppropriate();
        ASSERT_TRUE(service_->isRunning());
        service_->deliver(c.location);
        EXPECT_EQ(manager()->locationString().has_value(), c.taken);
        EXPECT_EQ(platform::FileSystem::fileExists(TapvertLocationManager::locationCachePath()), c.taken);
        EXPECT_EQ(service_->isRunning(), c.keepsRunning);
        // Stopping here means the next case's isRunning check reflects only its own start.
        service_->stop();
    }
}

TEST_F(LocationManagerTest, InaccurateFixesKeepOverwritingUntilOneIsGoodEnough) {
    manager()->updateIfAppropriate();
    // A 1500 m fix is taken, but the service stays on looking for better.
    service_->deliver(fix(10, 20, 1500));
    EXPECT_EQ(manager()->locationString(), "10.000000,20.000000");
    // A 150 m fix is within 200 m, so it replaces the text and the file and ends the search.
    service_->deliver(fix(10.5, 20.5, 150));
    EXPECT_EQ(manager()->locationString(), "10.500000,20.500000");
    EXPECT_EQ(platform::FileSystem::readFile(TapvertLocationManager::locationCachePath()), "10.500000,20.500000");
    EXPECT_FALSE(service_->isRunning());
}

TEST_F(LocationManagerTest, CacheTurnsStaleOneDayAfterTheFix) {
    manager()->updateIfAppropriate();
    service_->deliver(fix(51.5074, -0.1278));
    ASSERT_EQ(service_->startCount(), 1);

    // Exactly 86400 s after the fix the cache is still fresh, so no second start happens.
    platform::RunLoop::main().advance(86400);
    manager()->updateIfAppropriate();
    EXPECT_EQ(service_->startCount(), 1) << "exactly a day old is still fresh";

    // One second more makes it stale: updateIfAppropriate starts the service again.
    platform::RunLoop::main().advance(1);
    manager()->updateIfAppropriate();
    EXPECT_EQ(service_->startCount(), 2);
    EXPECT_TRUE(service_->isRunning());
    // The stale text is still what requests carry meanwhile.
    EXPECT_EQ(manager()->locationString(), "51.507400,-0.127800");
}

TEST_F(LocationManagerTest, CacheFileFromAnEarlierRunIsJudgedByItsDate) {
    // A cache written an hour ago needs no new fix, while one written 86401 s ago does.
    for (auto [secondsAgo, starts] : {std::pair{3600.0, false}, std::pair{86401.0, true}}) {
        SCOPED_TRACE(secondsAgo);
        // Clears any run left by the previous iteration; `before` makes the start check a
        // difference per iteration.
        service_->stop();
        writeCacheFile("-33.867500,151.207000", secondsAgo);
        TapvertLocationManager::resetForTesting();
        int before = service_->startCount();
        manager()->updateIfAppropriate();
        EXPECT_EQ(service_->startCount() - before, starts ? 1 : 0);
        EXPECT_EQ(manager()->locationString(), "-33.867500,151.207000");
        // The date is the file's modification time, which writeCacheFile floored to a whole
        // second.
        EXPECT_EQ(manager()->lastUpdated()->secondsSince1970, std::floor(Date::now().secondsSince1970 - secondsAgo));
    }
}

TEST_F(LocationManagerTest, RefusalDisablesLocationForTheRestOfTheProcess) {
    manager()->updateIfAppropriate();
    // Only Denied disables location; LocationUnknown leaves the service running.
    service_->deliverError(platform::LocationError::LocationUnknown);
    EXPECT_TRUE(service_->isRunning()) << "other errors are ignored";
    EXPECT_TRUE(manager()->locationServicesEnabled());

    service_->deliverError(platform::LocationError::Denied);
    EXPECT_FALSE(service_->isRunning());
    EXPECT_FALSE(manager()->locationServicesEnabled());

    // Turning the system service off and on again does not undo a refusal within this process.
    service_->setEnabled(false);
    service_->setEnabled(true); // the user turns the service on again
    EXPECT_FALSE(manager()->locationServicesEnabled());
    manager()->updateIfAppropriate();
    // The count stays at the one start from the top of the test.
    EXPECT_EQ(service_->startCount(), 1);
}

// With the system service off, updateIfAppropriate never starts it.
TEST_F(LocationManagerTest, DisabledServiceIsNeverStarted) {
    service_->setEnabled(false);
    EXPECT_FALSE(manager()->locationServicesEnabled());
    manager()->updateIfAppropriate();
    EXPECT_EQ(service_->startCount(), 0);
}

// Text is latitude, comma, longitude, each rounded to six decimals. For example, 89.9999996 rounds
// up to 90.000000 and 179.9999994 down to 179.999999.
TEST_F(LocationManagerTest, PositionTextHasSixDecimalsAndNoBlanks) {
    const struct {
        double latitude, longitude;
        const char* text;
    } cases[] = {
        {37.331689, -122.030731, "37.331689,-122.030731"},
        {-33.8675, -70.5, "-33.867500,-70.500000"},
        {0, 0, "0.000000,0.000000"},
        {89.9999996, 179.9999994, "90.000000,179.999999"},
    };
    for (const auto& c : cases) {
        // Only latitude and longitude are set; the text does not depend on accuracy or time.
        Location location;
        location.latitude = c.latitude;
        location.longitude = c.longitude;
        EXPECT_EQ(TapvertLocationManager::stringForLocation(location), c.text);
    }
}

} // namespace
} // namespace adscoretest

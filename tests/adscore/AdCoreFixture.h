#pragma once
// What every ad-core test starts from: a fresh documents directory, a known device and
// locale, the manual clock, the shared singletons forgotten, and one local ad server for the
// whole test binary with an empty request log.

#include "tests/support/DevServerProcess.h"

#include "platform/foundation/Device.h"
#include "platform/foundation/UserLocale.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace adscoretest {

inline const char* kDeviceIdentifier = "0123456789abcdef0123456789abcdef01234567";

platform::DeviceIdentity testDevice();

// The local ad server shared by the binary's tests.
testsupport::DevServerProcess& server();

// A loopback URL nobody answers (the connection is refused).
std::string refusedBaseURL();

class AdCoreTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Sets the user's languages and locale, and forgets whatever was built from the old ones.
    void setLocale(std::vector<std::string> languages, std::string locale);
    std::vector<testsupport::LoggedRequest> requestLog() const { return server().requestLog(); }
    // Runs the loop (real time; the manual clock stands still) until `done` or 10 s.
    bool waitUntil(const std::function<bool()>& done, double realSeconds = 10);
    // Arms faults (e.g. "delay=3") for the server's next request to `path`; true once armed.
    bool armServer(const std::string& path, const std::string& faults, int times = 1);
    // Lets pending loopback work settle for a moment.
    void settle(double realSeconds = 0.2);
    // Moves the manual clock without waiting for answers in flight: how a request's time-out
    // passes while its server holds the answer back.
    static void advanceWithoutWaiting(double seconds);

    std::string documents_;
};

} // namespace adscoretest

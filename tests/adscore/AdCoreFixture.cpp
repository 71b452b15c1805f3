/*
 * Sets up the fixture every ad-core test shares. A global gtest environment starts one dev server
 * process for the whole binary and stops it after the last test. Each test's SetUp points the
 * documents folder, device, locale, location service, ad server, store hosts and download time-out
 * at known values, then forgets the shared singletons and empties the server's request log.
 * TearDown lets loopback work settle before it undoes all this and deletes the temporary folder.
 * The helpers either run the main loop in real time (waitUntil, settle) or move its manual clock.
 */
#include "tests/adscore/AdCoreFixture.h"
#include "tests/support/ServerControl.h"

#include "ads/core/TapvertAdServers.h"
#include "ads/core/TapvertITunesURLCleaner.h"
#include "ads/core/TapvertImageCache.h"
#include "ads/core/TapvertLocalizer.h"
#include "ads/core/TapvertLocationManager.h"
#include "ads/core/TapvertURLDownload.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/RunLoop.h"
#include "platform/location/LocationService.h"
#include "platform/ui/core/Application.h"
#include "tests/support/DevServerProcess.h"

#include <glib.h>

#include <filesystem>

namespace adscoretest {

namespace {

// gtest calls SetUp once before the first test and TearDown after the last one, so server_ is only
// valid between those two calls.
class ServerEnvironment : public ::testing::Environment {
public:
    void SetUp() override { server_ = std::make_unique<testsupport::DevServerProcess>(); }
    void TearDown() override { server_.reset(); }
    std::unique_ptr<testsupport::DevServerProcess> server_;
};

// Registered during static initialisation, so the server is up before any test runs; gtest takes
// ownership, and this pointer is kept only so server() can reach the process.
ServerEnvironment* const environment =
    static_cast<ServerEnvironment*>(::testing::AddGlobalTestEnvironment(new ServerEnvironment));

// Called from SetUp, TearDown and setLocale, so that nothing built under one test's locale, device
// or documents folder carries over into the next.
void forgetSharedState() {
    tapvert::TapvertLocalizer::resetForTesting();
    tapvert::TapvertLocationManager::resetForTesting();
    tapvert::TapvertImageCache::resetForTesting();
    tapvert::TapvertURLDownload::resetUserAgentForTesting();
}

} // namespace

platform::DeviceIdentity testDevice() {
    return platform::DeviceIdentity{"Test PC", "Debian GNU/Linux", "12.5", "x86_64", std::string(kDeviceIdentifier)};
}

testsupport::DevServerProcess& server() { return *environment->server_; }

// Each call asks closedLoopbackPort for a port again, so two calls may give different addresses.
std::string refusedBaseURL() { return "http://127.0.0.1:" + std::to_string(testsupport::closedLoopbackPort()); }

void AdCoreTest::SetUp() {
    // If the server failed to start, this stops SetUp with the server's start error and the rest
    // of the setup does not run.
    ASSERT_TRUE(server().isRunning()) << server().startError();
    platform::RunLoop::main().useManualClock();
    // A new folder for each test; TearDown removes it with everything the test wrote.
    char* directory = g_dir_make_tmp("adscore-XXXXXX", nullptr);
    ASSERT_NE(directory, nullptr);
    documents_ = directory;
    g_free(directory);
    platform::FileSystem::setDocumentsDirectoryOverride(documents_);
    platform::Device::setOverride(testDevice());
    // French first, then German, with locale fr_FR; the localizer tests rely on "fr" being the
    // preferred language.
    platform::UserLocale::setOverride(platform::UserLocale{{"fr", "de"}, "fr_FR"});
    platform::LocationService::setSystemServiceOverride(nullptr);
    // Launching is switched off after the reset, so tests read what was opened from openedURLs().
    platform::Application::shared().resetForTesting();
    platform::Application::shared().setLaunchesURLs(false);
    tapvert::TapvertAdServers::useAdServer(server().baseURL());
    tapvert::TapvertITunesURLCleaner::resetHostsForTesting();
    // Put back on every test because the localizer tests shorten the time-out to 0.2 s.
    tapvert::TapvertURLDownload::setDefaultTimeoutInterval(tapvert::TapvertURLDownload::kDefaultTimeoutInterval);
    forgetSharedState();
    // Emptied last, so the log holds only requests made by the test itself.
    server().clearRequestLog();
}

void AdCoreTest::TearDown() {
    // Lets callbacks of work still in flight arrive while this test's overrides are still in
    // place, before those overrides are undone.
    settle(0.05);
    forgetSharedState();
    tapvert::TapvertAdServers::useDefaults();
    platform::Device::setOverride(std::nullopt);
    platform::UserLocale::setOverride(std::nullopt);
    platform::FileSystem::setDocumentsDirectoryOverride(std::nullopt);
    platform::LocationService::setSystemServiceOverride(nullptr);
    std::error_code ignored;
    // Uses the error_code overload, so a folder that cannot be removed does not throw out of
    // TearDown.
    std::filesystem::remove_all(documents_, ignored);
}

void AdCoreTest::setLocale(std::vector<std::string> languages, std::string locale) {
    platform::UserLocale::setOverride(platform::UserLocale{std::move(languages), std::move(locale)});
    // Forgets after the new override is set, so the singletons are rebuilt from the new languages.
    forgetSharedState();
}

bool AdCoreTest::waitUntil(const std::function<bool()>& done, double realSeconds) {
    return platform::RunLoop::main().runUntil(done, realSeconds);
}

// The query is built as plain text: armServer("/x", "delay=3") requests base +
// "/__arm?path=/x&times=1&delay=3".
bool AdCoreTest::armServer(const std::string& path, const std::string& faults, int times) {
    return testsupport::requestServerControl(server().baseURL() + "/__arm?path=" + path +
                                             "&times=" + std::to_string(times) + "&" + faults);
}

void AdCoreTest::settle(double realSeconds) {
    // The condition is never true, so the loop always runs for the full realSeconds.
    platform::RunLoop::main().runUntil([] { return false; }, realSeconds);
}

void AdCoreTest::advanceWithoutWaiting(double seconds) {
    auto& loop = platform::RunLoop::main();
    double limit = loop.settleLimit();
    // With a settle limit of 0 the advance does not wait for answers; the old limit is restored so
    // later advances settle as before.
    loop.setSettleLimit(0);
    loop.advance(seconds);
    loop.setSettleLimit(limit);
}

} // namespace adscoretest

#pragma once
// What the ad benchmarks share: a publisher that asks for a test text ad and counts what comes,
// and one local ad server with one scratch documents directory for the whole run, so caches
// stay warm (French, so the strings file is fetched and cached too).

#include "ads/core/TapvertAdServers.h"
#include "ads/core/TapvertDelegate.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/UserLocale.h"
#include "platform/ui/core/Application.h"
#include "tests/support/DevServerProcess.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace benchsupport {

class BenchPublisher : public tapvert::TapvertDelegate {
public:
    int received = 0;
    int failed = 0;
    std::optional<std::string> publisherId() override { return std::string("a1f0c3e9d27b58a"); }
    bool useTestAd() override { return true; }
    std::optional<std::string> testAdAction() override { return std::string("text"); }
    void didReceiveAd(tapvert::TapvertView&) override { ++received; }
    void didFailToReceiveAd(tapvert::TapvertView&) override { ++failed; }
};

// Started on first use; `name` tells the scratch directories of the programs apart.
inline testsupport::DevServerProcess& benchAdServer(const std::string& name) {
    static auto* process = [&] {
        std::string pattern = "/tmp/" + name + "-XXXXXX";
        if (::mkdtemp(pattern.data())) platform::FileSystem::setDocumentsDirectoryOverride(pattern);
        platform::UserLocale::setOverride(platform::UserLocale{{"fr"}, "fr_FR"});
        platform::Application::shared().setLaunchesURLs(false);
        auto* started = new testsupport::DevServerProcess();
        tapvert::TapvertAdServers::useAdServer(started->baseURL());
        return started;
    }();
    return *process;
}

} // namespace benchsupport

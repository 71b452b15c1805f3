#pragma once
// The soak: the soundboard's ad cycle, in-process on the manual clock against the local ad
// server, refresh after refresh, each with a fault drawn at random (from a seed, so a failing
// run can be replayed), a random kind of ad and, most of the time, a tap on it that goes where
// the ad's action says (alerts are answered; web pages, with no display, go to the recorded
// system URL handler; contacts to a scratch address book).
//
// It checks what a user would notice over hours: every ad request ends, a failed one keeps
// the ad on screen, every click answer that arrives is handled once and every click ends, and
// memory does not creep: each relaunch frees the old app's banner, controller and window, and
// resident memory on a fresh app after the last cycle is within a megabyte of the same after
// cycle 10 (the first cycles tour every kind of ad and destination, to warm every cache).
// Main thread only; one run per process.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace platform {
class Compositor;
class View;
class Window;
}
namespace testsupport {
class DevServerProcess;
}
namespace tapvert {
class TapvertAd;
class TapvertController;
}

namespace soak {

class SoakAppDelegate;

struct SoakOptions {
    int cycles = 1000;
    uint64_t seed = 1;
    // The memory check needs a run long enough to mean something, and a build whose
    // allocator is the program's own.
    int memoryBaselineCycle = 10;
    int memoryCheckMinimumCycles = 1000;
    double memoryToleranceBytes = 1024 * 1024;
    bool verbose = false;
};

class SoakRun {
public:
    explicit SoakRun(SoakOptions options);
    ~SoakRun();
    SoakRun(const SoakRun&) = delete;
    SoakRun& operator=(const SoakRun&) = delete;

    // Runs every cycle, releases everything, prints the figures; answers the exit status.
    int run();

    // What goes wrong on purpose, and where.
    enum class Fault { None, Refused, TimeOut, ClientError, ServerError, Truncated, Malformed, Huge, Drip, RedirectLoop };
    enum class Target { AdRequest, Click };
    static const char* name(Fault fault);

private:
    // One ad request the soak watched, from the refresh (or launch) that made it.
    struct Request {
        Fault fault = Fault::None;
        std::string selector;
        std::weak_ptr<tapvert::TapvertAd> shownBefore; // the ad on screen when it was made
        int finalState = -1;                             // 6 loaded, 7 failed, -1 not ended
        int failures = 0;
    };

    bool setUp();
    // A new app; its first ad is `firstAd` ("kind:action") or a random one.
    void launch(const char* firstAd = nullptr);
    void terminateApp();
    void runCycle(int cycle);
    void chooseAd(bool allowBanner);
    void chooseFault();
    bool armServer(const std::string& path, const std::string& faults);
    bool serverControl(const std::string& pathAndQuery);
    // Watches the ad that a refresh (or launch) has just asked for.
    void watchRequest(const std::shared_ptr<tapvert::TapvertAd>& ad);
    void watchController();
    // Moves the clock, then draws the screen as a display would: ads count time from their
    // first draw, and banners fire their pixels on it.
    void step(double seconds);
    void tapBanner();
    void answerAlerts();
    void closeScreens();
    void measureMemory(size_t& bytes);
    // Relaunches the app, then measures.
    void measureMemoryOnAFreshApp(size_t& bytes);
    void checkRequestsEnded();
    // A terminated app's banner, controller and window must be gone by the next cycle: a
    // reference cycle among them would otherwise grow memory with every launch.
    void checkRetiredAppFreed();
    void fail(const std::string& message);
    int report(double wallSeconds);
    std::shared_ptr<tapvert::TapvertController> controller() const;

    SoakOptions options_;
    std::mt19937_64 random_;
    std::unique_ptr<testsupport::DevServerProcess> server_;
    std::unique_ptr<platform::Compositor> compositor_;
    std::string documents_;
    std::shared_ptr<SoakAppDelegate> app_;
    unsigned closedPort_ = 0;

    // This cycle's choices.
    std::string kind_;
    std::string action_;
    Fault fault_ = Fault::None;
    Target target_ = Target::AdRequest;

    std::vector<std::shared_ptr<Request>> requests_;
    // The fault each click in flight went out with, by ad, in the order they went out.
    std::map<const tapvert::TapvertAd*, std::deque<Fault>> clickFaults_;
    bool clickFaultUsed_ = false; // the fault armed for this cycle's click went with a click
    std::map<std::string, int> faultsInjected_;  // "fault on target"
    std::map<std::string, int> faultsSeen_;      // the request failed, or the click did
    std::map<std::string, int> adsShown_;        // by kind
    std::map<std::string, int> clicksByAction_;
    int launches_ = 0;
    struct RetiredApp {
        int launch = 0;
        std::weak_ptr<tapvert::TapvertController> controller;
        std::weak_ptr<platform::View> banner;
        std::weak_ptr<platform::Window> window;
    };
    std::vector<RetiredApp> retiredApps_;
    int cyclesRun_ = 0;
    int taps_ = 0;
    int clicksSent_ = 0;
    int clickAnswersArrived_ = 0;
    int clicksDispatchedAnswered_ = 0;
    int clicksDispatchedFailed_ = 0;
    int alertsAnswered_ = 0;
    size_t urlsOpened_ = 0;
    size_t rssAtBaseline_ = 0;
    size_t rssAtEnd_ = 0;
    std::vector<std::string> failures_;
};

} // namespace soak

#include "tests/soak/SoakRun.h"

#include "ads/core/TapvertAd.h"
#include "ads/core/TapvertController.h"
#include "ads/core/TapvertITunesURLCleaner.h"
#include "ads/core/TapvertView.h"
#include "ads/core/TapvertViewInternal.h"
#include "ads/landing/TapvertModalViewController.h"
#include "ads/landing/TapvertSearchViewController.h"
#include "ads/views/TapvertSearchAdView.h"
#include "platform/contacts/AddressBook.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/controls/Keyboard.h"
#include "platform/ui/controls/ModalPanel.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/core/Bundle.h"
#include "platform/ui/core/Compositor.h"
#include "tests/soak/SoakAppDelegate.h"
#include "tests/support/DevServerProcess.h"
#include "tests/support/ServerControl.h"

#include <malloc.h>
#include <unistd.h>
#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime (gcc installs no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace soak {

namespace {

// The sanitizer's allocator keeps its own books: glibc's figures stay at zero there.
size_t heapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 heap = ::mallinfo2();
    return heap.uordblks + heap.hblkhd;
#endif
}

using platform::RunLoop;
using tapvert::TapvertAd;

// While an exchange hangs on purpose, the loop waits this long (real time) at each step for
// it before moving the clock; loopback answers come well within it.
constexpr double kSettleLimit = 0.15;
constexpr platform::Point kBannerCentre{160, 456};

RunLoop& loop() { return RunLoop::main(); }

void advanceTo(double when) {
    double now = loop().now();
    if (when > now) loop().advance(when - now);
}

// Moves the clock in 5-second steps until `done`, for no longer than an exchange may last (its
// 60-second time-out, and a step).
template <typename Done>
void advanceUntil(Done done) {
    for (int step = 0; step < 13 && !done(); ++step) loop().advance(5);
}

size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

std::string megabytes(double bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f MB", bytes / (1024.0 * 1024.0));
    return text;
}

} // namespace

const char* SoakRun::name(Fault fault) {
    switch (fault) {
    case Fault::None: return "none";
    case Fault::Refused: return "refused";
    case Fault::TimeOut: return "time-out";
    case Fault::ClientError: return "4xx";
    case Fault::ServerError: return "5xx";
    case Fault::Truncated: return "truncated";
    case Fault::Malformed: return "malformed";
    case Fault::Huge: return "50 MB";
    case Fault::Drip: return "slow drip";
    case Fault::RedirectLoop: return "redirect loop";
    }
    return "?";
}

SoakRun::SoakRun(SoakOptions options) : options_(options), random_(options.seed) {}

SoakRun::~SoakRun() {
    terminateApp();
    server_.reset();
    platform::FileSystem::setDocumentsDirectoryOverride(std::nullopt);
    std::error_code ignored;
    if (!documents_.empty()) std::filesystem::remove_all(documents_, ignored);
}

std::shared_ptr<tapvert::TapvertController> SoakRun::controller() const {
    if (!app_ || !app_->tapvertAd()) return nullptr;
    return std::static_pointer_cast<tapvert::TapvertViewInternal>(app_->tapvertAd())->controller();
}

void SoakRun::fail(const std::string& message) {
    std::fprintf(stderr, "soak: FAILED (cycle %d): %s\n", cyclesRun_, message.c_str());
    failures_.push_back(message);
}

// ---------------------------------------------------------------- set-up

bool SoakRun::setUp() {
    loop().useManualClock();
    loop().setSettleLimit(kSettleLimit);

    std::string pattern = "/tmp/tapvert-soak-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        std::fprintf(stderr, "soak: cannot make a scratch directory\n");
        return false;
    }
    documents_ = pattern;
    // The ad library's caches and the contacts the soak adds stay in the scratch directory.
    platform::FileSystem::setDocumentsDirectoryOverride(documents_);
    platform::AddressBook::setStoreForTesting(platform::AddressBook::Store::VCardFile);
    platform::Bundle::main().setResourceDirectory(TOLLYWUMP_SOURCE_DIR "/resources");
    tapvert::TapvertITunesURLCleaner::addStoreHost("localhost");

    server_ = std::make_unique<testsupport::DevServerProcess>();
    if (!server_->isRunning()) {
        std::fprintf(stderr, "soak: the local ad server did not start: %s\n", server_->startError().c_str());
        return false;
    }
    closedPort_ = testsupport::closedLoopbackPort();
    compositor_ = std::make_unique<platform::Compositor>();
    return true;
}

void SoakRun::launch(const char* firstAd) {
    auto& application = platform::Application::shared();
    application.resetForTesting();
    // The system's URL handler only records: web pages, the store and calls go nowhere real.
    application.setLaunchesURLs(false);
    serverControl("/__reset");
    tollywump::AppOptions options;
    options.adServer = server_->baseURL();
    app_ = std::make_shared<SoakAppDelegate>(options);
    fault_ = Fault::None;
    target_ = Target::AdRequest;
    chooseAd(false);
    app_->selector = firstAd ? std::string(firstAd) : kind_ + ":" + action_;
    ++launches_;
    application.launch(app_);
    watchController();
    if (auto c = controller()) watchRequest(c->currentlyDisplayedAd());
    // The first ad (no fault) arrives with the loop's next settle.
    step(1);
    if (!app_->autoslider()) fail("the first ad of launch " + std::to_string(launches_) + " did not arrive");
}

void SoakRun::measureMemoryOnAFreshApp(size_t& bytes) {
    // What the last app kept (the latest search screen, browser and canvas, its ads' pictures)
    // differs from moment to moment; a new app showing a text ad is the same state at both ends
    // of the run, and whatever the run leaked is still there. The app's requests end first
    // (within their time-out): a relaunch must not cut one short.
    serverControl("/__reset");
    if (app_) app_->endpoint.reset();
    advanceUntil([this] {
        return std::none_of(requests_.begin(), requests_.end(), [](const auto& request) { return request->finalState < 0; });
    });
    terminateApp();
    launch("text:url");
    measureMemory(bytes);
}

void SoakRun::terminateApp() {
    if (!app_) return;
    // A click still waiting for its answer ends first (within its time-out): the app never
    // drops its banner under a click, only the soak's relaunch would.
    advanceUntil([this] { return clicksSent_ == clicksDispatchedAnswered_ + clicksDispatchedFailed_; });
    closeScreens();
    platform::ModalPanel::dismissAllForTesting();
    auto& application = platform::Application::shared();
    urlsOpened_ += application.openedURLs().size();
    retiredApps_.push_back({launches_, controller(), app_->tapvertAd(), app_->window()});
    application.terminate();
    application.resetForTesting();
    app_.reset();
    platform::Keyboard::shared().resetForTesting();
    // Flips, click feedback and late answers of the old banner run out.
    loop().advance(2);
}

// ---------------------------------------------------------------- choices

void SoakRun::chooseAd(bool allowBanner) {
    // Image banners stop refreshes until the app makes a new banner, so they come less often.
    static const char* kinds[] = {"text", "text", "search", "markup", "markup", "banner"};
    static const char* actions[] = {"url", "app", "itunes", "canvas", "call", "contact", "system"};
    do {
        kind_ = kinds[random_() % std::size(kinds)];
    } while (!allowBanner && kind_ == "banner");
    // A search ad's click is its query, which lands on a results page.
    action_ = kind_ == "search" ? "url" : actions[random_() % std::size(actions)];
}

void SoakRun::chooseFault() {
    // Half the cycles run clean, so that ads and clicks get through as often as they fail.
    static const Fault faults[] = {Fault::Refused, Fault::TimeOut,   Fault::ClientError, Fault::ServerError, Fault::Truncated,
                                   Fault::Malformed, Fault::Huge, Fault::Drip, Fault::RedirectLoop};
    fault_ = Fault::None;
    target_ = Target::AdRequest;
    if (random_() % 2 == 0) return;
    fault_ = faults[random_() % std::size(faults)];
    // A click's address comes from the ad, so only the ad server can refuse.
    if (fault_ != Fault::Refused && random_() % 3 == 0) target_ = Target::Click;
}

// ---------------------------------------------------------------- the local ad server

bool SoakRun::serverControl(const std::string& pathAndQuery) {
    return testsupport::requestServerControl(server_->baseURL() + pathAndQuery);
}

bool SoakRun::armServer(const std::string& path, const std::string& faults) {
    return serverControl("/__arm?path=" + path + "&times=1&" + faults);
}

// ---------------------------------------------------------------- watching

void SoakRun::watchController() {
    auto c = controller();
    if (!c) return;
    tapvert::TapvertController::Tracing tracing;
    tracing.clickHandled = [this](const std::shared_ptr<TapvertAd>& ad, bool answered) {
        ++(answered ? clicksDispatchedAnswered_ : clicksDispatchedFailed_);
        if (options_.verbose)
            std::fprintf(stderr, "soak: click of ad %p handled, %s\n", static_cast<void*>(ad.get()),
                         answered ? "answered" : "failed");
        auto faults = clickFaults_.find(ad.get());
        if (faults == clickFaults_.end() || faults->second.empty()) {
            fail("a click result came for a click that did not go out");
            return;
        }
        Fault fault = faults->second.front();
        faults->second.pop_front();
        if (faults->second.empty()) clickFaults_.erase(faults);
        if (fault == Fault::None) return;
        if (answered)
            fail(std::string("a click whose answer had the fault ") + name(fault) + " was answered");
        else
            ++faultsSeen_[std::string(name(fault)) + " on a click"];
    };
    c->setTracing(std::move(tracing));
}

void SoakRun::watchRequest(const std::shared_ptr<TapvertAd>& ad) {
    if (!ad) return;
    auto request = std::make_shared<Request>();
    request->fault = target_ == Target::AdRequest ? fault_ : Fault::None;
    request->selector = app_->selector;
    if (auto c = controller(); c && c->currentlyDisplayedAd() != ad) request->shownBefore = c->currentlyDisplayedAd();
    requests_.push_back(request);
    std::weak_ptr<Request> weak = request;
    std::string kind = kind_;
    TapvertAd::Tracing tracing;
    tracing.stateChanged = [this, weak, kind](int state) {
        auto request = weak.lock();
        if (!request) return;
        if (state == TapvertAd::kStateFailed) {
            ++request->failures;
            if (request->finalState < 0) request->finalState = state;
            // Once the controller has taken the failure in, the ad shown before still shows.
            if (!request->shownBefore.expired()) {
                loop().post([this, weak] {
                    auto request = weak.lock();
                    auto c = controller();
                    if (request && c && c->currentlyDisplayedAd() != request->shownBefore.lock())
                        fail("a failed ad request (" + request->selector + ") took the ad on screen away");
                });
            }
        } else if (state == TapvertAd::kStateReady && request->finalState < 0) {
            request->finalState = state;
            ++adsShown_[kind];
        }
    };
    std::weak_ptr<TapvertAd> weakAd = ad;
    tracing.clickSent = [this, weakAd](const std::optional<std::string>&) {
        ++clicksSent_;
        // The armed fault hits the first click request of the cycle.
        Fault fault = Fault::None;
        if (target_ == Target::Click && !clickFaultUsed_) {
            fault = fault_;
            clickFaultUsed_ = true;
            if (fault != Fault::None) ++faultsInjected_[std::string(name(fault)) + " on a click"];
        }
        if (auto ad = weakAd.lock()) {
            clickFaults_[ad.get()].push_back(fault);
            if (options_.verbose)
                std::fprintf(stderr, "soak: click sent by ad %p (%zu in flight), fault %s\n", static_cast<void*>(ad.get()),
                             clickFaults_[ad.get()].size(), name(fault));
        }
    };
    tracing.clickAnswered = [this](const json::JSONDictionary&) { ++clickAnswersArrived_; };
    ad->setTracing(std::move(tracing));
}

// ---------------------------------------------------------------- one cycle

void SoakRun::checkRetiredAppFreed() {
    for (const RetiredApp& retired : retiredApps_) {
        for (auto [what, alive] : {std::pair{"controller", !retired.controller.expired()},
                                   std::pair{"banner", !retired.banner.expired()},
                                   std::pair{"window", !retired.window.expired()}}) {
            if (alive) fail("the " + std::string(what) + " of launch " + std::to_string(retired.launch) + " outlived its app");
        }
    }
    retiredApps_.clear();
}

void SoakRun::runCycle(int cycle) {
    checkRetiredAppFreed();
    if (!app_ || !app_->tapvertAd() || !app_->autoslider()) {
        terminateApp();
        launch();
        if (!app_->autoslider()) return;
    }
    serverControl("/__reset");
    app_->endpoint.reset();
    // The first cycles tour every kind of ad and destination once, fault-free, so that the memory
    // baseline is taken with every one-time start-up (fonts, pictures, screens, a relaunch) behind it.
    static const std::pair<const char*, const char*> tour[] = {
        {"text", "url"},   {"markup", "canvas"}, {"search", "url"},    {"markup", "contact"}, {"text", "call"},
        {"markup", "itunes"}, {"text", "app"},   {"markup", "system"}, {"banner", "url"}};
    const bool touring = cycle <= static_cast<int>(std::size(tour));
    if (touring) {
        kind_ = tour[cycle - 1].first;
        action_ = tour[cycle - 1].second;
        fault_ = Fault::None;
        target_ = Target::AdRequest;
    } else {
        chooseAd(true);
        chooseFault();
    }
    clickFaultUsed_ = false;
    app_->selector = kind_ + ":" + action_;
    std::string faultName = std::string(name(fault_)) + (target_ == Target::Click ? " on a click" : " on an ad request");
    // A click's fault counts once a click takes it (see watchRequest).
    if (fault_ != Fault::None && target_ == Target::AdRequest) ++faultsInjected_[faultName];

    const char* path = target_ == Target::Click ? "/click" : "/ad_source.php";
    const char* statusCodes4xx[] = {"400", "403", "404", "410"};
    const char* statusCodes5xx[] = {"500", "502", "503"};
    bool armed = true;
    switch (fault_) {
    case Fault::None: break;
    case Fault::Refused:
        app_->endpoint = "http://127.0.0.1:" + std::to_string(closedPort_) + "/ad_source.php";
        break;
    case Fault::TimeOut: armed = armServer(path, "delay=600"); break;
    case Fault::ClientError: armed = armServer(path, std::string("status=") + statusCodes4xx[random_() % 4]); break;
    case Fault::ServerError: armed = armServer(path, std::string("status=") + statusCodes5xx[random_() % 3]); break;
    case Fault::Truncated: armed = armServer(path, "truncate=20"); break;
    case Fault::Malformed: armed = armServer(path, "malformed=1"); break;
    case Fault::Huge: armed = armServer(path, "large=52428800"); break;
    case Fault::Drip: armed = armServer(path, "drip=0.5"); break;
    case Fault::RedirectLoop: armed = armServer(path, "redirect_loop=1"); break;
    }
    if (!armed) fail(std::string("the local ad server would not arm ") + name(fault_));
    if (options_.verbose)
        std::fprintf(stderr, "soak: cycle %d: %s, %s\n", cycle, app_->selector.c_str(), faultName.c_str());

    // The refresh: a timer of ours at the same instant fires just after it, before any answer
    // can arrive, and watches the ad it asked for.
    const double refreshAt = app_->autoslider()->fireDate();
    auto watcher = platform::Timer::scheduled(refreshAt - loop().now(), false, [this](platform::Timer&) {
        if (auto c = controller()) watchRequest(c->loadingAd());
    });
    advanceTo(refreshAt);
    // The flip (0.7 s), then a moment to see the new ad (a markup ad ignores touches for
    // half a second after its first draw).
    for (double moment : {0.35, 0.5, 0.6}) step(moment);
    if (watcher->isValid()) fail("the refresh did not come when the app's timer said");

    if (random_() % 4 != 0 || touring) tapBanner();
    closeScreens();

    // An image banner stays until the app makes a new banner; a new launch does.
    // (The controller is not held across the relaunch, so the old one can be seen to go.)
    const bool imageBanner = [this] {
        auto c = controller();
        return c && c->currentlyDisplayedAd() && c->currentlyDisplayedAd()->medium() == TapvertAd::kMediumImageBanner;
    }();
    if (imageBanner) {
        terminateApp();
        launch();
    }
}

void SoakRun::step(double seconds) {
    loop().advance(seconds);
    compositor_->frame();
}

void SoakRun::tapBanner() {
    auto c = controller();
    auto banner = app_->tapvertAd();
    if (!c || !banner || !banner->superview()) return;
    auto shown = c->currentlyDisplayedAd();
    if (shown) ++clicksByAction_[shown->medium() == TapvertAd::kMediumSearch ? "search" : shown->action().value_or("?")];
    ++taps_;
    auto& application = platform::Application::shared();
    application.sendTouch(platform::TouchPhase::Began, kBannerCentre);
    application.sendTouch(platform::TouchPhase::Ended, kBannerCentre);
    step(1.2); // the search screen slides in; a click's answer arrives
    if (tapvert::TapvertModalViewController::onScreenModalViewController() == c->searchController() && c->searchController()) {
        for (char letter : std::string("piz")) {
            application.insertText(std::string(1, letter));
            step(0.2);
        }
        application.handleKeyPress(platform::KeyName::Return);
        step(1.5);
    }
    answerAlerts();
    step(2.0); // destinations open, click feedback ends
    if (options_.verbose)
        std::fprintf(stderr, "soak: tapped %s (medium %d, state %d): %d clicks sent so far\n",
                     shown ? shown->action().value_or("?").c_str() : "nothing", shown ? shown->medium() : -1,
                     shown ? shown->state() : -1, clicksSent_);
}

void SoakRun::answerAlerts() {
    // A call's or a contact's confirmation: yes or no, at random; then whatever it showed next.
    for (int round = 0; round < 3; ++round) {
        auto panels = platform::ModalPanel::shownPanels();
        if (panels.empty()) return;
        for (const auto& panel : panels) {
            int button = random_() % 3 == 0 && panel->cancelButtonIndex() != platform::ModalPanel::kNoButton
                             ? panel->cancelButtonIndex()
                             : panel->defaultButtonIndex();
            panel->clickButtonAtIndex(button);
            ++alertsAnswered_;
        }
        step(1.0);
    }
}

void SoakRun::closeScreens() {
    if (auto shown = tapvert::TapvertModalViewController::onScreenModalViewController()) {
        shown->relinquishScreen();
        step(1.5);
    }
}

// ---------------------------------------------------------------- checks

void SoakRun::measureMemory(size_t& bytes) {
    // Freed memory the allocator still holds is not the program's; both figures are taken alike.
    ::malloc_trim(0);
    bytes = residentBytes();
}

void SoakRun::checkRequestsEnded() {
    for (size_t i = 0; i < requests_.size(); ++i) {
        const Request& request = *requests_[i];
        std::string what = "ad request " + std::to_string(i + 1) + " (" + request.selector + ", fault " +
                           name(request.fault) + ")";
        if (request.finalState < 0) {
            fail(what + " never ended");
            continue;
        }
        if (request.failures > 1) fail(what + " failed " + std::to_string(request.failures) + " times");
        bool failed = request.finalState == TapvertAd::kStateFailed;
        if (request.fault != Fault::None && !failed) fail(what + " loaded despite its fault");
        if (request.fault == Fault::None && failed) fail(what + " failed without a fault");
        if (request.fault != Fault::None && failed) ++faultsSeen_[std::string(name(request.fault)) + " on an ad request"];
    }
}

// ---------------------------------------------------------------- the run

int SoakRun::run() {
    std::printf("soak: seed %" PRIu64 ", %d cycles (replay with --seed %" PRIu64 " --cycles %d)\n", options_.seed,
                options_.cycles, options_.seed, options_.cycles);
    std::fflush(stdout);
    auto start = std::chrono::steady_clock::now();
    if (!setUp()) return 2;
    launch();

    for (int cycle = 1; cycle <= options_.cycles; ++cycle) {
        runCycle(cycle);
        cyclesRun_ = cycle;
        if (cycle == options_.memoryBaselineCycle) measureMemoryOnAFreshApp(rssAtBaseline_);
        if (cycle % 100 == 0) {
            size_t rss = 0;
            measureMemory(rss);
            std::printf("soak: %d cycles, %.0f s, resident %s (heap in use %s), %zu timers scheduled\n", cycle,
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                        megabytes(double(rss)).c_str(), megabytes(double(heapInUse())).c_str(),
                        loop().scheduledTimerCount());
            std::fflush(stdout);
        }
    }
    // Whatever is still in flight ends within the HTTP time-out.
    loop().advance(61);

    checkRequestsEnded();
    measureMemoryOnAFreshApp(rssAtEnd_);
    terminateApp();
    checkRetiredAppFreed();
    // Every click that went out ended once at the controller, and every answer that arrived
    // was dispatched once.
    if (clicksDispatchedAnswered_ != clickAnswersArrived_)
        fail(std::to_string(clickAnswersArrived_) + " click answers arrived but " +
             std::to_string(clicksDispatchedAnswered_) + " were dispatched");
    if (clicksDispatchedAnswered_ + clicksDispatchedFailed_ != clicksSent_)
        fail(std::to_string(clicksSent_) + " clicks went out but " +
             std::to_string(clicksDispatchedAnswered_ + clicksDispatchedFailed_) + " ended");
    if (!clickFaults_.empty()) fail(std::to_string(clickFaults_.size()) + " ads have clicks that never ended");

    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return report(wall);
}

int SoakRun::report(double wallSeconds) {
#if defined(__SANITIZE_ADDRESS__)
    const bool sanitized = true;
#else
    const bool sanitized = false;
#endif
    std::printf("soak: %d cycles in %.0f s wall time, %.0f s on the manual clock, %d launches\n", cyclesRun_,
                wallSeconds, loop().now() - platform::ManualClock::kDefaultStart, launches_);
    std::printf("soak: ad requests watched: %zu\n", requests_.size());
    for (const auto& [kind, count] : adsShown_) std::printf("soak:   ads loaded, %s: %d\n", kind.c_str(), count);
    for (const auto& [fault, count] : faultsInjected_) {
        auto seen = faultsSeen_.find(fault);
        std::printf("soak:   fault %s: %d injected%s\n", fault.c_str(), count,
                    seen == faultsSeen_.end() ? "" : (", " + std::to_string(seen->second) + " ended in a failure").c_str());
    }
    std::printf("soak: taps %d; taps by action:", taps_);
    for (const auto& [action, count] : clicksByAction_) std::printf(" %s %d", action.c_str(), count);
    std::printf("\nsoak: clicks sent %d, answers arrived %d, dispatched %d answered + %d failed; alerts answered %d;"
                " URLs handed to the system %zu\n",
                clicksSent_, clickAnswersArrived_, clicksDispatchedAnswered_, clicksDispatchedFailed_, alertsAnswered_,
                urlsOpened_);
    std::printf("soak: resident memory after cycle %d: %s; after cycle %d: %s (difference %s)\n",
                options_.memoryBaselineCycle, megabytes(double(rssAtBaseline_)).c_str(), cyclesRun_,
                megabytes(double(rssAtEnd_)).c_str(), megabytes(double(rssAtEnd_) - double(rssAtBaseline_)).c_str());
    bool checkMemory = !sanitized && cyclesRun_ >= options_.memoryCheckMinimumCycles && rssAtBaseline_ > 0;
    if (checkMemory && std::abs(double(rssAtEnd_) - double(rssAtBaseline_)) > options_.memoryToleranceBytes)
        fail("resident memory moved by more than " + megabytes(options_.memoryToleranceBytes));
    if (!checkMemory)
        std::printf("soak: (memory is checked only at %d cycles or more, and not in a sanitizer build)\n",
                    options_.memoryCheckMinimumCycles);
    if (failures_.empty()) {
        std::printf("soak: PASSED\n");
        return 0;
    }
    std::printf("soak: FAILED, %zu problems (seed %" PRIu64 ")\n", failures_.size(), options_.seed);
    return 1;
}

} // namespace soak

// The embedded browser against the local ad server on loopback, on real WebKit (a display is
// needed: run under xvfb-run when there is none):
//   - BM_BrowserMemory: the process's resident memory with the first ad shown before any
//     click, with the browser open on its loaded page, and 10 s after Done (goal: back within
//     10 MB of before), then what a second browser's life adds. WebKit's own web and network
//     processes are reported apart.
//   - BM_ClickAnswerToFirstPaint: from the click answer (the browser is made) to the first
//     picture of the page in the browser's web view, real time; the median as median_ms.

#include "ads/core/TapvertAdServers.h"
#include "ads/core/TapvertController.h"
#include "ads/core/TapvertDelegate.h"
#include "ads/core/TapvertView.h"
#include "ads/core/TapvertViewInternal.h"
#include "ads/landing/TapvertBrowserController.h"
#include "ads/views/TapvertSingleAdView.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserLocale.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/core/Window.h"
#include "platform/web/WebView.h"
#include "tests/support/DevServerProcess.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

class BenchPublisher : public tapvert::TapvertDelegate {
public:
    int received = 0;
    std::optional<std::string> publisherId() override { return std::string("a1f0c3e9d27b58a"); }
    bool useTestAd() override { return true; }
    std::optional<std::string> testAdAction() override { return std::string("text"); }
    void didReceiveAd(tapvert::TapvertView&) override { ++received; }
};

testsupport::DevServerProcess& server() {
    static auto* process = [] {
        char pattern[] = "/tmp/landing-bench-XXXXXX";
        if (::mkdtemp(pattern)) platform::FileSystem::setDocumentsDirectoryOverride(std::string(pattern));
        platform::UserLocale::setOverride(platform::UserLocale{{"fr"}, "fr_FR"});
        platform::Application::shared().setLaunchesURLs(false);
        auto* started = new testsupport::DevServerProcess();
        tapvert::TapvertAdServers::useAdServer(started->baseURL());
        return started;
    }();
    return *process;
}

long residentKilobytes(pid_t pid) {
    std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// WebKit's helper processes started by this one (its web and network processes).
long webKitChildrenKilobytes() {
    long total = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(stat)), {});
        auto close = text.rfind(')');
        if (close == std::string::npos || text.find("WebKit") == std::string::npos) continue;
        std::istringstream rest(text.substr(close + 2));
        char state;
        long parent = 0;
        rest >> state >> parent;
        if (parent == ::getpid()) total += residentKilobytes(std::stoi(name));
    }
    return total;
}

// A banner with its first ad in a window of its own, as the application places it.
struct Scene {
    std::shared_ptr<BenchPublisher> publisher = std::make_shared<BenchPublisher>();
    std::shared_ptr<platform::Window> window = std::make_shared<platform::Window>(platform::Rect{0, 0, 320, 480});
    std::shared_ptr<tapvert::TapvertView> banner;
    std::shared_ptr<tapvert::TapvertController> controller;

    bool load() {
        window->makeKeyAndVisible();
        banner = tapvert::TapvertView::requestAdWithDelegate(publisher);
        banner->setFrame({0, 432, 320, 48});
        window->addSubview(banner);
        controller = std::static_pointer_cast<tapvert::TapvertViewInternal>(banner)->controller();
        return platform::RunLoop::main().runUntil([&] { return publisher->received > 0; }, 30);
    }
    // Clicks the ad; answers once the browser exists (the click was answered), or null.
    std::shared_ptr<tapvert::TapvertBrowserController> click() {
        auto previous = controller->browserController();
        for (const auto& subview : banner->subviews())
            if (auto adView = std::dynamic_pointer_cast<tapvert::TapvertSingleAdView>(subview)) {
                controller->click(*adView, json::JSONDictionary{});
                break;
            }
        platform::RunLoop::main().runUntil([&] { return controller->browserController() != previous; }, 30);
        auto browser = controller->browserController();
        return browser != previous ? browser : nullptr;
    }
};

bool pagePictured(platform::WebView& webView) {
    platform::Image picture = webView.snapshot(1.0, platform::RunLoop::main().now());
    if (picture.isNull()) return false;
    return picture.pixelColor(int(webView.bounds().width()) - 10, 40).alpha > 0.5; // the page's white
}

bool ready() {
    return server().isRunning() && platform::WebView::isAvailable();
}

void BM_BrowserMemory(benchmark::State& state) {
    if (!ready()) {
        state.SkipWithError("needs the local ad server and a display");
        return;
    }
    auto& loop = platform::RunLoop::main();
    loop.useManualClock();
    for (auto _ : state) {
        Scene scene;
        if (!scene.load()) {
            state.SkipWithError("the first ad did not load");
            return;
        }
        loop.advance(2);
        malloc_trim(0);
        const long before = residentKilobytes(::getpid());

        auto browser = scene.click();
        if (!browser) {
            state.SkipWithError("the click did not open the browser");
            return;
        }
        loop.runUntil([&] { return !browser->webView()->isLoading(); }, 30);
        loop.advance(1);
        const long open = residentKilobytes(::getpid());
        const long webKitOpen = webKitChildrenKilobytes();

        browser->dismissModal();
        browser.reset();
        loop.advance(1);
        loop.advance(10);
        loop.runUntil([] { return false; }, 0.5); // WebKit lets go of the page in its own time
        malloc_trim(0);
        const long after = residentKilobytes(::getpid());

        // A second browser's life: what stays after the first is WebKit's one-time start-up
        // (its library state and shared web context), or a leak if this grows too.
        auto second = scene.click();
        if (second) {
            loop.runUntil([&] { return !second->webView()->isLoading(); }, 30);
            loop.advance(1);
            second->dismissModal();
            second.reset();
            loop.advance(11);
            loop.runUntil([] { return false; }, 0.5);
            malloc_trim(0);
            state.counters["second_browser_growth_kB"] = double(residentKilobytes(::getpid()) - after);
        }

        state.counters["rss_before_click_kB"] = double(before);
        state.counters["rss_browser_open_kB"] = double(open);
        state.counters["rss_10s_after_done_kB"] = double(after);
        state.counters["back_within_kB"] = double(after - before);
        state.counters["webkit_processes_open_kB"] = double(webKitOpen);
    }
}
BENCHMARK(BM_BrowserMemory)->Iterations(1)->Unit(benchmark::kSecond);

void BM_ClickAnswerToFirstPaint(benchmark::State& state) {
    if (!ready()) {
        state.SkipWithError("needs the local ad server and a display");
        return;
    }
    auto& loop = platform::RunLoop::main();
    loop.useRealClock();
    Scene scene;
    if (!scene.load()) {
        state.SkipWithError("the first ad did not load");
        return;
    }
    std::vector<double> seconds;
    for (auto _ : state) {
        auto browser = scene.click();
        if (!browser) {
            state.SkipWithError("the click did not open the browser");
            break;
        }
        const auto answered = std::chrono::steady_clock::now();
        bool pictured = loop.runUntil([&] { return pagePictured(*browser->webView()); }, 30);
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - answered).count());
        state.SetIterationTime(seconds.back());
        browser->dismissModal();
        loop.advance(1.0);
        if (!pictured) {
            state.SkipWithError("the page was never pictured");
            break;
        }
    }
    if (seconds.empty()) return;
    std::nth_element(seconds.begin(), seconds.begin() + seconds.size() / 2, seconds.end());
    state.counters["median_ms"] = seconds[seconds.size() / 2] * 1000.0;
}
BENCHMARK(BM_ClickAnswerToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

BENCHMARK_MAIN();

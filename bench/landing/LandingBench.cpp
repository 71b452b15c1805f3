// The embedded browser against the local ad server on loopback, on real WebKit (a display is
// needed: run under xvfb-run when there is none). The app's memory around a browser's life is
// measured by app_bench.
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
#include "bench/support/BenchAdServer.h"
#include "tests/support/DevServerProcess.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace {

using benchsupport::BenchPublisher;

testsupport::DevServerProcess& server() { return benchsupport::benchAdServer("landing-bench"); }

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

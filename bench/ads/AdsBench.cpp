// The banner against the local ad server on loopback:
//   - BM_RequestToFirstAd: requestAdWithDelegate() to didReceiveAd() for a text ad with warm
//     caches (browser icons, action icon, strings file); the median is reported as median_ms.
//   - BM_RefreshCycleMemory: the process's resident memory after 10 and after 1,000 refresh
//     cycles (30 s on the manual clock, a fresh ad, its 0.7 s flip), and the growth between.

#include "ads/core/TapvertAdServers.h"
#include "ads/core/TapvertController.h"
#include "ads/core/TapvertDelegate.h"
#include "ads/core/TapvertView.h"
#include "ads/core/TapvertViewInternal.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserLocale.h"
#include "platform/ui/core/Application.h"
#include "bench/support/BenchAdServer.h"
#include "tests/support/DevServerProcess.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>

namespace {

using benchsupport::BenchPublisher;

// Both benchmarks share this server and skip with its start error when it is not running.
testsupport::DevServerProcess& server() { return benchsupport::benchAdServer("ads-bench"); }

// Loads one banner's first ad; answers whether it arrived.
bool loadFirstAd(const std::shared_ptr<BenchPublisher>& publisher, std::shared_ptr<tapvert::TapvertView>& banner) {
    // Arrival is detected as a rise in received plus failed, waiting at most 30. Success also
    // needs failed to be zero, so after one failure every later call on this publisher answers
    // false.
    int before = publisher->received + publisher->failed;
    banner = tapvert::TapvertView::requestAdWithDelegate(publisher);
    platform::RunLoop::main().runUntil([&] { return publisher->received + publisher->failed > before; }, 30);
    return publisher->received + publisher->failed > before && publisher->failed == 0;
}

void BM_RequestToFirstAd(benchmark::State& state) {
    if (!server().isRunning()) {
        state.SkipWithError(server().startError().c_str());
        return;
    }
    // Time is measured with steady_clock, so the loop must run on real time.
    platform::RunLoop::main().useRealClock();
    auto publisher = std::make_shared<BenchPublisher>();
    std::shared_ptr<tapvert::TapvertView> banner;
    // This untimed load fills the caches; its duration is not recorded.
    if (!loadFirstAd(publisher, banner)) { // warms the caches
        state.SkipWithError("the first ad did not load");
        return;
    }
    std::vector<double> seconds;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        bool loaded = loadFirstAd(publisher, banner);
        // The time is stored before the success check, so a failed load's time is kept for the
        // median but not reported as iteration time.
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!loaded) {
            state.SkipWithError("an ad did not load");
            break;
        }
        state.SetIterationTime(seconds.back());
    }
    if (seconds.empty()) return;
    // A partial sort that only puts the middle element in place; with 4 samples the median taken
    // is index 2, the upper of the two middle ones.
    std::nth_element(seconds.begin(), seconds.begin() + seconds.size() / 2, seconds.end());
    state.counters["median_ms"] = seconds[seconds.size() / 2] * 1000.0;
}
BENCHMARK(BM_RequestToFirstAd)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

long residentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    // The second field of statm is resident pages; with 4096-byte pages each is 4 kB, so 1,000
    // pages gives 4,000.
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

void BM_RefreshCycleMemory(benchmark::State& state) {
    if (!server().isRunning()) {
        state.SkipWithError(server().startError().c_str());
        return;
    }
    auto& loop = platform::RunLoop::main();
    // The manual clock lets advance(30) run a refresh cycle's timers without waiting 30 real
    // seconds.
    loop.useManualClock();
    for (auto _ : state) {
        auto publisher = std::make_shared<BenchPublisher>();
        std::shared_ptr<tapvert::TapvertView> banner;
        if (!loadFirstAd(publisher, banner)) {
            state.SkipWithError("the first ad did not load");
            return;
        }
        // The internal controller exposes which ad is shown and whether a load is in progress.
        auto controller = std::static_pointer_cast<tapvert::TapvertViewInternal>(banner)->controller();
        long after10 = 0;
        int swapped = 0;
        for (int cycle = 1; cycle <= 1000; ++cycle) {
            loop.advance(30);
            auto shown = controller->currentlyDisplayedAd();
            banner->requestFreshAd();
            loop.runUntil([&] { return !controller->loadingAd(); }, 30);
            loop.advance(0.7); // the flip ends and the old view goes
            // Counts cycles in which the displayed ad object changed.
            swapped += controller->currentlyDisplayedAd() != shown;
            if (cycle == 10) {
                // Returns free heap to the system so resident memory reflects live allocations at
                // both readings.
                malloc_trim(0);
                after10 = residentKilobytes();
            }
        }
        malloc_trim(0);
        long after1000 = residentKilobytes();
        state.counters["rss_after_10_kB"] = double(after10);
        state.counters["rss_after_1000_kB"] = double(after1000);
        state.counters["growth_kB"] = double(after1000 - after10);
        state.counters["ads_swapped"] = double(swapped);
    }
}
// One iteration, since its body already runs the 1,000 cycles.
BENCHMARK(BM_RefreshCycleMemory)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();

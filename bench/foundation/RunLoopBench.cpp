// The run loop's own costs: scheduling and firing timers on the manual clock, and handing
// work from a second thread to the main thread.

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

using platform::RunLoop;
using platform::Timer;

static void ScheduleAndFireTimers(benchmark::State& state) {
    RunLoop& loop = RunLoop::main();
    loop.useManualClock();
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        int fired = 0;
        for (int i = 0; i < count; ++i) {
            // Spread deadlines so the schedule really has to order them.
            Timer::scheduled(1.0 + (i * 7919 % count) * 1e-4, false, [&fired](Timer&) { ++fired; });
        }
        loop.advance(100.0);
        if (fired != count) state.SkipWithError("not every timer fired");
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(ScheduleAndFireTimers)->Arg(100000)->Unit(benchmark::kMillisecond);

static void PostFromSecondThread(benchmark::State& state) {
    RunLoop& loop = RunLoop::main();
    loop.useManualClock();
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::atomic<int> ran{0};
        std::thread producer([&] {
            for (int i = 0; i < count; ++i) loop.post([&ran] { ran.fetch_add(1, std::memory_order_relaxed); });
        });
        loop.runUntil([&] { return ran.load() == count; }, 120.0);
        producer.join();
        if (ran.load() != count) state.SkipWithError("not every hand-off ran");
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(PostFromSecondThread)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

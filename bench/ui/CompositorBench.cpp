// What the screen costs: one full frame of the soundboard at scale 1 and 2, and the time
// from start to the first frame headless, in-process and as a whole program run.

#include "app/ZOKAAppDelegate.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/core/Bundle.h"
#include "platform/ui/core/Compositor.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace platform;

namespace {

void launchSoundboard() {
    RunLoop::main().useManualClock();
    Application::shared().resetForTesting();
    Application::shared().setLaunchesURLs(false);
    Bundle::main().setResourceDirectory(TOLLYWUMP_SOURCE_DIR "/resources");
    Application::shared().launch(std::make_shared<tollywump::ZOKAAppDelegate>());
}

void BM_ComposeFullFrame(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    launchSoundboard();
    Compositor compositor(double(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(compositor.drawFrame());
    Application::shared().terminate();
    state.SetLabel("scale " + std::to_string(state.range(0)));
}
BENCHMARK(BM_ComposeFullFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Launch (window, views, pictures decoded afresh, ten sounds) to the first composed frame.
void BM_LaunchToFirstFrameInProcess(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (auto _ : state) {
        launchSoundboard();
        Compositor compositor(1.0);
        benchmark::DoNotOptimize(compositor.frame());
        state.PauseTiming();
        Application::shared().terminate();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LaunchToFirstFrameInProcess)->Unit(benchmark::kMillisecond);

// The whole program: process start, launch, first frame written as a PNG, exit.
void BM_HeadlessProgramToFirstScreenshot(benchmark::State& state) {
    auto directory = std::filesystem::temp_directory_path() / "tollywump-bench";
    std::filesystem::create_directories(directory);
    std::ofstream(directory / "first.script") << "screenshot first.png\nquit\n";
    std::string command = "cd '" + directory.string() + "' && SDL_AUDIODRIVER=dummy '" TOLLYWUMP_BINARY_DIR
                          "/bin/tollywump' --headless --script first.script 2>/dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) state.SkipWithError("tollywump failed");
    }
    std::filesystem::remove_all(directory);
}
BENCHMARK(BM_HeadlessProgramToFirstScreenshot)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

BENCHMARK_MAIN();

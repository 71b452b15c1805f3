// The application as its user meets it, against the local ad server on loopback (a display
// is needed: run under xvfb-run when there is none):
//   - BM_LaunchToFirstFrame: the real program started in a window, from its exec to the
//     first frame the window presents (the line it logs then), real time; the median as
//     median_ms.
//   - BM_FrameWithBrowser, BM_FrameWithFlexAd: one frame of the window's screen, drawn by the
//     compositor the window uses (our views, plus the page's picture under the browser), at
//     scale 1 and 2, while the embedded browser is open over the soundboard, and while the
//     banner's markup ad animates (a frame every 1/60 s of the ad's clock).
//   - BM_AppMemory: the soundboard's resident memory with its first ad and no destination,
//     with the browser open on its loaded page, and 10 s after Done, then what a second
//     browser's life adds. WebKit's own web and network processes are reported apart.
// The last three run the application in this process on the manual clock, as the headless
// program does.

#include "ads/core/TapvertController.h"
#include "ads/core/TapvertViewInternal.h"
#include "ads/landing/TapvertBrowserController.h"
#include "app/ZOKAAppDelegate.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserLocale.h"
#include "platform/shell/WindowShell.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/core/Bundle.h"
#include "platform/ui/core/Compositor.h"
#include "platform/web/WebView.h"
#include "tests/support/DevServerProcess.h"

#include <benchmark/benchmark.h>

#include <glib.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace platform;

namespace {

using SteadyClock = std::chrono::steady_clock;

double medianOf(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// Our documents go to a scratch folder, never the user's; sound to SDL's dummy driver.
const std::string& scratchDirectory() {
    static const std::string directory = [] {
        char pattern[] = "/tmp/app-bench-XXXXXX";
        std::string made = ::mkdtemp(pattern) ? pattern : "/tmp";
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        FileSystem::setDocumentsDirectoryOverride(made);
        return made;
    }();
    return directory;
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

// ---- the program in a window ----

// Starts `argv` with its standard error on a pipe; answers the pid, or -1.
pid_t spawnWithErrorPipe(const std::vector<std::string>& arguments, int& errorFd) {
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    gchar** environment = g_get_environ();
    environment = g_environ_setenv(environment, "SDL_AUDIODRIVER", "dummy", FALSE);
    environment = g_environ_setenv(environment, "XDG_DATA_HOME", scratchDirectory().c_str(), TRUE);
    GPid pid = 0;
    bool started = g_spawn_async_with_pipes(nullptr, argv.data(), environment, G_SPAWN_DO_NOT_REAP_CHILD, nullptr,
                                            nullptr, &pid, nullptr, nullptr, &errorFd, nullptr);
    g_strfreev(environment);
    return started ? pid : -1;
}

// Reads `fd` until a line holds `text`, the stream ends or `seconds` pass; answers whether it came.
bool readUntilLine(int fd, const std::string& text, double seconds) {
    const auto deadline = SteadyClock::now() + std::chrono::duration<double>(seconds);
    std::string pending;
    char buffer[4096];
    while (SteadyClock::now() < deadline) {
        pollfd readable{fd, POLLIN, 0};
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
        if (::poll(&readable, 1, int(std::max<long long>(left.count(), 1))) <= 0) continue;
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) return false;
        pending.append(buffer, size_t(n));
        if (pending.find(text) != std::string::npos) return true;
        if (auto lastLine = pending.rfind('\n'); lastLine != std::string::npos) pending.erase(0, lastLine + 1);
    }
    return false;
}

void stopProgram(pid_t pid, int errorFd) {
    ::kill(pid, SIGTERM);
    ::close(errorFd); // a program that still logs while it closes gets SIGPIPE at worst
    ::waitpid(pid, nullptr, 0);
}

void BM_LaunchToFirstFrame(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("needs a display (xvfb-run)");
        return;
    }
    testsupport::DevServerProcess server;
    if (!server.isRunning()) {
        state.SkipWithError("the local ad server did not start");
        return;
    }
    const std::vector<std::string> command{TOLLYWUMP_BINARY_DIR "/bin/tollywump", "--ad-server", server.baseURL()};
    std::vector<double> seconds;
    for (auto _ : state) {
        int errorFd = -1;
        const auto started = SteadyClock::now();
        pid_t pid = spawnWithErrorPipe(command, errorFd);
        if (pid < 0) {
            state.SkipWithError("tollywump did not start");
            break;
        }
        bool shown = readUntilLine(errorFd, WindowShell::kFirstFrameLogLine, 30);
        seconds.push_back(std::chrono::duration<double>(SteadyClock::now() - started).count());
        state.SetIterationTime(seconds.back());
        stopProgram(pid, errorFd);
        if (!shown) {
            state.SkipWithError("tollywump never logged its first frame");
            break;
        }
    }
    if (!seconds.empty()) state.counters["median_ms"] = medianOf(seconds) * 1000.0;
}

// ---- the application in this process ----

// The soundboard launched against a local ad server that serves `ads` (its rotation), on the
// manual clock, as the headless program runs it.
class Soundboard {
public:
    explicit Soundboard(const std::string& ads) : server_({"--ads", ads}) {
        scratchDirectory();
        UserLocale::setOverride(UserLocale{{"fr"}, "fr_FR"});
        auto& loop = RunLoop::main();
        loop.useManualClock();
        auto& app = Application::shared();
        app.resetForTesting();
        app.setLaunchesURLs(false);
        Bundle::main().setResourceDirectory(TOLLYWUMP_SOURCE_DIR "/resources");
        if (!server_.isRunning()) return;
        tollywump::AppOptions options;
        options.adServer = server_.baseURL();
        delegate_ = std::make_shared<tollywump::ZOKAAppDelegate>(options);
        app.launch(delegate_);
    }
    ~Soundboard() {
        Application::shared().terminate();
        Application::shared().resetForTesting();
    }

    // Waits for the banner to show its first ad.
    bool showsFirstAd() {
        if (!delegate_) return false;
        return RunLoop::main().runUntil([&] { return delegate_->tapvertAd() && delegate_->tapvertAd()->superview(); },
                                        30);
    }
    // Taps the banner; answers the browser once the click has opened one, or null.
    std::shared_ptr<tapvert::TapvertBrowserController> tapBannerForBrowser() {
        auto controller = std::static_pointer_cast<tapvert::TapvertViewInternal>(delegate_->tapvertAd())->controller();
        auto previous = controller->browserController();
        const Point banner{160, tollywump::ZOKAAppDelegate::kBannerFrame.midY()};
        Application::shared().sendTouch(TouchPhase::Began, banner);
        Application::shared().sendTouch(TouchPhase::Ended, banner);
        auto& loop = RunLoop::main();
        loop.runUntil([&] { return controller->browserController() != previous; }, 30);
        auto browser = controller->browserController();
        if (browser == previous) return nullptr;
        loop.runUntil([&] { return !browser->webView()->isLoading(); }, 30);
        loop.advance(1); // the browser's slide-in is over
        return browser;
    }

private:
    testsupport::DevServerProcess server_;
    std::shared_ptr<tollywump::ZOKAAppDelegate> delegate_;
};

bool pagePictured(WebView& webView) {
    Image picture = webView.snapshot(1.0, RunLoop::main().now());
    return !picture.isNull() && picture.pixelColor(int(webView.bounds().width()) - 10, 40).alpha > 0.5;
}

// Draws frames 1/60 s of the ad's clock apart; only the drawing is timed.
void timeFrames(benchmark::State& state, double scale) {
    auto& loop = RunLoop::main();
    Compositor compositor(scale);
    std::vector<double> seconds;
    for (auto _ : state) {
        loop.advance(1.0 / 60);
        const auto started = SteadyClock::now();
        benchmark::DoNotOptimize(compositor.drawFrame());
        seconds.push_back(std::chrono::duration<double>(SteadyClock::now() - started).count());
        state.SetIterationTime(seconds.back());
    }
    std::sort(seconds.begin(), seconds.end());
    state.counters["median_ms"] = seconds[seconds.size() / 2] * 1000.0;
    state.counters["p95_ms"] = seconds[seconds.size() * 95 / 100] * 1000.0;
    state.SetLabel("scale " + std::to_string(int(scale)));
}

bool webAvailable(benchmark::State& state) {
    if (WebView::isAvailable()) return true;
    state.SkipWithError("needs a display (xvfb-run)");
    return false;
}

void BM_FrameWithBrowser(benchmark::State& state) {
    if (!webAvailable(state)) return;
    Soundboard soundboard("text");
    if (!soundboard.showsFirstAd()) {
        state.SkipWithError("the first ad did not load");
        return;
    }
    auto browser = soundboard.tapBannerForBrowser();
    if (!browser || !RunLoop::main().runUntil([&] { return pagePictured(*browser->webView()); }, 30)) {
        state.SkipWithError("the click did not show the landing page");
        return;
    }
    timeFrames(state, double(state.range(0)));
}

void BM_FrameWithFlexAd(benchmark::State& state) {
    Soundboard soundboard("markup");
    if (!soundboard.showsFirstAd()) {
        state.SkipWithError("the first ad did not load");
        return;
    }
    timeFrames(state, double(state.range(0)));
}

void BM_AppMemory(benchmark::State& state) {
    if (!webAvailable(state)) return;
    auto& loop = RunLoop::main();
    for (auto _ : state) {
        Soundboard soundboard("text");
        if (!soundboard.showsFirstAd()) {
            state.SkipWithError("the first ad did not load");
            return;
        }
        Compositor compositor(1.0);
        loop.advance(2);
        compositor.drawFrame();
        malloc_trim(0);
        const long before = residentKilobytes(::getpid());

        auto browser = soundboard.tapBannerForBrowser();
        if (!browser) {
            state.SkipWithError("the click did not open the browser");
            return;
        }
        compositor.drawFrame();
        const long open = residentKilobytes(::getpid());
        const long webKitOpen = webKitChildrenKilobytes();

        browser->dismissModal(); // what Done does
        browser.reset();
        loop.advance(1);
        loop.advance(10);
        loop.runUntil([] { return false; }, 0.5); // WebKit lets go of the page in its own time
        compositor.drawFrame();
        malloc_trim(0);
        const long after = residentKilobytes(::getpid());

        // A second browser's life: what stays after the first is WebKit's one-time start-up
        // (its library state and shared web context), or a leak if this grows too.
        if (auto second = soundboard.tapBannerForBrowser()) {
            second->dismissModal();
            second.reset();
            loop.advance(11);
            loop.runUntil([] { return false; }, 0.5);
            malloc_trim(0);
            state.counters["second_browser_growth_kB"] = double(residentKilobytes(::getpid()) - after);
        }

        state.counters["rss_no_destination_kB"] = double(before);
        state.counters["rss_browser_open_kB"] = double(open);
        state.counters["rss_10s_after_done_kB"] = double(after);
        state.counters["back_within_kB"] = double(after - before);
        state.counters["webkit_processes_open_kB"] = double(webKitOpen);
    }
}
// The memory first, while this process has started nothing else (WebKit least of all).
BENCHMARK(BM_AppMemory)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_LaunchToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_FrameWithBrowser)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_FrameWithFlexAd)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

} // namespace

BENCHMARK_MAIN();

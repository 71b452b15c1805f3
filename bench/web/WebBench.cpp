// Web view costs on loopback: the time from loadRequest() to the first frame of the screen
// that shows the page, and resident memory before the first web view, with one open, and
// after it is released, for this process and for the processes WebKit starts (its web
// process holds the page). Needs a display (xvfb-run -a build/bench/web_bench).

#include "platform/foundation/RunLoop.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/core/Compositor.h"
#include "platform/ui/core/Window.h"
#include "platform/web/WebView.h"
#include "tests/support/DevServerProcess.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

testsupport::DevServerProcess& server() {
    static testsupport::DevServerProcess process;
    return process;
}

long residentKilobytes(const std::string& pid) {
    std::ifstream status("/proc/" + pid + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return 0;
}

// Resident memory of each child process by its name (WebKitWebProcess, WebKitNetworkProcess).
std::map<std::string, long> childProcessesKilobytes() {
    std::map<std::string, long> sizes;
    const std::string self = std::to_string(getpid());
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::string pid = entry.path().filename();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(stat)), {});
        auto close = text.rfind(')');
        auto open = text.find('(');
        if (close == std::string::npos || open == std::string::npos) continue;
        std::istringstream rest(text.substr(close + 2));
        std::string state, parent;
        rest >> state >> parent;
        if (parent != self) continue;
        sizes[text.substr(open + 1, close - open - 1)] += residentKilobytes(pid);
    }
    return sizes;
}

long webKitKilobytes() {
    long total = 0;
    for (const auto& [name, kilobytes] : childProcessesKilobytes()) {
        if (name.rfind("WebKit", 0) == 0) total += kilobytes;
    }
    return total;
}

long ownKilobytes() {
    malloc_trim(0);
    return residentKilobytes("self");
}

bool ready(benchmark::State& state) {
    if (!platform::WebView::isAvailable()) {
        state.SkipWithError("no display: run under xvfb-run -a");
        return false;
    }
    if (!server().isRunning()) {
        state.SkipWithError(server().startError().c_str());
        return false;
    }
    return true;
}

// The screen's rows from `top` to `bottom` (points at scale 1), to tell which page shows.
std::string screenRows(const platform::Image& frame, int top, int bottom) {
    cairo_surface_t* surface = frame.surface();
    cairo_surface_flush(surface);
    int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    return std::string(reinterpret_cast<const char*>(data) + top * stride, size_t(bottom - top) * stride);
}

// Memory first, while no web view has been made yet in this process.
void BM_WebViewMemory(benchmark::State& state) {
    if (!ready(state)) return;
    auto& loop = platform::RunLoop::main();
    loop.useRealClock();
    for (auto _ : state) {
        long before = ownKilobytes();
        auto window = std::make_shared<platform::Window>(platform::Rect{0, 0, 320, 480});
        window->makeKeyAndVisible();
        auto view = std::make_shared<platform::WebView>(platform::Rect{0, 44, 320, 392});
        window->addSubview(view);
        auto started = std::chrono::steady_clock::now();
        view->loadRequest({*platform::URL::parse(server().baseURL() + "/"), platform::WebCachePolicy::UseProtocolCachePolicy, 30});
        loop.runUntil([&] { return !view->isLoading() && view->url(); }, 30.0);
        double coldLoad = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        loop.advance(1.0); // the picture, and whatever WebKit does right after a load
        long withView = ownKilobytes();
        long webKitWithView = webKitKilobytes();

        view.reset();
        window.reset();
        loop.advance(10.0);
        long after = ownKilobytes();
        long webKitAfter = webKitKilobytes();

        state.counters["rss_before_kB"] = double(before);
        state.counters["rss_with_view_kB"] = double(withView);
        state.counters["rss_after_release_kB"] = double(after);
        state.counters["webkit_rss_with_view_kB"] = double(webKitWithView);
        state.counters["webkit_rss_after_release_kB"] = double(webKitAfter);
        state.counters["first_load_cold_ms"] = coldLoad * 1000.0;
    }
}
BENCHMARK(BM_WebViewMemory)->Iterations(1)->Unit(benchmark::kSecond);

// A warm web view (its web process running) loads two loopback pages in turn; each iteration
// runs from loadRequest() until the screen's frame shows the page as it looked when it was
// first loaded and settled.
void BM_LoadToFirstPaint(benchmark::State& state) {
    if (!ready(state)) return;
    auto& loop = platform::RunLoop::main();
    loop.useRealClock();
    auto window = std::make_shared<platform::Window>(platform::Rect{0, 0, 320, 480});
    window->makeKeyAndVisible();
    auto view = std::make_shared<platform::WebView>(platform::Rect{0, 44, 320, 392});
    window->addSubview(view);
    platform::Compositor compositor(1.0);
    // Two small pages that look the same every time (the server's plain "not found" answers).
    const std::string pages[] = {server().baseURL() + "/bench/first", server().baseURL() + "/bench/second-page"};
    auto load = [&](const std::string& page) {
        view->loadRequest({*platform::URL::parse(page), platform::WebCachePolicy::UseProtocolCachePolicy, 30});
    };
    std::string looks[2];
    for (int i = 0; i < 2; ++i) {
        load(pages[i]);
        loop.runUntil([&] { return !view->isLoading(); }, 30.0);
        loop.advance(1.0);
        looks[i] = screenRows(compositor.frame(), 44, 436);
    }
    if (looks[0] == looks[1]) {
        state.SkipWithError("the two pages look alike");
        return;
    }
    std::vector<double> seconds;
    int n = 0;
    for (auto _ : state) {
        int page = n++ % 2;
        auto start = std::chrono::steady_clock::now();
        load(pages[page]);
        bool shown = loop.runUntil([&] { return screenRows(compositor.frame(), 44, 436) == looks[page]; }, 20.0);
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!shown) {
            state.SkipWithError("the page never reached the screen");
            break;
        }
        state.SetIterationTime(seconds.back());
    }
    if (seconds.empty()) return;
    std::nth_element(seconds.begin(), seconds.begin() + seconds.size() / 2, seconds.end());
    state.counters["median_ms"] = seconds[seconds.size() / 2] * 1000.0;
}
BENCHMARK(BM_LoadToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();

// The classic banner with a text ad of 100 characters, 100,000 and 10 MB: laying the text out
// (once per ad) and drawing the banner (every frame, with the layout kept).

#include "ads/core/TapvertAd.h"
#include "ads/core/TapvertLocalizer.h"
#include "ads/views/TapvertOldSchoolSingleAdView.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserLocale.h"
#include "platform/graphics/GraphicsContext.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace platform;
using tapvert::TapvertOldSchoolSingleAdView;

namespace {

// Words and numbers, as a hostile server's answer might hold them.
std::string textOf(size_t length) {
    // Appends numbered phrases until the text holds at least `length` bytes, then cuts it to
    // exactly `length`. For length 20: "pizza sounds 0 " gives 15 bytes, "pizza sounds 1 " brings
    // it to 30, and the resize keeps 20, ending mid-phrase.
    std::string text;
    // The 32 spare bytes hold the last phrase, which can run past `length` before the resize.
    text.reserve(length + 32);
    for (int i = 0; text.size() < length; ++i) text += "pizza sounds " + std::to_string(i) + " ";
    text.resize(length);
    return text;
}

// Draws a single flat colour at scale 1; the sizes given are the only difference between the ad's
// two images.
Image solid(Size size) {
    GraphicsContext context(size, 1.0);
    context.setFillColor(Color::rgba(1, 0.5, 0));
    context.fillRect(Rect({0, 0}, size));
    return context.makeImage();
}

std::shared_ptr<tapvert::TapvertAd> textAd(size_t length) {
    json::JSONDictionary response{{"text", json::JSONValue::fromUTF8(textOf(length))},
                                  {"6", json::JSONValue::fromUTF8("url")},
                                  {"jsonp_url", json::JSONValue::fromUTF8("http://127.0.0.1:9/click")}};
    return tapvert::TapvertAd::loadedAdForTesting(response, solid({38, 38}), solid({20, 20}), {});
}

struct Setting {
    Setting() {
        char pattern[] = "/tmp/adviews-bench-XXXXXX";
        // mkdtemp rewrites the X's in place, so `pattern` names the made folder; when it fails,
        // "/tmp" is used.
        documents = ::mkdtemp(pattern) ? pattern : "/tmp";
        FileSystem::setDocumentsDirectoryOverride(documents);
        UserLocale::setOverride(UserLocale{{"en"}, "en_US"});
        RunLoop::main().useManualClock();
    }
    ~Setting() {
        std::error_code ignored;
        // The error_code overload reports failure in `ignored` instead of throwing from the
        // destructor.
        std::filesystem::remove_all(documents, ignored);
    }
    std::string documents;
};

std::string lengthLabel(int64_t length) { return std::to_string(length) + " bytes of text"; }

void BM_TextAdLayout(benchmark::State& state) {
    Setting setting;
    // The ad is built once outside the loop, so the timing covers only setAd and the layout it
    // triggers.
    auto ad = textAd(size_t(state.range(0)));
    auto view = TapvertOldSchoolSingleAdView::create(Rect(0, 0, 320, 48));
    for (auto _ : state) {
        view->setAd(ad); // a new ad: its text is laid out again
        benchmark::DoNotOptimize(view->textAdLayout());
    }
    state.SetLabel(lengthLabel(state.range(0)));
}
// Arguments are the text lengths in bytes: 100, 100,000 and 10,000,000.
BENCHMARK(BM_TextAdLayout)->Arg(100)->Arg(100'000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);

void BM_TextAdDraw(benchmark::State& state) {
    Setting setting;
    auto view = TapvertOldSchoolSingleAdView::create(Rect(0, 0, 320, 48));
    // The ad is set before the loop, so each iteration times only the snapshot, at the manual
    // clock's current time.
    view->setAd(textAd(size_t(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(view->snapshot(1.0, RunLoop::main().now()));
    state.SetLabel(lengthLabel(state.range(0)));
}
BENCHMARK(BM_TextAdDraw)->Arg(100)->Arg(100'000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

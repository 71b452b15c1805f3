// What a flex ad costs: building a typical markup ad (the local ad server's, without its
// assets' downloads) and drawing its first frame, and drawing one frame of 50 animated views
// at scale 2 (goal: under 4 ms).

#include "ads/flex/TapvertFlexAd.h"
#include "ads/flex/TapvertFlexAdContainerView.h"
#include "json/JSONDeserializer.h"
#include "platform/foundation/RunLoop.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace platform;
using namespace tapvert;

namespace {

class IgnoringOwner : public TapvertFlexAdDelegate {
public:
    void flexAdDidLoad(TapvertFlexAd&) override {}
    void flexAd(TapvertFlexAd&, const platform::Error&) override {}
};

// The local server's markup ad, less its asset table: a gradient, pages with labels in two
// fonts and animations of several kinds, a pulsing box.
const char* kTypicalMarkup = R"({"ta": [0, 0, 320, 48], "itid": 0.5, "v": [
  {"t": "bg", "f": [0, 0, 320, 48], "bc": [0.443, 0.514, 0.631, 1.0], "ia": 0.5},
  {"t": "p", "f": [50, 0, 234, 48], "ut": "pages", "p": [
    {"v": [{"t": "l", "f": [2, 2, 230, 36], "x": "Tollywump Pro: twice the noise! Tap to read more.", "fs": 13,
            "fn": "Helvetica-Bold", "nol": 2, "ut": "text",
            "a": [{"t": "B", "kp": "opacity", "vt": "F", "fv": 0, "tv": 1, "d": 0.6, "tf": "o"}]}]},
    {"v": [{"t": "l", "f": [2, 2, 190, 36], "x": "Swipe back for more, or tap to hear it.", "fs": 12, "nol": 2,
            "a": [{"t": "B", "kp": "transform.translation.x", "vt": "F", "fv": 40, "tv": 0, "d": 0.5},
                  {"t": "K", "kp": "opacity", "vt": "F", "vs": [0, 0.4, 1], "kt": [0, 0.3, 1], "tfs": ["i", "o"]}]},
           {"t": "P", "f": [198, 8, 28, 28], "bgc": [1, 1, 1, 1],
            "a": [{"t": "B", "kp": "transform.rotation.z", "vt": "F", "fv": 0, "tv": 6.2832, "d": 2.0, "rc": 1000}]}]}]},
  {"t": "P", "f": [290, 14, 20, 20], "bgc": [1, 1, 1, 0.6], "cav": null, "ut": "action",
   "a": [{"t": "K", "kp": "transform", "vt": "T3", "vs": [[1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1],
          [1.2,0,0,0,0,1.2,0,0,0,0,1,0,0,0,0,1], [1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1]],
          "kt": [0, 0.5, 1], "tfs": ["io", "io"], "d": 1.0, "bt": 0.6}], "ag": {"rc": 1000}}]})";

json::JSONDictionary parse(const std::string& text) {
    json::JSONError error;
    return json::JSONDeserializer::deserializeAsDictionary(text, &error).dictionary();
}

void BM_BuildAndDrawTypicalMarkupAd(benchmark::State& state) {
    RunLoop::main().useManualClock();
    auto owner = std::make_shared<IgnoringOwner>();
    const json::JSONDictionary markup = parse(kTypicalMarkup);
    for (auto _ : state) {
        auto flexAd = TapvertFlexAd::create(markup, owner, {}, Rect(0, 0, 320, 48));
        benchmark::DoNotOptimize(flexAd->containerView()->snapshot(2.0, RunLoop::main().now()));
    }
}
BENCHMARK(BM_BuildAndDrawTypicalMarkupAd)->Unit(benchmark::kMillisecond);

// 50 boxes, each fading, sliding and turning at once, drawn mid-animation.
void BM_FrameWithFiftyAnimatedViews(benchmark::State& state) {
    RunLoop::main().useManualClock();
    std::string views;
    for (int i = 0; i < 50; ++i) {
        if (i) views += ",";
        views += R"({"t": "P", "f": [)" + std::to_string((i % 10) * 32) + ", " + std::to_string((i / 10) * 9) +
                 R"(, 28, 8], "bgc": [0.2, 0.4, 0.8, 1], "a": [
            {"t": "B", "kp": "opacity", "vt": "F", "fv": 0.2, "tv": 1, "d": 10},
            {"t": "B", "kp": "transform.translation.x", "vt": "F", "fv": 0, "tv": 30, "d": 10, "tf": "io"},
            {"t": "K", "kp": "transform.rotation.z", "vt": "F", "vs": [0, 1, 0], "d": 10}]})";
    }
    auto owner = std::make_shared<IgnoringOwner>();
    auto flexAd = TapvertFlexAd::create(parse(R"({"v": [)" + views + "]}"), owner, {}, Rect(0, 0, 320, 48));
    auto container = flexAd->containerView();
    auto& loop = RunLoop::main();
    container->snapshot(double(state.range(0)), loop.now()); // the first draw starts the animations
    loop.advance(5);
    for (auto _ : state) benchmark::DoNotOptimize(container->snapshot(double(state.range(0)), loop.now()));
    state.SetLabel("scale " + std::to_string(state.range(0)));
}
BENCHMARK(BM_FrameWithFiftyAnimatedViews)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

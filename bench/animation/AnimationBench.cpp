// What animation costs at drawing time: evaluating a layer's keyframe pulse, and whole
// screen frames with a banner mid-flip or a spinner turning, against the same screen still.

#include "platform/foundation/RunLoop.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/animation/Animation.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/core/Compositor.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Window.h"

#include <benchmark/benchmark.h>

using namespace platform;

namespace {

std::shared_ptr<KeyframeAnimation> pulse() {
    auto animation = KeyframeAnimation::create("transform");
    animation->values = {Transform3D::identity(), Transform3D::makeScale(1.4, 1.4, 1), Transform3D::makeScale(0.001, 0.001, 1)};
    animation->keyTimes = {0, 0.4, 1};
    animation->duration = 0.5;
    animation->fillMode = FillMode::Forwards;
    animation->removedOnCompletion = false;
    return animation;
}

void BM_PresentationStateOfAPulsingView(benchmark::State& state) {
    RunLoop::main().useManualClock();
    auto view = std::make_shared<View>(Rect(296, 14, 20, 20));
    view->layer().addAnimation(pulse(), "pulse");
    double start = RunLoop::main().now(), t = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(view->presentationState(start + t));
        t = t >= 0.6 ? 0 : t + 0.001;
    }
}
BENCHMARK(BM_PresentationStateOfAPulsingView);

// A 320 x 48 banner with a label over a full-screen window, swapped with the flip (arg 1:
// drawn 0.2 s into it, the old content turning away; arg 2: 0.5 s, the new content, pictured
// live, turning in) or left still (arg 0). Second arg: the scale.
struct BannerScreen {
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect(0, 0, 320, 480));
    std::shared_ptr<View> banner = std::make_shared<View>(Rect(0, 432, 320, 48));

    static std::shared_ptr<View> content(const Color& color, const std::string& text) {
        auto view = std::make_shared<View>(Rect(0, 0, 320, 48));
        view->setBackgroundColor(color);
        auto label = std::make_shared<Label>(Rect(51, 8, 230, 32));
        label->setText(text);
        view->addSubview(label);
        return view;
    }

    BannerScreen() {
        RunLoop::main().useManualClock();
        Application::shared().resetForTesting();
        window->setBackgroundColor(Color::white());
        window->makeKeyAndVisible();
        window->addSubview(banner);
        banner->addSubview(content(Color::rgba(0.443, 0.514, 0.631), "The old ad"));
    }
    // Into the flip by `seconds`: 0.2 shows the old content turning away, 0.5 the new turning in.
    void flip(double seconds) {
        auto old = banner->subviews().front();
        View::beginAnimations("newAd");
        View::setAnimationDuration(0.7);
        View::setAnimationTransition(ViewAnimationTransition::FlipFromRight, banner, true);
        banner->addSubview(content(Color::rgba(0.6, 0.3, 0.3), "The new ad"));
        old->removeFromSuperview();
        View::commitAnimations();
        RunLoop::main().advance(seconds);
    }
};

void BM_ScreenFrameWithBanner(benchmark::State& state) {
    BannerScreen screen;
    if (state.range(0)) screen.flip(state.range(0) == 1 ? 0.2 : 0.5);
    Compositor compositor(double(state.range(1)));
    for (auto _ : state) benchmark::DoNotOptimize(compositor.drawFrame());
    const char* what[] = {"still", "flip, old content", "flip, new content"};
    state.SetLabel(std::string(what[state.range(0)]) + ", scale " + std::to_string(state.range(1)));
    Application::shared().resetForTesting();
}
BENCHMARK(BM_ScreenFrameWithBanner)
    ->Args({0, 1})->Args({1, 1})->Args({2, 1})->Args({0, 2})->Args({1, 2})->Args({2, 2})
    ->Unit(benchmark::kMicrosecond);

// The flip's own set-up: picturing the old content, at the moment the swap starts.
void BM_StartFlip(benchmark::State& state) {
    BannerScreen screen;
    for (auto _ : state) {
        View::beginAnimations("newAd");
        View::setAnimationDuration(0.7);
        View::setAnimationTransition(ViewAnimationTransition::FlipFromRight, screen.banner, true);
        View::commitAnimations();
    }
    Application::shared().resetForTesting();
}
BENCHMARK(BM_StartFlip)->Unit(benchmark::kMicrosecond);

void BM_ScreenFrameWithSpinner(benchmark::State& state) {
    BannerScreen screen;
    auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::White);
    spinner->setCenter({306, 24});
    screen.banner->addSubview(spinner);
    spinner->startAnimating();
    Compositor compositor(1.0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(compositor.drawFrame());
        RunLoop::main().advance(1.0 / 60);
    }
    Application::shared().resetForTesting();
}
BENCHMARK(BM_ScreenFrameWithSpinner)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

// What a frame of the soundboard costs to draw with the graphics layer alone (no view tree):
// the two pictures, the black strip and a banner's worth of gradient and text, at scale 1
// and 2; and decoding the pictures, and measuring wrapped text, on their own.

#include "platform/graphics/GraphicsContext.h"

#include <benchmark/benchmark.h>

using namespace platform;

namespace {

const std::string kResources = TOLLYWUMP_SOURCE_DIR "/resources/";

void drawFrame(GraphicsContext& context, const Image& picture, const Image& weird, const Font& font) {
    context.setFillColor(Color::groupTableViewBackground());
    context.fillRect({0, 0, 320, 480});
    context.drawImage(picture, Rect{0, 20, 320, 412});
    context.drawImage(weird, Rect{0, 20, 320, 412});
    context.setFillColor(Color::black());
    context.fillRect({0, 432, 320, 48});
    context.setFillColor(Color::white());
    context.fillRect({0, 384, 320, 48});
    Color base = Color::rgba(0.443, 0.514, 0.631, 1.0);
    context.drawLinearGradient(base.withAlpha(0.5), base, {160, 384}, {160, 384 + 48 * 0.4375}, GradientDrawsAfterEnd);
    context.setFillColor(Color::white());
    context.drawText("Tollywump says hello to everybody today", Rect{51, 392, 237, 48}, font);
}

void BM_DrawFrame(benchmark::State& state) {
    double scale = static_cast<double>(state.range(0));
    Image picture = Image::fromFile(kResources + "Tollywump.jpg");
    Image weird = Image::fromFile(kResources + "Weird Tollywump.png");
    Font font("Helvetica-Bold", 13);
    GraphicsContext context(Size{320, 480}, scale);
    for (auto _ : state) {
        drawFrame(context, picture, weird, font);
        benchmark::DoNotOptimize(context.cairo());
    }
}
BENCHMARK(BM_DrawFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_DecodePictures(benchmark::State& state) {
    for (auto _ : state) {
        Image picture = Image::fromFile(kResources + "Tollywump.jpg");
        Image weird = Image::fromFile(kResources + "Weird Tollywump.png");
        benchmark::DoNotOptimize(picture.surface());
        benchmark::DoNotOptimize(weird.surface());
    }
}
BENCHMARK(BM_DecodePictures)->Unit(benchmark::kMicrosecond);

void BM_MeasureWrappedText(benchmark::State& state) {
    Font font("Helvetica-Bold", 13);
    for (auto _ : state)
        benchmark::DoNotOptimize(font.sizeOf("Tollywump says hello to everybody today", Size{237, 48}));
}
BENCHMARK(BM_MeasureWrappedText)->Unit(benchmark::kMicrosecond);

} // namespace
BENCHMARK_MAIN();

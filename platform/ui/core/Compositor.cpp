/*
 * Draws the whole screen into one image and reuses it until something changes. The Compositor
 * remembers the display generation and clock text it last drew; needsFrame compares them with
 * Application's generation and the current clock. frame() calls drawFrame only when they differ.
 * drawFrame lays out, records both values, then drawScreen paints black, then every window back to
 * front, the focus ring and the status bar.
 */
#include "platform/ui/core/Compositor.h"

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Font.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/core/Screen.h"
#include "platform/ui/core/Window.h"

#include <ctime>

namespace platform {

namespace {

void drawStatusBar(GraphicsContext& context, const Rect& bar, double time) {
    context.setFillColor(Color::black());
    context.fillRect(bar);
    context.setFillColor(Color::white(0.8, 1));
    Font font = Font::boldSystemFont(12);
    std::string clock = Compositor::clockText(time);
    Size size = font.sizeOf(clock);
    // The clock is centered across the bar's full width and vertically within its height.
    context.drawText(clock, Rect(bar.minX(), bar.minY() + (bar.height() - size.height) / 2, bar.width(), size.height),
                     font, LineBreakMode::Clip, TextAlignment::Center);
    // A battery at the right end.
    Rect battery(bar.maxX() - 32, bar.minY() + 6, 22, 9);
    context.setStrokeColor(Color::white(0.8, 1));
    context.setLineWidth(1);
    // Insetting by half the 1-point line keeps the stroke inside the battery rect.
    context.strokeRect(battery.insetBy(0.5, 0.5));
    context.fillRect(Rect(battery.maxX(), battery.minY() + 3, 2, 3));
    context.fillRect(battery.insetBy(2, 2));
}

} // namespace

Compositor::Compositor(double scale) : scale_(scale) {}

std::string Compositor::clockText(double time) {
    std::time_t seconds = static_cast<std::time_t>(time);
    std::tm local{};
    localtime_r(&seconds, &local);
    // Hour 0 shows as 12 AM and hour 13 as 1 PM, so 13:05 gives "1:05 PM".
    int hour = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d %s", hour, local.tm_min, local.tm_hour < 12 ? "AM" : "PM");
    return text;
}

bool Compositor::needsFrame() const {
    auto& app = Application::shared();
    // A null frame means nothing has been drawn yet. drawnGeneration_ starts at 0 while the
    // generation starts at 1, so the first call draws either way.
    if (frame_.isNull() || app.displayGeneration() != drawnGeneration_) return true;
    // The clock text changes once a minute, so this triggers at most one redraw per minute, and
    // none while the bar is hidden.
    return !app.isStatusBarHidden() && clockText(RunLoop::main().now()) != drawnClock_;
}

namespace {

// A ring just inside the edge of the view that has the keyboard focus in the key window, once the
// keyboard has been used (a mouse user never sees it).
void drawFocusRing(GraphicsContext& context) {
    auto window = Application::shared().keyWindow();
    if (!window || window->isHidden() || !window->showsFocus()) return;
    auto view = window->focusedView();
    // The ring is inset by half its width so the 3-point stroke lies inside the view's screen
    // frame. For example, a frame of (10,10,100,40) gives a ring of (11.5,11.5,97,37).
    Rect frame = view->transformToScreen().apply(view->bounds());
    constexpr double kWidth = 3;
    Rect ring{frame.minX() + kWidth / 2, frame.minY() + kWidth / 2, frame.width() - kWidth, frame.height() - kWidth};
    context.save();
    context.setStrokeColor(Color::rgba(0.25, 0.6, 1.0, 1.0));
    context.setLineWidth(kWidth);
    context.strokeRect(ring);
    context.restore();
}

} // namespace

const Image& Compositor::frame() {
    if (needsFrame()) drawFrame();
    return frame_;
}

const Image& Compositor::drawFrame() {
    double time = RunLoop::main().now();
    auto& app = Application::shared();
    // Layout may mark views dirty; the generation we record is the one after it.
    app.layoutIfNeeded();
    drawnGeneration_ = app.displayGeneration();
    drawnClock_ = clockText(time);
    // The context is sized in points for the whole screen; scale_ sets pixels per point.
    GraphicsContext context(Screen::main().bounds().size, scale_);
    drawScreen(context, time);
    frame_ = context.makeImage();
    ++framesDrawn_;
    return frame_;
}

void Compositor::drawScreen(GraphicsContext& context, double time) {
    context.setFillColor(Color::black());
    context.fillRect(Screen::main().bounds());
    auto& app = Application::shared();
    for (auto& window : app.windows()) window->renderAsSubview(context, time);
    drawFocusRing(context);
    if (!app.isStatusBarHidden()) drawStatusBar(context, app.statusBarFrame(), time);
}

} // namespace platform

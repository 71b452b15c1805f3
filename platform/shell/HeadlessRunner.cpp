#include "platform/shell/HeadlessRunner.h"

#include "platform/foundation/ControlCharacters.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/shell/ScreenshotFile.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/core/ViewLookup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace platform {

namespace {
// "no visible view shows "X" (visible: "A", "B")", so a failing script says what was there.
std::string nothingShows(const std::string& text) {
    // Labels may show a server's text: escaped, like the script's own.
    std::string message = "no visible view shows \"" + escapeControlCharacters(text) + "\"";
    auto labels = ViewLookup::visibleLabels();
    constexpr size_t kListed = 12;
    message += labels.empty() ? " (no view shows any text)" : " (visible:";
    for (size_t i = 0; i < labels.size() && i < kListed; ++i) message += " \"" + escapeControlCharacters(labels[i]) + "\"";
    if (labels.size() > kListed) message += " ...";
    if (!labels.empty()) message += ")";
    return message;
}

// The length of the UTF-8 sequence at `position` (1 for a byte that starts none).
size_t utf8SequenceLength(const std::string& text, size_t position) {
    unsigned char lead = static_cast<unsigned char>(text[position]);
    size_t length = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
    return std::min(length, text.size() - position);
}

} // namespace

HeadlessRunner::HeadlessRunner(double scale) : compositor_(scale) {}

bool HeadlessRunner::run(const Script& script, ScriptError& error) {
    auto& loop = RunLoop::main();
    loop.runUntilIdle();
    start_ = loop.now();
    for (const auto& command : script.commands()) {
        if (!execute(command, error)) return false;
        loop.runUntilIdle();
        if (quit_) break;
    }
    return true;
}

// A screen shows every change soon after it happens. So after each batch of timers, and what
// arrived meanwhile, a frame is drawn when anything changed: a view that starts its animations
// when it is first drawn (a flex ad) then starts them when it appears, not at the next
// screenshot. Between timers nothing changes but running animations, which are drawn at the
// moment of the frame whenever one is taken.
void HeadlessRunner::advance(double seconds) {
    auto& loop = RunLoop::main();
    const double target = loop.now() + std::max(0.0, seconds);
    do {
        const double next = loop.nextTimerDeadline();
        const double step = next < 0 || next > target ? target : std::max(next, loop.now());
        loop.advance(step - loop.now());
        if (compositor_.needsFrame()) compositor_.frame();
    } while (loop.now() < target);
}

bool HeadlessRunner::execute(const ScriptCommand& command, ScriptError& error) {
    using Kind = ScriptCommand::Kind;
    auto& app = Application::shared();
    auto& loop = RunLoop::main();
    auto fail = [&](std::string message) {
        error = ScriptError{command.line, std::move(message)};
        return false;
    };
    const auto& n = command.numbers;
    // Far-future dates break the log's time stamps and the touch timing; a run's clock stays
    // within a year of its start.
    auto beyondClockLimit = [&](double seconds) { return loop.now() + seconds - start_ > kMaxVirtualTime; };
    const char* clockLimitMessage = "the script's waits would take the virtual clock more than a year past its start";
    switch (command.kind) {
    case Kind::Tap:
        if (app.hasTouchDown()) return fail("tap while a press is held; release it first");
        app.sendTouch(TouchPhase::Began, {n[0], n[1]});
        loop.runUntilIdle();
        app.sendTouch(TouchPhase::Ended, {n[0], n[1]});
        return true;
    case Kind::Press:
        if (app.hasTouchDown()) return fail("press while a press is held; release it first");
        app.sendTouch(TouchPhase::Began, {n[0], n[1]});
        return true;
    case Kind::Move:
        if (!app.hasTouchDown()) return fail("move without a press");
        app.sendTouch(TouchPhase::Moved, {n[0], n[1]});
        return true;
    case Kind::Release:
        if (!app.hasTouchDown()) return fail("release without a press");
        app.sendTouch(TouchPhase::Ended, {n[0], n[1]});
        return true;
    case Kind::Drag: {
        if (app.hasTouchDown()) return fail("drag while a press is held; release it first");
        if (beyondClockLimit(n[4])) return fail(clockLimitMessage);
        Point from{n[0], n[1]}, to{n[2], n[3]};
        double seconds = n[4];
        int steps = std::clamp(int(std::ceil(seconds * kDragStepsPerSecond)), 1, 3600);
        app.sendTouch(TouchPhase::Began, from);
        double start = loop.now();
        for (int i = 1; i <= steps; ++i) {
            double t = double(i) / steps;
            // Towards absolute instants, so that the steps add up to the whole duration.
            advance(start + seconds * t - loop.now());
            // The view under the finger may have gone meanwhile; the touch ends with it.
            if (!app.hasTouchDown()) return true;
            app.sendTouch(TouchPhase::Moved, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
        }
        app.sendTouch(TouchPhase::Ended, to);
        return true;
    }
    case Kind::Type: {
        if (!app.firstResponder()) {
            std::fprintf(stderr, "script line %d: no field has the keyboard focus; \"%s\" not typed\n", command.line,
                         escapeControlCharacters(command.text).c_str());
            return true;
        }
        // One character at a time, with the loop turning in between, as a typist would: a
        // field that reacts to each change (suggestions) sees every step.
        const std::string& text = command.text;
        size_t position = 0;
        while (position < text.size()) {
            size_t length = utf8SequenceLength(text, position);
            app.insertText(text.substr(position, length));
            position += length;
            loop.runUntilIdle();
        }
        return true;
    }
    case Kind::Key:
        if (!app.handleKeyPress(command.text)) {
            std::fprintf(stderr, "script line %d: no field took the key %s\n", command.line,
                         escapeControlCharacters(command.text).c_str());
        }
        return true;
    case Kind::TapLabel: {
        if (app.hasTouchDown()) return fail("tap-label while a press is held; release it first");
        auto view = ViewLookup::frontmostViewShowing(command.text);
        if (!view) return fail(nothingShows(command.text));
        Point point = ViewLookup::centerOnScreen(*view);
        app.sendTouch(TouchPhase::Began, point);
        loop.runUntilIdle();
        app.sendTouch(TouchPhase::Ended, point);
        return true;
    }
    case Kind::ExpectLabel:
        if (!ViewLookup::frontmostViewShowing(command.text)) return fail(nothingShows(command.text));
        return true;
    case Kind::Wait:
        if (beyondClockLimit(n[0])) return fail(clockLimitMessage);
        advance(n[0]);
        return true;
    case Kind::Screenshot: {
        std::string reason;
        if (!ScreenshotFile::write(compositor_.frame(), command.text, reason))
            return fail("cannot write screenshot " + escapeControlCharacters(command.text) + ": " + reason);
        return true;
    }
    case Kind::Log:
        log(command.text);
        return true;
    case Kind::Quit:
        quit_ = true;
        return true;
    }
    return fail("unhandled command");
}

} // namespace platform

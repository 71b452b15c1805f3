#include "platform/shell/HeadlessRunner.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/core/ViewLookup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace platform {

namespace {
// "no visible view shows "X" (visible: "A", "B")", so a failing script says what was there.
std::string nothingShows(const std::string& text) {
    std::string message = "no visible view shows \"" + text + "\"";
    auto labels = ViewLookup::visibleLabels();
    constexpr size_t kListed = 12;
    message += labels.empty() ? " (no view shows any text)" : " (visible:";
    for (size_t i = 0; i < labels.size() && i < kListed; ++i) message += " \"" + labels[i] + "\"";
    if (labels.size() > kListed) message += " ...";
    if (!labels.empty()) message += ")";
    return message;
}
} // namespace

HeadlessRunner::HeadlessRunner(double scale) : compositor_(scale) {}

bool HeadlessRunner::run(const Script& script, ScriptError& error) {
    auto& loop = RunLoop::main();
    loop.runUntilIdle();
    for (const auto& command : script.commands()) {
        if (!execute(command, error)) return false;
        loop.runUntilIdle();
        if (quit_) break;
    }
    return true;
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
        Point from{n[0], n[1]}, to{n[2], n[3]};
        double seconds = n[4];
        int steps = std::clamp(int(std::ceil(seconds * kDragStepsPerSecond)), 1, 3600);
        app.sendTouch(TouchPhase::Began, from);
        double start = loop.now();
        for (int i = 1; i <= steps; ++i) {
            double t = double(i) / steps;
            // Towards absolute instants, so that the steps add up to the whole duration.
            loop.advance(start + seconds * t - loop.now());
            // The view under the finger may have gone meanwhile; the touch ends with it.
            if (!app.hasTouchDown()) return true;
            app.sendTouch(TouchPhase::Moved, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
        }
        app.sendTouch(TouchPhase::Ended, to);
        return true;
    }
    case Kind::Type:
        if (!app.insertText(command.text)) {
            std::fprintf(stderr, "script line %d: no field has the keyboard focus; \"%s\" not typed\n", command.line,
                         command.text.c_str());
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
        loop.advance(n[0]);
        return true;
    case Kind::Screenshot: {
        const Image& frame = compositor_.frame();
        if (!frame.writePNG(command.text)) return fail("cannot write screenshot " + command.text);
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

/*
 * Keeps one process-wide stack of transaction frames in a function-local static: begin() pushes a
 * frame, commit() pops one, and every setting reads or writes only the top frame. The shared begin
 * time is taken when the stack goes from empty to one frame and is kept until the stack is empty
 * again. With no transaction open, the setters do nothing and the getters return the defaults.
 */
#include "platform/ui/animation/Transaction.h"

#include "platform/foundation/RunLoop.h"

#include <vector>

namespace platform {

namespace {

struct Frame {
    bool disableActions = false;
    // The same 0.25 s that animationDuration() returns when no transaction is open.
    double animationDuration = 0.25;
};

struct Stack {
    std::vector<Frame> frames;
    // Only meaningful while frames is non-empty; currentTime() ignores it otherwise.
    double beginTime = 0;
};

Stack& stack() {
    static Stack instance;
    return instance;
}

} // namespace

void Transaction::begin() {
    auto& s = stack();
    if (s.frames.empty()) s.beginTime = RunLoop::main().now();
    // An inner transaction starts with the settings of the one around it.
    s.frames.push_back(s.frames.empty() ? Frame{} : s.frames.back());
}

void Transaction::commit() {
    auto& s = stack();
    if (!s.frames.empty()) s.frames.pop_back();
}

bool Transaction::isOpen() { return !stack().frames.empty(); }

// For example, if the outermost begin() ran at 10.0, animations added at 10.03 still get 10.0.
double Transaction::currentTime() { return isOpen() ? stack().beginTime : RunLoop::main().now(); }

void Transaction::setDisableActions(bool disable) {
    if (isOpen()) stack().frames.back().disableActions = disable;
}

bool Transaction::disableActions() { return isOpen() && stack().frames.back().disableActions; }

void Transaction::setAnimationDuration(double seconds) {
    if (isOpen()) stack().frames.back().animationDuration = seconds;
}

double Transaction::animationDuration() { return isOpen() ? stack().frames.back().animationDuration : 0.25; }

} // namespace platform

// Feeds arbitrary bytes to the headless runner's script reader. Besides the sanitizers' checks
// it holds the reader to its promises: a script parses or names the line at fault, an error
// message shows no control character (it goes to a terminal), every command has the numbers
// its kind takes, within the screen and a day, and the text of a command holds no line break
// or NUL.

#include "platform/shell/Script.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

using Kind = platform::ScriptCommand::Kind;

size_t numbersOf(Kind kind) {
    switch (kind) {
    case Kind::Tap: case Kind::Press: case Kind::Move: case Kind::Release: return 2;
    case Kind::Drag: return 5;
    case Kind::Wait: return 1;
    default: return 0;
    }
}

bool hasControlCharacter(std::string_view text) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view source(reinterpret_cast<const char*>(data), size);
    platform::ScriptError error;
    auto script = platform::Script::parse(source, error);
    if (!script) {
        if (error.line <= 0 || error.message.empty()) __builtin_trap();
        if (hasControlCharacter(error.describe())) __builtin_trap();
        return 0;
    }
    int lastLine = 0;
    for (const auto& command : script->commands()) {
        if (command.line <= lastLine) __builtin_trap(); // one command a line, in order
        lastLine = command.line;
        if (command.numbers.size() != numbersOf(command.kind)) __builtin_trap();
        for (size_t i = 0; i < command.numbers.size(); ++i) {
            const double value = command.numbers[i];
            if (!std::isfinite(value) || value < 0) __builtin_trap();
            const bool seconds = command.kind == Kind::Wait || (command.kind == Kind::Drag && i == 4);
            if (seconds ? value > platform::Script::kMaxSeconds : value >= (i % 2 == 0 ? 320 : 480)) __builtin_trap();
        }
        if (command.text.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) __builtin_trap();
        if (command.kind == Kind::Key && !platform::isScriptKeyName(command.text)) __builtin_trap();
    }
    return 0;
}

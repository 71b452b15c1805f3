#include "platform/shell/Script.h"

#include "platform/foundation/FileSystem.h"
#include "platform/ui/core/Screen.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>

namespace platform {

namespace {

using Kind = ScriptCommand::Kind;

struct Syntax {
    Kind kind;
    int coordinates;  // number of X Y values (pairs counted as two)
    bool seconds;     // a trailing SECONDS value
    bool text;        // the rest of the line is the argument
    bool textRequired;
    const char* usage;
};

const std::map<std::string, Syntax, std::less<>>& syntaxes() {
    static const std::map<std::string, Syntax, std::less<>> table{
        {"tap", {Kind::Tap, 2, false, false, false, "tap X Y"}},
        {"press", {Kind::Press, 2, false, false, false, "press X Y"}},
        {"move", {Kind::Move, 2, false, false, false, "move X Y"}},
        {"release", {Kind::Release, 2, false, false, false, "release X Y"}},
        {"drag", {Kind::Drag, 4, true, false, false, "drag X1 Y1 X2 Y2 SECONDS"}},
        {"type", {Kind::Type, 0, false, true, true, "type TEXT"}},
        {"tap-label", {Kind::TapLabel, 0, false, true, true, "tap-label TEXT"}},
        {"expect-label", {Kind::ExpectLabel, 0, false, true, true, "expect-label TEXT"}},
        {"wait", {Kind::Wait, 0, true, false, false, "wait SECONDS"}},
        {"screenshot", {Kind::Screenshot, 0, false, true, true, "screenshot PATH"}},
        {"log", {Kind::Log, 0, false, true, false, "log TEXT"}},
        {"quit", {Kind::Quit, 0, false, false, false, "quit"}},
    };
    return table;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

std::vector<std::string> words(std::string_view s) {
    std::vector<std::string> result;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && isSpace(s[i])) ++i;
        size_t start = i;
        while (i < s.size() && !isSpace(s[i])) ++i;
        if (i > start) result.emplace_back(s.substr(start, i - start));
    }
    return result;
}

std::optional<double> number(const std::string& word) {
    if (word.empty()) return std::nullopt;
    errno = 0;
    char* end = nullptr;
    double value = std::strtod(word.c_str(), &end);
    if (errno != 0 || end != word.c_str() + word.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

} // namespace

std::string ScriptError::describe() const {
    return line > 0 ? "line " + std::to_string(line) + ": " + message : message;
}

std::optional<Script> Script::parse(std::string_view source, ScriptError& error) {
    Script script;
    int lineNumber = 0;
    size_t position = 0;
    while (position <= source.size()) {
        size_t end = source.find('\n', position);
        if (end == std::string_view::npos) end = source.size();
        std::string_view line = trim(source.substr(position, end - position));
        position = end + 1;
        ++lineNumber;
        if (line.empty() || line.front() == '#') continue;

        auto fail = [&](std::string message) {
            error = ScriptError{lineNumber, std::move(message)};
            return std::nullopt;
        };
        size_t nameEnd = 0;
        while (nameEnd < line.size() && !isSpace(line[nameEnd])) ++nameEnd;
        std::string name(line.substr(0, nameEnd));
        std::string_view rest = trim(line.substr(nameEnd));
        auto found = syntaxes().find(name);
        if (found == syntaxes().end()) return fail("unknown command \"" + name + "\"");
        const Syntax& syntax = found->second;

        ScriptCommand command{syntax.kind, lineNumber, {}, {}};
        if (syntax.text) {
            if (syntax.textRequired && rest.empty()) return fail("missing argument; expected \"" + std::string(syntax.usage) + "\"");
            command.text = std::string(rest);
        } else {
            auto arguments = words(rest);
            size_t expected = size_t(syntax.coordinates) + (syntax.seconds ? 1 : 0);
            if (arguments.size() != expected) {
                return fail("expected \"" + std::string(syntax.usage) + "\", got " + std::to_string(arguments.size()) +
                            " value" + (arguments.size() == 1 ? "" : "s"));
            }
            for (size_t i = 0; i < arguments.size(); ++i) {
                auto value = number(arguments[i]);
                if (!value) return fail("\"" + arguments[i] + "\" is not a number");
                bool isSeconds = syntax.seconds && i + 1 == arguments.size();
                if (isSeconds) {
                    if (*value < 0) return fail("seconds cannot be negative: " + arguments[i]);
                } else {
                    double limit = i % 2 == 0 ? Screen::kWidth : Screen::kHeight;
                    if (*value < 0 || *value >= limit) {
                        return fail(std::string(i % 2 == 0 ? "x" : "y") + " " + arguments[i] +
                                    " is outside the screen (0 to " + std::to_string(int(limit)) + ")");
                    }
                }
                command.numbers.push_back(*value);
            }
        }
        script.commands_.push_back(std::move(command));
    }
    return script;
}

std::optional<Script> Script::load(const std::string& path, ScriptError& error) {
    auto source = FileSystem::readFile(path);
    if (!source) {
        error = ScriptError{0, "cannot read script " + path};
        return std::nullopt;
    }
    return parse(*source, error);
}

} // namespace platform

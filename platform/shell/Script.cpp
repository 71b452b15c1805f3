#include "platform/shell/Script.h"

#include "platform/foundation/ControlCharacters.h"
#include "platform/ui/core/Screen.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

namespace platform {

namespace {

using Kind = ScriptCommand::Kind;

// One row of the command table: how parse reads what follows a command's name; usage is quoted in
// error messages.
struct Syntax {
    Kind kind;
    int coordinates;  // number of X Y values (pairs counted as two)
    bool seconds;     // a trailing SECONDS value
    bool text;        // the rest of the line is the argument
    // Only log leaves this false, so a bare "log" keeps empty text instead of failing.
    bool textRequired;
    const char* usage;
};

// Built on first use and shared afterwards; names match exactly, so "Tap" is an unknown command.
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
        {"key", {Kind::Key, 0, false, true, true, "key Return|Escape|BackSpace|Tab"}},
        {"wait", {Kind::Wait, 0, true, false, false, "wait SECONDS"}},
        {"screenshot", {Kind::Screenshot, 0, false, true, true, "screenshot PATH"}},
        {"log", {Kind::Log, 0, false, true, false, "log TEXT"}},
        {"quit", {Kind::Quit, 0, false, false, false, "quit"}},
    };
    return table;
}

bool isSpace(char c) { return c == ' ' || c == '\t'; }

// A script's words as an error message shows them: quoted, control characters escaped.
std::string quoted(std::string_view text) { return "\"" + escapeControlCharacters(text) + "\""; }

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The end of the line that starts at `position` and the start of the next one; "\n", "\r\n"
// and a lone "\r" all end a line.
std::pair<size_t, size_t> lineBounds(std::string_view source, size_t position) {
    size_t end = source.find_first_of("\r\n", position);
    // With no line ending left, next is size + 1, which ends parse's loop: for "tap 1 2" (size 7)
    // the answer is {7, 8}, and 8 > 7 stops it.
    if (end == std::string_view::npos) return {source.size(), source.size() + 1};
    size_t next = end + 1;
    // "\r\n" is one break, so "a\r\nb" is two lines, not three with an empty one between.
    if (source[end] == '\r' && next < source.size() && source[next] == '\n') ++next;
    return {end, next};
}

// What the file at a path is, for a reason that names it.
const char* describeFileType(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISLNK(mode)) return "a symbolic link";
    return "not a regular file";
}

// Reads at most `limit` + 1 bytes, so a source without end stops just past the cap.
bool readCapped(int fd, size_t limit, std::string& out, int& savedErrno) {
    char buffer[65536];
    while (out.size() <= limit) {
        // Each read asks for no more than is left up to limit + 1, so out never grows past limit +
        // 1 bytes and load can tell that the source was too large.
        ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, limit + 1 - out.size()));
        if (n == 0) return true;
        if (n < 0) {
            // A read cut short by a signal is retried, not reported.
            if (errno == EINTR) continue;
            // Kept at once, because the caller formats the message only after other calls may have
            // changed errno.
            savedErrno = errno;
            return false;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
    // Reached only with exactly limit + 1 bytes read, which load then refuses.
    return true;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// Only spaces and tabs separate words, and a run of them counts once, so "1  \t2" gives two words;
// other white space stays inside a word, where number rejects it.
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
    // strtod would skip leading white space of any kind (a vertical tab, say) that our words
    // keep: such a word is no number as written.
    if (word.empty() || std::isspace(static_cast<unsigned char>(word.front()))) return std::nullopt;
    errno = 0;
    char* end = nullptr;
    double value = std::strtod(word.c_str(), &end);
    // Refuses a word that strtod only partly used ("12px"), out-of-range values that set ERANGE
    // ("1e999", and also "1e-400"), and "inf" or "nan", which strtod accepts.
    if (errno != 0 || end != word.c_str() + word.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

} // namespace

// Matched exactly and case-sensitively; Space and ShiftTab are not among the names.
bool isScriptKeyName(std::string_view name) {
    for (const char* key : {KeyName::Return, KeyName::Escape, KeyName::BackSpace, KeyName::Tab})
        if (name == key) return true;
    return false;
}

std::string ScriptError::describe() const {
    return line > 0 ? "line " + std::to_string(line) + ": " + message : message;
}

std::optional<Script> Script::parse(std::string_view source, ScriptError& error) {
    Script script;
    int lineNumber = 0;
    // Editors on some systems start UTF-8 files with a byte-order mark; it is not a command.
    size_t position = source.substr(0, kByteOrderMark.size()) == kByteOrderMark ? kByteOrderMark.size() : 0;
    // The <= admits the empty line after a final line ending, and makes an empty source one blank
    // line, which gives an empty script.
    while (position <= source.size()) {
        auto [end, next] = lineBounds(source, position);
        std::string_view rawLine = source.substr(position, end - position);
        std::string_view line = trim(rawLine);
        // Advanced before any check, so the continue for blank and comment lines moves on.
        position = next;
        // Every line counts, blank and comment lines included, so the numbers match what an editor
        // shows; a skipped byte-order mark does not change them.
        ++lineNumber;

        auto fail = [&](std::string message) {
            error = ScriptError{lineNumber, std::move(message)};
            return std::nullopt;
        };
        // A NUL would cut the line short wherever it is handed on as C text.
        if (rawLine.find('\0') != std::string_view::npos) return fail("contains a NUL character; is this a text file?");
        // A comment needs # as the first non-blank character; "tap 1 2 # note" fails as four
        // values where two are expected.
        if (line.empty() || line.front() == '#') continue;
        size_t nameEnd = 0;
        while (nameEnd < line.size() && !isSpace(line[nameEnd])) ++nameEnd;
        std::string name(line.substr(0, nameEnd));
        // Trimmed at both ends, so text arguments lose outer blanks: "type  hi " types "hi", while
        // inner spaces and tabs stay.
        std::string_view rest = trim(line.substr(nameEnd));
        auto found = syntaxes().find(name);
        if (found == syntaxes().end()) return fail("unknown command " + quoted(name));
        const Syntax& syntax = found->second;

        ScriptCommand command{syntax.kind, lineNumber, {}, {}};
        if (syntax.text) {
            if (syntax.textRequired && rest.empty()) return fail("missing argument; expected \"" + std::string(syntax.usage) + "\"");
            command.text = std::string(rest);
            if (syntax.kind == Kind::Key && !isScriptKeyName(command.text))
                return fail("unknown key " + quoted(command.text) + "; expected Return, Escape, BackSpace or Tab");
        } else {
            auto arguments = words(rest);
            // For example, drag expects 4 + 1 = 5 values, wait 0 + 1 = 1, and quit none.
            size_t expected = size_t(syntax.coordinates) + (syntax.seconds ? 1 : 0);
            if (arguments.size() != expected) {
                return fail("expected \"" + std::string(syntax.usage) + "\", got " + std::to_string(arguments.size()) +
                            " value" + (arguments.size() == 1 ? "" : "s"));
            }
            for (size_t i = 0; i < arguments.size(); ++i) {
                auto value = number(arguments[i]);
                if (!value) return fail(quoted(arguments[i]) + " is not a number");
                // Only a command's last value can be SECONDS; every value before it is a
                // coordinate.
                bool isSeconds = syntax.seconds && i + 1 == arguments.size();
                if (isSeconds) {
                    if (*value < 0) return fail("seconds cannot be negative: " + escapeControlCharacters(arguments[i]));
                    // kMaxSeconds is 86400: "wait 86400" is kept and "wait 86400.5" is refused.
                    if (*value > kMaxSeconds) {
                        return fail("seconds " + escapeControlCharacters(arguments[i]) + " is more than a day; at most " +
                                    std::to_string(int(kMaxSeconds)) + " at a time");
                    }
                } else {
                    // Even positions are x and odd ones are y, so drag checks X1 and X2 against
                    // the width and Y1 and Y2 against the height; the upper bound itself is
                    // outside the screen.
                    double limit = i % 2 == 0 ? Screen::kWidth : Screen::kHeight;
                    const char* axis = i % 2 == 0 ? "x" : "y";
                    if (*value < 0 || *value >= limit) {
                        return fail(std::string(axis) + " " + escapeControlCharacters(arguments[i]) + " is outside the screen (0 <= " + axis +
                                    " < " + std::to_string(int(limit)) + ")");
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
    const bool standardInput = path == "-";
    // Escaped so that a path with control characters cannot break the message it appears in.
    const std::string name = standardInput ? "standard input" : escapeControlCharacters(path);
    auto cannotRead = [&](const std::string& reason) {
        error = ScriptError{0, "cannot read script " + name + ": " + reason};
        return std::nullopt;
    };

    int fd = STDIN_FILENO;
    if (!standardInput) {
        // Non-blocking, so that opening a FIFO with no writer cannot hang before the check below.
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) return cannotRead(std::strerror(errno));
    }
    // Closes a descriptor opened here on every return path, but never standard input.
    struct FileCloser {
        int fd;
        bool owned;
        ~FileCloser() {
            if (owned) ::close(fd);
        }
    } closer{fd, !standardInput};

    if (!standardInput) {
        // Only a regular file has an end: a device or a FIFO may stream for ever.
        struct stat info {};
        // fstat on the open descriptor checks the very file that will be read.
        if (::fstat(fd, &info) != 0) return cannotRead(std::strerror(errno));
        if (!S_ISREG(info.st_mode)) return cannotRead(std::string("it is ") + describeFileType(info.st_mode));
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    std::string source;
    int readErrno = 0;
    // errno is passed back in readErrno because it may have changed by the time the message is
    // built.
    if (!readCapped(fd, kMaxScriptBytes, source, readErrno)) return cannotRead(std::strerror(readErrno));
    // Exactly kMaxScriptBytes is accepted; one byte more is refused, and the message gives the cap
    // in whole MB, so 4 MiB shows as "4 MB".
    if (source.size() > kMaxScriptBytes)
        return cannotRead("it is larger than " + std::to_string(kMaxScriptBytes / (1024 * 1024)) + " MB");
    // Parse errors keep their line numbers; runApplication adds the script's name in front of
    // them.
    return parse(source, error);
}

} // namespace platform

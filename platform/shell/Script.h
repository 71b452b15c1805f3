#pragma once
// The headless runner's script: one command per line, read in full before anything runs so
// that a mistake anywhere stops the run before it starts.
//
//   tap X Y                  press and release at a point
//   press X Y / move X Y / release X Y
//   drag X1 Y1 X2 Y2 SECONDS press, move in steps over SECONDS, release
//   type TEXT                text for the field that has the keyboard focus, a character
//                            at a time as if typed
//   key NAME                 Return, Escape, BackSpace or Tab for that field
//   tap-label TEXT           tap the centre of the frontmost visible view showing TEXT
//                            (a button's, bar item's or alert button's title, a label's text)
//   expect-label TEXT        fail the run unless some visible view shows TEXT
//   wait SECONDS             advance the clock
//   screenshot PATH          write the screen as a PNG
//   log TEXT                 write a line to the log
//   quit                     stop here
//   # comment                (and blank lines) ignored
//
// Coordinates are the screen's points, status bar included: 0 <= X < 320, 0 <= Y < 480.
// SECONDS is at most a day. Lines end with LF, CR LF or CR; a UTF-8 byte-order mark at the
// start is skipped; a NUL anywhere is an error. Error messages show the script's words with
// control characters escaped.
// Values; any thread.

#include "platform/ui/core/Responder.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct ScriptCommand {
    enum class Kind { Tap, Press, Move, Release, Drag, Type, Key, TapLabel, ExpectLabel, Wait, Screenshot, Log, Quit };
    Kind kind;
    int line = 0;                  // 1-based line in the script
    std::vector<double> numbers;   // coordinates, then seconds
    std::string text;              // type / key / label / screenshot / log argument
};

struct ScriptError {
    int line = 0;
    std::string message;
    // "LINE: MESSAGE" (or just the message for errors not tied to a line).
    std::string describe() const;
};

// Whether a `key` command may name this key ("Return", "Escape", "BackSpace", "Tab").
bool isScriptKeyName(std::string_view name);

class Script {
public:
    // Parses `source`; on failure answers nothing and fills `error` for the first bad line.
    static std::optional<Script> parse(std::string_view source, ScriptError& error);
    // Reads a regular file, or standard input for "-", of at most kMaxScriptBytes; anything
    // else (a directory, a device, a FIFO) is refused with the reason.
    static std::optional<Script> load(const std::string& path, ScriptError& error);

    static constexpr size_t kMaxScriptBytes = 4 * 1024 * 1024;
    static constexpr double kMaxSeconds = 24 * 60 * 60; // one wait or drag

    const std::vector<ScriptCommand>& commands() const { return commands_; }

private:
    std::vector<ScriptCommand> commands_;
};

} // namespace platform

#pragma once
// The process log: one line per message in the usual shape
//   "2009-06-05 12:34:56.789 tollywump[4242:4242] message"
// written to standard error. Any thread may log. Tests capture messages with LogCapture.

#include <cstdarg>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

// Logs one message (no trailing newline needed).
void log(const std::string& message);
// printf-style formatting, then log().
void logf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The name shown before "[pid:thread]"; defaults to the program's name.
void setLogProcessName(const std::string& name);

class Clock;
// The clock whose time stamps the lines; the main run loop sets its own, so a headless run on
// the manual clock logs virtual time. Null means the system's real time.
void setLogClock(const Clock* clock);

// While alive, every message is also kept here (in order). Standard error still gets the
// lines unless `quiet` is set. Captures nest; each sees messages logged during its life.
class LogCapture {
public:
    explicit LogCapture(bool quiet = true);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> messages() const;
    bool contains(const std::string& message) const;
    size_t count(const std::string& message) const;
    void clear();

private:
    friend void log(const std::string&);
    void append(const std::string& message);
    mutable std::mutex mutex_;
    std::vector<std::string> messages_;
    bool quiet_;
};

} // namespace platform

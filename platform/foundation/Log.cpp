/*
 * Every message goes through log(): it is formatted into a stamped, escaped line, given unescaped
 * to each live LogCapture, then written to standard error unless some capture is quiet. The
 * capture list and process name live in function-local statics guarded by one registry mutex; each
 * capture also locks its own mutex around its messages. Time stamps come from the clock set by
 * setLogClock, else gettimeofday.
 */
#include "Log.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/ControlCharacters.h"

#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>

extern char* program_invocation_short_name;

namespace platform {
namespace {

std::mutex& registryMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<LogCapture*>& captures() {
    static std::vector<LogCapture*> list;
    return list;
}

std::string& processName() {
    // program_invocation_short_name is glibc's short program name; when null a fixed name is used.
    static std::string name = program_invocation_short_name ? program_invocation_short_name : "tollywump";
    return name;
}

// Atomic so one thread may set it while others log; the clock it points to must outlive its use
// here.
std::atomic<const Clock*> logClock{nullptr};

std::string formatLine(const std::string& message) {
    timeval now{};
    if (const Clock* clock = logClock.load()) {
        double seconds = clock->now();
        now.tv_sec = static_cast<time_t>(seconds);
        // 12.3456 seconds gives tv_sec 12 and tv_usec about 345600, printed as .345.
        now.tv_usec = static_cast<suseconds_t>((seconds - static_cast<double>(now.tv_sec)) * 1e6);
    } else {
        gettimeofday(&now, nullptr);
    }
    tm local{};
    localtime_r(&now.tv_sec, &local);
    char stamp[32];
    strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    char prefix[128];
    // The thread number comes from the gettid system call; milliseconds are tv_usec divided by
    // 1000.
    snprintf(prefix, sizeof prefix, "%s.%03ld %s[%d:%ld] ", stamp, static_cast<long>(now.tv_usec / 1000),
             processName().c_str(), static_cast<int>(getpid()), static_cast<long>(syscall(SYS_gettid)));
    // A message may quote a server's or a script's text; the terminal gets it escaped, on one line.
    return prefix + escapeControlCharacters(message) + "\n";
}

} // namespace

void log(const std::string& message) {
    // Formatted before the lock is taken, which keeps the critical section short.
    std::string line = formatLine(message);
    bool quiet = false;
    {
        std::lock_guard lock(registryMutex());
        for (LogCapture* capture : captures()) {
            capture->append(message);
            // One quiet capture silences standard error for all, even when others are not quiet.
            quiet = quiet || capture->quiet_;
        }
        // Written under the lock so that lines from several threads never interleave.
        if (!quiet) fwrite(line.data(), 1, line.size(), stderr);
    }
}

void logf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // The first vsnprintf, on a copy, only measures; the second fills a string of that length,
    // whose buffer holds the terminator too, hence size() + 1. A negative result logs an empty
    // message.
    int length = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string message(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0) vsnprintf(message.data(), message.size() + 1, format, args);
    va_end(args);
    log(message);
}

void setLogClock(const Clock* clock) { logClock.store(clock); }

void setLogProcessName(const std::string& name) {
    std::lock_guard lock(registryMutex());
    processName() = name;
}

LogCapture::LogCapture(bool quiet) : quiet_(quiet) {
    std::lock_guard lock(registryMutex());
    captures().push_back(this);
}

LogCapture::~LogCapture() {
    std::lock_guard lock(registryMutex());
    auto& list = captures();
    // Removes this exact pointer, so nested captures unregister independently.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void LogCapture::append(const std::string& message) {
    std::lock_guard lock(mutex_);
    messages_.push_back(message);
}

// Returns a copy, so the caller reads it while logging continues.
std::vector<std::string> LogCapture::messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
}

bool LogCapture::contains(const std::string& message) const { return count(message) > 0; }

size_t LogCapture::count(const std::string& message) const {
    std::lock_guard lock(mutex_);
    return static_cast<size_t>(std::count(messages_.begin(), messages_.end(), message));
}

void LogCapture::clear() {
    std::lock_guard lock(mutex_);
    messages_.clear();
}

} // namespace platform

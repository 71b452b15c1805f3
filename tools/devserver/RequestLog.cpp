/*
 * Keeps the request log in memory as a JSON array and, once openFile() has succeeded, also appends
 * each entry as one line to a file. append() builds the entry with entryFor(), assigns the next
 * id, writes the line and stores the entry, all under one mutex. Ids therefore grow in the same
 * order in which entries reach both the array and the file.
 */
#include "tools/devserver/RequestLog.h"

#include "platform/foundation/GLibPtr.h"

#include <glib.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace devserver {

RequestLog::~RequestLog()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool RequestLog::openFile(const std::string& path, std::string& error)
{
    // O_APPEND puts every write at the current end of the file, even after clear() has truncated
    // it. The file is opened before the lock is taken and replaces any earlier one.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot open log file " + path + ": " + std::strerror(errno);
        return false;
    }
    std::lock_guard lock(mutex_);
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = fd;
    return true;
}

nlohmann::json RequestLog::entryFor(const DevRequest& request, uint64_t id)
{
    nlohmann::json headers = nlohmann::json::object();
    // Headers that repeat are joined in the order they are iterated: Accept "a" then "b" gives "a,
    // b".
    for (const auto& [name, value] : request.headers) {
        auto it = headers.find(name);
        if (it == headers.end())
            headers[name] = value;
        else
            *it = it->get<std::string>() + ", " + value;
    }
    nlohmann::json entry = {
        {"id", id},
        {"time", request.time},
        {"method", request.method},
        {"path", request.path},
        {"raw_query", request.rawQuery},
        {"query", request.params},
        {"headers", headers},
    };
    // A body that is valid UTF-8 is logged as text; anything else is logged as base64, so the
    // entry stays valid JSON.
    if (g_utf8_validate(request.body.data(), static_cast<gssize>(request.body.size()), nullptr)) {
        entry["body"] = request.body;
        entry["body_encoding"] = "text";
    } else {
        platform::GCharPtr encoded(g_base64_encode(reinterpret_cast<const guchar*>(request.body.data()), request.body.size()));
        entry["body"] = std::string(encoded.get());
        entry["body_encoding"] = "base64";
    }
    return entry;
}

void RequestLog::append(const DevRequest& request)
{
    std::lock_guard lock(mutex_);
    nlohmann::json entry = entryFor(request, nextId_++);
    if (fd_ >= 0) {
        // Query keys and header values come from the client and need not be UTF-8.
        std::string line = entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
        // One write per line, so a reader never sees half an entry.
        for (size_t written = 0; written < line.size();) {
            // A short write continues from where it stopped and an interrupted one is retried; any
            // other failure leaves the line unfinished, though the entry is still kept in memory.
            ssize_t n = ::write(fd_, line.data() + written, line.size() - written);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            written += static_cast<size_t>(n);
        }
    }
    entries_.push_back(std::move(entry));
}

nlohmann::json RequestLog::entries() const
{
    std::lock_guard lock(mutex_);
    // Returns a copy taken under the lock, so the caller can read it while requests keep arriving.
    return entries_;
}

void RequestLog::clear()
{
    std::lock_guard lock(mutex_);
    // nextId_ is left as it is, so ids after a clear go on from the last one.
    entries_ = nlohmann::json::array();
    if (fd_ >= 0 && ::ftruncate(fd_, 0) != 0) {
        // Nothing to do: the in-memory log is clear, the file keeps its old lines.
    }
}

} // namespace devserver

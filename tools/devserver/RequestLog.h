#pragma once
// The devserver's record of every request it received (control paths "/__..." aside), in
// memory for GET /__log and, when a file is given, as JSON lines appended to it. Each
// entry: {"id", "time" (seconds since 1970), "method", "path", "raw_query", "query"
// (decoded map), "headers" (map; repeated headers joined with ", "), "body",
// "body_encoding" ("text", or "base64" when the body is not UTF-8)}.
// A line is written, unbuffered, before the request is answered, so a client that has
// its answer finds its line in the file. Thread-safe.

#include "tools/devserver/DevRequest.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <mutex>
#include <string>

namespace devserver {

class RequestLog {
public:
    RequestLog() = default;
    ~RequestLog();
    RequestLog(const RequestLog&) = delete;
    RequestLog& operator=(const RequestLog&) = delete;

    // Appends to `path` (created if missing).
    bool openFile(const std::string& path, std::string& error);
    void append(const DevRequest& request);
    // Every entry since the start or the last clear(), oldest first.
    nlohmann::json entries() const;
    // Forgets the entries and empties the file.
    void clear();

    static nlohmann::json entryFor(const DevRequest& request, uint64_t id);

private:
    mutable std::mutex mutex_;
    nlohmann::json entries_ = nlohmann::json::array();
    uint64_t nextId_ = 1;
    int fd_ = -1;
};

} // namespace devserver

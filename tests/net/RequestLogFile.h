#pragma once
// Reads the devserver's request log file (JSON lines) into the helper's LoggedRequest
// values. DevServerProcess::requestLog() iterates a temporary JSON object that is already
// destroyed (a crash in optimised builds); until that is mended, our tests read the file here.

#include "tests/support/DevServerProcess.h"

#include <glib.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

namespace nettest {

inline std::vector<testsupport::LoggedRequest> readRequestLog(const testsupport::DevServerProcess& server) {
    std::vector<testsupport::LoggedRequest> entries;
    std::ifstream in(server.logPath());
    std::string line;
    while (std::getline(in, line)) {
        nlohmann::json value = nlohmann::json::parse(line, nullptr, false);
        if (value.is_discarded() || !value.is_object()) continue;
        testsupport::LoggedRequest entry;
        entry.method = value.value("method", "");
        entry.path = value.value("path", "");
        entry.rawQuery = value.value("raw_query", "");
        const nlohmann::json query = value.value("query", nlohmann::json::object());
        for (const auto& [key, item] : query.items())
            entry.query[key] = item.is_string() ? item.get<std::string>() : item.dump();
        const nlohmann::json headers = value.value("headers", nlohmann::json::object());
        for (const auto& [key, item] : headers.items())
            entry.headers[key] = item.is_string() ? item.get<std::string>() : item.dump();
        entry.body = value.value("body", "");
        if (value.value("body_encoding", "text") == "base64") {
            gsize size = 0;
            guchar* decoded = g_base64_decode(entry.body.c_str(), &size);
            entry.body.assign(reinterpret_cast<const char*>(decoded), size);
            g_free(decoded);
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace nettest

#pragma once
// Reads a vCard file with python3-vobject, a reader independent of ours (read_vcards.py), and
// answers what it found as JSON: one object per card with "org", "fn", "showas", "uid",
// "tel"/"email"/"url" as [label, value, types], "adr" as [label, parts, country code],
// "note", "photo_bytes", "photo_sha256". Null (and a test failure) when it cannot read it.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>

namespace contactstest {

inline nlohmann::json readWithVobject(const std::string& path) {
    std::string command = "/usr/bin/python3 '" TOLLYWUMP_SOURCE_DIR "/tests/contacts/read_vcards.py' '" + path + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return nullptr;
    std::string output;
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    if (::pclose(pipe) != 0) {
        ADD_FAILURE() << "vobject could not read " << path << ": " << output.substr(0, 2000);
        return nullptr;
    }
    return nlohmann::json::parse(output, nullptr, false);
}

} // namespace contactstest

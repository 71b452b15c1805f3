#pragma once
// The codec's failure value: an error domain, an integer code and a user-information map that
// holds only the human-readable message (under kLocalizedDescriptionKey). The scanner and the
// deserializer hand one out through an optional out-parameter; nothing in the codec keeps one.
// A plain value: copy it freely, any thread.

#include <map>
#include <string>

namespace json {

struct JSONError {
    // The key under which the message sits in userInfo.
    static constexpr const char* kLocalizedDescriptionKey = "NSLocalizedDescription";

    std::string domain;
    int code = 0;
    std::map<std::string, std::string> userInfo;

    // The message, or "" when the error carries none.
    std::string localizedDescription() const;

    static JSONError make(std::string domain, int code, std::string message);
    static JSONError withoutMessage(std::string domain, int code);

    bool operator==(const JSONError&) const = default;
};

} // namespace json

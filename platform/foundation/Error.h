#pragma once
// A failure as a value: a domain, an integer code and optional user information. The
// localized description, when there is one, sits in userInfo under kLocalizedDescriptionKey.

#include <map>
#include <optional>
#include <string>

namespace platform {

struct Error {
    static constexpr const char* kLocalizedDescriptionKey = "NSLocalizedDescription";

    std::string domain;
    long code = 0;
    std::map<std::string, std::string> userInfo;

    static Error make(std::string domain, long code) { return Error{std::move(domain), code, {}}; }
    static Error withDescription(std::string domain, long code, std::string description) {
        return Error{std::move(domain), code, {{kLocalizedDescriptionKey, std::move(description)}}};
    }

    std::optional<std::string> localizedDescription() const {
        auto it = userInfo.find(kLocalizedDescriptionKey);
        if (it == userInfo.end()) return std::nullopt;
        return it->second;
    }

    bool operator==(const Error&) const = default;
};

} // namespace platform

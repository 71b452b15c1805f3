#pragma once
// The user's preferred languages and current locale, read as gettext reads them:
// LANGUAGE (a colon-separated, ordered list), then LC_ALL, LC_MESSAGES, LANG for the locale.
// "fr_FR.UTF-8" gives the language "fr" and the locale "fr_FR"; "C" and "POSIX" count as none,
// and a value that is no locale name ("fr:de") as if unset: only LANGUAGE is a list.
// Tests replace the answer with setOverride().

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct UserLocale {
    std::vector<std::string> languages; // most preferred first, e.g. {"fr", "de"}; may be empty
    std::string localeIdentifier;       // e.g. "fr_FR"; empty when the locale is unset, C or POSIX

    // The override when set, else the process environment.
    static UserLocale current();
    static UserLocale fromEnvironment(const std::function<const char*(const char*)>& getEnvironment);
    static void setOverride(std::optional<UserLocale> locale);
};

} // namespace platform

#include "platform/foundation/UserLocale.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace platform {
namespace {

std::mutex overrideMutex;
std::optional<UserLocale> localeOverride;

// "fr_FR.UTF-8@euro" -> "fr_FR"; "C", "POSIX" and "" -> "".
std::string localeWithoutEncoding(std::string value) {
    value = value.substr(0, value.find_first_of(".@"));
    if (value == "C" || value == "POSIX") return "";
    return value;
}

std::string languageOf(const std::string& locale) { return locale.substr(0, locale.find('_')); }

} // namespace

UserLocale UserLocale::fromEnvironment(const std::function<const char*(const char*)>& getEnvironment) {
    auto read = [&](const char* name) -> std::string {
        const char* value = getEnvironment(name);
        return value ? value : "";
    };
    UserLocale result;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        std::string value = read(name);
        if (value.empty()) continue;
        result.localeIdentifier = localeWithoutEncoding(value);
        break;
    }
    auto addLanguage = [&](const std::string& locale) {
        std::string language = languageOf(localeWithoutEncoding(locale));
        if (language.empty()) return;
        if (std::find(result.languages.begin(), result.languages.end(), language) == result.languages.end())
            result.languages.push_back(language);
    };
    std::string list = read("LANGUAGE");
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        addLanguage(list.substr(start, end - start));
        start = end + 1;
    }
    addLanguage(result.localeIdentifier);
    return result;
}

UserLocale UserLocale::current() {
    {
        std::lock_guard lock(overrideMutex);
        if (localeOverride) return *localeOverride;
    }
    return fromEnvironment([](const char* name) { return std::getenv(name); });
}

void UserLocale::setOverride(std::optional<UserLocale> locale) {
    std::lock_guard lock(overrideMutex);
    localeOverride = std::move(locale);
}

} // namespace platform

/*
 * Works out the user's locale and preferred languages from environment variables, unless a
 * process-wide override set under a mutex takes precedence. The locale comes from the first of
 * LC_ALL, LC_MESSAGES and LANG that is either a locale name or C/POSIX. The languages come from
 * the colon-separated LANGUAGE list, followed by the locale's own language, without duplicates.
 */
#include "platform/foundation/UserLocale.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <regex>

namespace platform {
namespace {

std::mutex overrideMutex;
std::optional<UserLocale> localeOverride;

// language[_TERRITORY][.codeset][@modifier]: "fr", "pt_BR", "es_419", "sr_RS@latin",
// "de_DE.UTF-8". Anything else ("fr:de", a path) is no locale name: its text would otherwise
// reach file names, requests and the user agent.
bool isLocaleName(const std::string& value) {
    // regex_match must cover the whole value, so "fr:de" or "fr_FR/x" fails.
    static const std::regex name("[a-z]{2,3}(_([A-Z]{2}|[0-9]{3}))?(\\.[A-Za-z0-9_-]+)?(@[A-Za-z0-9_-]+)?");
    return std::regex_match(value, name);
}

// "fr_FR.UTF-8@euro" -> "fr_FR"; "C", "POSIX", "" and what is no locale name -> "".
std::string localeWithoutEncoding(const std::string& value) {
    if (!isLocaleName(value)) return "";
    // "sr_RS@latin" becomes "sr_RS", and "de_DE.UTF-8" becomes "de_DE".
    return value.substr(0, value.find_first_of(".@"));
}

bool isCOrPOSIX(const std::string& value) {
    // "C.UTF-8" counts as C.
    std::string base = value.substr(0, value.find_first_of(".@"));
    return base == "C" || base == "POSIX";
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
        std::string locale = localeWithoutEncoding(read(name));
        // A C or POSIX value ends the search with an empty identifier, so LC_ALL=C hides
        // LANG=fr_FR.
        if (locale.empty() && !isCOrPOSIX(read(name))) continue; // unset or no locale name: as if absent
        result.localeIdentifier = locale;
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
    // The "<=" also visits the piece after the last colon. An empty LANGUAGE yields one empty
    // piece, which addLanguage skips.
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        addLanguage(list.substr(start, end - start));
        start = end + 1;
    }
    // With LANGUAGE="de" and LANG=fr_FR, languages becomes {"de", "fr"}.
    addLanguage(result.localeIdentifier);
    return result;
}

UserLocale UserLocale::current() {
    {
        std::lock_guard lock(overrideMutex);
        // The override is copied out while the lock is held.
        if (localeOverride) return *localeOverride;
    }
    return fromEnvironment([](const char* name) { return std::getenv(name); });
}

void UserLocale::setOverride(std::optional<UserLocale> locale) {
    std::lock_guard lock(overrideMutex);
    localeOverride = std::move(locale);
}

} // namespace platform

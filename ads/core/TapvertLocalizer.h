#pragma once
// Translates the ad library's few visible texts into the user's language. The keys are the
// English texts themselves, so a missing translation shows English. Translations are not
// shipped: the preferred language's strings file is fetched from the static-content server
// once and kept in the localization cache, where an empty file records that the server has
// no translation for that language. The translations are read into memory on the first
// lookup and kept for the life of the process.
//
// One shared instance, made on first use under a lock and never destroyed. The class's
// set-up (cache directory, preferred language) runs once, on first use of the class.
// Main thread only, apart from sharedLocalizer().

#include "ads/core/TapvertURLDownload.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace tapvert {

class TapvertLocalizer : public std::enable_shared_from_this<TapvertLocalizer> {
public:
    enum class CacheState { Absent, Empty, Full };

    static std::shared_ptr<TapvertLocalizer> sharedLocalizer();

    // "<documents>/tapvert/localization_cache/20090605", created at class set-up.
    static std::string localizationCacheDirectory();

    // The user's first language, fixed at class set-up; "en" when the user names none.
    std::string preferredLanguage() const;
    // The user's locale, e.g. "fr_FR"; none when it is not set.
    std::optional<std::string> currentLocale() const;
    std::string stringsPathForLanguage(const std::string& language) const;
    CacheState cacheStateForLanguage(const std::string& language) const;

    // Fetches the preferred language's strings file unless a file (even an empty one) is
    // cached. Each call while the file is missing starts a fetch of its own.
    void downloadResourcesIfNecessary();
    bool hasDownloadsInFlight() const { return !downloads_.empty(); }

    // Reads the cached translations, once per process.
    void loadStrings();
    // The translation of `key`, or `key` itself when there is none or it is empty.
    std::string localizedStringForKey(const std::string& key);

    void downloadDidSucceed(const std::shared_ptr<TapvertURLDownload>& download);
    void downloadDidFail(const std::shared_ptr<TapvertURLDownload>& download);

    // Forgets the shared instance and the class set-up, so that the next use reads the
    // documents directory and the user's languages again (tests).
    static void resetForTesting();

    TapvertLocalizer(const TapvertLocalizer&) = delete;
    TapvertLocalizer& operator=(const TapvertLocalizer&) = delete;

private:
    TapvertLocalizer() = default;
    void finish(const std::shared_ptr<TapvertURLDownload>& download);

    std::optional<std::map<std::string, std::string>> strings_; // none until loaded
    std::set<std::shared_ptr<TapvertURLDownload>> downloads_;
};

} // namespace tapvert

/*
 * Picks the user's language once and fetches that language's strings file from the static-content
 * server into a cache directory per SDK version. Lookups are answered from the parsed file held in
 * memory. The class state (directory and language) and the shared instance are leaked process-wide
 * slots behind classMutex. The instance holds each download it starts in downloads_ until one of
 * the two download callbacks passes it to finish. The file is read only once per process, so a
 * file that arrives later is used from the next process on.
 */
#include "ads/core/TapvertLocalizer.h"

#include "ads/core/TapvertAdServers.h"
#include "ads/core/TapvertStringsFile.h"
#include "ads/core/TapvertVersion.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UserLocale.h"

#include <mutex>

namespace tapvert {

namespace {

struct ClassState {
    std::string cacheDirectory;
    std::string preferredLanguage;
};

std::mutex classMutex;
std::optional<ClassState>& classStateSlot() {
    static auto* slot = new std::optional<ClassState>();
    return *slot;
}
std::shared_ptr<TapvertLocalizer>& sharedSlot() {
    static auto* slot = new std::shared_ptr<TapvertLocalizer>();
    return *slot;
}

// The class's one-time set-up.
const ClassState& classState() {
    std::lock_guard lock(classMutex);
    auto& slot = classStateSlot();
    if (!slot) {
        ClassState state;
        // The SDK version is part of the path, so each version keeps its own cache.
        state.cacheDirectory = platform::FileSystem::joinPath(
            platform::FileSystem::documentsDirectory(),
            std::string("tapvert/localization_cache/") + kTapvertSDKVersion);
        platform::FileSystem::createDirectories(state.cacheDirectory);
        auto languages = platform::UserLocale::current().languages;
        // Only the first listed language is used, with no fallback to later ones.
        state.preferredLanguage = languages.empty() ? "en" : languages.front();
        slot = std::move(state);
    }
    return *slot;
}

} // namespace

std::shared_ptr<TapvertLocalizer> TapvertLocalizer::sharedLocalizer() {
    // Called before taking classMutex because classState locks it itself and std::mutex is not
    // recursive.
    classState();
    std::lock_guard lock(classMutex);
    auto& shared = sharedSlot();
    if (!shared) shared = std::shared_ptr<TapvertLocalizer>(new TapvertLocalizer());
    return shared;
}

void TapvertLocalizer::resetForTesting() {
    std::lock_guard lock(classMutex);
    classStateSlot().reset();
    sharedSlot().reset();
}

std::string TapvertLocalizer::localizationCacheDirectory() { return classState().cacheDirectory; }

std::string TapvertLocalizer::preferredLanguage() const { return classState().preferredLanguage; }

std::optional<std::string> TapvertLocalizer::currentLocale() const {
    std::string locale = platform::UserLocale::current().localeIdentifier;
    if (locale.empty()) return std::nullopt;
    return locale;
}

std::string TapvertLocalizer::stringsPathForLanguage(const std::string& language) const {
    return platform::FileSystem::joinPath(localizationCacheDirectory(), language + ".strings");
}

TapvertLocalizer::CacheState TapvertLocalizer::cacheStateForLanguage(const std::string& language) const {
    std::string path = stringsPathForLanguage(language);
    if (!platform::FileSystem::fileExists(path)) return CacheState::Absent;
    auto contents = platform::FileSystem::readFile(path);
    // A file that exists but cannot be read counts as Empty, as does a zero-length one.
    return contents && !contents->empty() ? CacheState::Full : CacheState::Empty;
}

void TapvertLocalizer::downloadResourcesIfNecessary() {
    std::string language = preferredLanguage();
    // An empty marker file also exists, so a language the server lacks is never fetched again.
    if (platform::FileSystem::fileExists(stringsPathForLanguage(language))) return;

    auto download = TapvertURLDownload::create();
    // shared_from_this requires the instance to be owned by a shared_ptr, as sharedLocalizer's is.
    download->setDelegate(shared_from_this(), &TapvertLocalizer::downloadDidSucceed, &TapvertLocalizer::downloadDidFail);
    // The identifier carries the language to the callbacks, which name the cached file by it.
    download->setIdentifier(language);
    // The set's strong reference keeps the download alive until finish erases it.
    downloads_.insert(download);
    // The language is percent-escaped in the URL but used as it is in the file name.
    download->loadContentsOfURLAtString(TapvertAdServers::staticContentURL(
        std::string(TapvertAdServers::kStringsPath) + platform::addPercentEscapesASCII(language) + ".strings"));
}

void TapvertLocalizer::downloadDidSucceed(const std::shared_ptr<TapvertURLDownload>& download) {
    // A page that is no strings file (a captive portal's, a proxy's) is not kept: the file is
    // never fetched again once it exists, so it would leave every text in English for good.
    if (download->identifier() && download->data() && TapvertStringsFile::parse(*download->data()))
        platform::FileSystem::writeFileAtomically(stringsPathForLanguage(*download->identifier()), *download->data());
    finish(download);
}

void TapvertLocalizer::downloadDidFail(const std::shared_ptr<TapvertURLDownload>& download) {
    // The server has no translation for this language: remember that, so it is not asked again.
    // Other failures leave no file, so the next ad request tries again.
    const auto& error = download->error();
    if (download->identifier() && error && error->code == TapvertURLDownload::kHTTPStatusAbove399)
        platform::FileSystem::writeFileAtomically(stringsPathForLanguage(*download->identifier()), "");
    finish(download);
}

void TapvertLocalizer::finish(const std::shared_ptr<TapvertURLDownload>& download) {
    // Cancelled before being erased, since erasing may drop the last reference.
    download->cancel();
    downloads_.erase(download);
}

void TapvertLocalizer::loadStrings() {
    if (strings_) return;
    auto contents = platform::FileSystem::readFile(stringsPathForLanguage(preferredLanguage()));
    std::optional<TapvertStringsFile::Entries> entries;
    if (contents) entries = TapvertStringsFile::parse(*contents);
    // An absent or unparsable file still sets an empty map, so every lookup returns its key until
    // the process restarts.
    strings_ = entries ? std::move(*entries) : TapvertStringsFile::Entries();
}

std::string TapvertLocalizer::localizedStringForKey(const std::string& key) {
    loadStrings();
    auto found = strings_->find(key);
    // An empty translation falls back too: with "Close" mapped to "", the text still reads
    // "Close".
    if (found == strings_->end() || found->second.empty()) return key;
    return found->second;
}

} // namespace tapvert

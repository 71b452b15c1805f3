// localize [KEY...]: the user's language and locale, the strings cache, and translations.

#include "ads/core/TapvertLocalizer.h"
#include "tools/tapvert-inspect/InspectCommand.h"
#include "tools/tapvert-inspect/InspectOutput.h"

namespace inspect {
namespace {

const char* nameOf(tapvert::TapvertLocalizer::CacheState state) {
    switch (state) {
    case tapvert::TapvertLocalizer::CacheState::Absent: return "absent";
    case tapvert::TapvertLocalizer::CacheState::Empty: return "empty";
    case tapvert::TapvertLocalizer::CacheState::Full: return "full";
    }
    return "absent";
}

int runLocalize(const std::vector<std::string>& keys) {
    auto localizer = tapvert::TapvertLocalizer::sharedLocalizer();
    std::string language = localizer->preferredLanguage();
    printField("language", language);
    printField("locale", localizer->currentLocale().value_or(""));

    // As an ad request would: fetch the strings file if it is not cached, before any lookup.
    localizer->downloadResourcesIfNecessary();
    runUntil([&] { return !localizer->hasDownloadsInFlight(); }, kLongestWait);

    auto state = localizer->cacheStateForLanguage(language);
    printField("cache", localizer->stringsPathForLanguage(language) + " " + nameOf(state));
    for (const auto& key : keys) printField("text " + key, localizer->localizedStringForKey(key));
    return state == tapvert::TapvertLocalizer::CacheState::Absent ? kExitFailure : kExitSuccess;
}

const InspectCommandRegistration registration{
    {"localize", "[KEY...]",
     "the preferred language and locale, the strings cache (fetched if absent) and each key's text",
     &runLocalize}};

} // namespace
} // namespace inspect

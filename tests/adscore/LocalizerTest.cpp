// The localizer: which strings file it fetches, what each outcome leaves in the cache, and
// how lookups read it.

#include "ads/core/TapvertAdServers.h"
#include "ads/core/TapvertLocalizer.h"
#include "ads/core/TapvertURLDownload.h"
#include "platform/foundation/FileSystem.h"
#include "tests/adscore/AdCoreFixture.h"

#include <glib.h>

using tapvert::TapvertLocalizer;

namespace adscoretest {
namespace {

class LocalizerTest : public AdCoreTest {
protected:
    static std::shared_ptr<TapvertLocalizer> localizer() { return TapvertLocalizer::sharedLocalizer(); }

    // One fetch attempt, waited for.
    void fetch() {
        // Starts at most one round of downloads and waits, in real time, until none is in flight.
        localizer()->downloadResourcesIfNecessary();
        ASSERT_TRUE(waitUntil([] { return !localizer()->hasDownloadsInFlight(); }));
    }

    // Keeps only the logged paths that contain "/i18n/", the strings-file requests.
    std::vector<std::string> stringsRequests() const {
        std::vector<std::string> paths;
        for (const auto& request : requestLog())
            if (request.path.find("/i18n/") != std::string::npos) paths.push_back(request.path);
        return paths;
    }
};

TEST_F(LocalizerTest, FetchesTheFirstLanguageOnceAndTranslatesFromIt) {
    EXPECT_EQ(localizer()->preferredLanguage(), "fr");
    EXPECT_EQ(localizer()->currentLocale(), "fr_FR");
    std::string path = localizer()->stringsPathForLanguage("fr");
    // The cache path mirrors the request path, under localization_cache in the documents folder.
    EXPECT_EQ(path, documents_ + "/tapvert/localization_cache/20090605/fr.strings");
    EXPECT_EQ(localizer()->cacheStateForLanguage("fr"), TapvertLocalizer::CacheState::Absent);

    // The first fetch asks only for the first language's file, which then reads as Full; a key
    // with no translation comes back unchanged.
    fetch();
    EXPECT_EQ(stringsRequests(), std::vector<std::string>{"/static/iphone/i18n/20090605/fr.strings"});
    EXPECT_EQ(localizer()->cacheStateForLanguage("fr"), TapvertLocalizer::CacheState::Full);
    EXPECT_EQ(localizer()->localizedStringForKey("Cancel"), "Annuler");
    EXPECT_EQ(localizer()->localizedStringForKey("No such text"), "No such text");

    // Cached now: no second fetch, whatever the number of ad requests.
    fetch();
    // Once the file is cached, further fetches make no request.
    fetch();
    EXPECT_EQ(stringsRequests().size(), 1u);
}

// The server answers "nl" with an XML property list, and its entries are used just like strings
// text.
TEST_F(LocalizerTest, TranslationsServedAsAnXMLPropertyListAreUsed) {
    setLocale({"nl", "fr"}, "nl_NL");
    fetch();
    EXPECT_EQ(stringsRequests(), std::vector<std::string>{"/static/iphone/i18n/20090605/nl.strings"});
    EXPECT_EQ(localizer()->localizedStringForKey("Cancel"), "Annuleer");
    EXPECT_EQ(localizer()->localizedStringForKey("Add %@ to your Address Book?"), "%@ toevoegen aan je adresboek?");
}

// With no language given, English is used and there is no locale; the server has no English file,
// so the cache records Empty and the second fetch makes no request.
TEST_F(LocalizerTest, LanguageTheServerDoesNotHaveIsRecordedAsEmptyAndNeverAskedAgain) {
    setLocale({}, ""); // no language named: English
    EXPECT_EQ(localizer()->preferredLanguage(), "en");
    EXPECT_EQ(localizer()->currentLocale(), std::nullopt);
    fetch();
    EXPECT_EQ(stringsRequests(), std::vector<std::string>{"/static/iphone/i18n/20090605/en.strings"});
    EXPECT_EQ(localizer()->cacheStateForLanguage("en"), TapvertLocalizer::CacheState::Empty);
    fetch();
    EXPECT_EQ(stringsRequests().size(), 1u);
    EXPECT_EQ(localizer()->localizedStringForKey("Cancel"), "Cancel");
}

// Each failure must leave no file behind, and a later fetch against a working server must still
// reach Full.
TEST_F(LocalizerTest, NetworkFailureOrAPageThatIsNoStringsFileLeavesNoFileSoTheNextRequestFetchesAgain) {
    struct Case {
        const char* name;
        std::function<void()> breakServer;
    };
    const Case cases[] = {
        {"refused", [] { tapvert::TapvertAdServers::useAdServer(refusedBaseURL()); }},
        {"timed out", [this] {
             tapvert::TapvertURLDownload::setDefaultTimeoutInterval(0.2); // for this case only
             ASSERT_TRUE(armServer("/static/iphone/i18n/20090605/fr.strings", "delay=3"));
         }},
        // What a captive portal does: some page of its own, with a 200.
        {"answered with a web page",
         [this] { ASSERT_TRUE(armServer("/static/iphone/i18n/20090605/fr.strings", "foreign=1")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // setLocale forgets the localizer on every round, so each case starts from a new one.
        setLocale({"fr"}, "fr_FR");
        std::string path = localizer()->stringsPathForLanguage("fr");
        // Removes the file the previous round's successful fetch left.
        platform::FileSystem::removeFile(path);
        server().clearRequestLog();

        c.breakServer();
        localizer()->downloadResourcesIfNecessary();
        // Moves the clock 0.3 s, past the 0.2 s time-out, while the armed request is still being
        // held for 3 s.
        advanceWithoutWaiting(0.3); // past the time-out of the case that holds its answer back
        ASSERT_TRUE(waitUntil([] { return !localizer()->hasDownloadsInFlight(); }));
        EXPECT_FALSE(platform::FileSystem::fileExists(path));

        // Restores the server and the time-out before the retry.
        tapvert::TapvertAdServers::useAdServer(server().baseURL());
        tapvert::TapvertURLDownload::setDefaultTimeoutInterval(tapvert::TapvertURLDownload::kDefaultTimeoutInterval);
        fetch();
        EXPECT_EQ(localizer()->cacheStateForLanguage("fr"), TapvertLocalizer::CacheState::Full);
    }
}

// Two calls while the file is missing send two requests; calls are not merged into one download.
TEST_F(LocalizerTest, EveryRequestWhileTheFileIsMissingStartsItsOwnFetch) {
    localizer()->downloadResourcesIfNecessary();
    localizer()->downloadResourcesIfNecessary();
    ASSERT_TRUE(waitUntil([] { return !localizer()->hasDownloadsInFlight(); }));
    EXPECT_EQ(stringsRequests().size(), 2u);
    EXPECT_EQ(localizer()->localizedStringForKey("Cancel"), "Annuler");
}

// Translations are read the first time they are looked up; a file that arrives later is not read
// until the localizer is reset.
TEST_F(LocalizerTest, TranslationsAreReadOnceSoALateFileWaitsForTheNextProcess) {
    EXPECT_EQ(localizer()->localizedStringForKey("Cancel"), "Cancel"); // read before the file is there
    fetch();
    EXPECT_EQ(localizer()->cacheStateForLanguage("fr"), TapvertLocalizer::CacheState::Full);
    EXPECT_EQ(localizer()->localizedStringForKey("Cancel"), "Cancel");

    TapvertLocalizer::resetForTesting(); // a new process
    EXPECT_EQ(localizer()->localizedStringForKey("Cancel"), "Annuler");
}

// Reads a cached file directly as strings text; an empty value, text that fails to parse and a
// list that is not a dictionary all give the key itself.
TEST_F(LocalizerTest, CachedFileIsReadAsStringsText) {
    struct Case {
        const char* name;
        std::string contents;
        std::string cancel;
    };
    const Case cases[] = {
        {"translation", "\"Cancel\" = \"Abbrechen\";", "Abbrechen"},
        {"empty translation shows the key", "\"Cancel\" = \"\";", "Cancel"},
        {"file that does not parse gives no translation", "\"Cancel\" = \"Abbrechen\"", "Cancel"},
        {"not a dictionary", "(\"Cancel\", \"Abbrechen\")", "Cancel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset before each case, so the file written next is the one that gets read.
        TapvertLocalizer::resetForTesting();
        ASSERT_TRUE(platform::FileSystem::writeFileAtomically(localizer()->stringsPathForLanguage("fr"), c.contents));
        EXPECT_EQ(localizer()->localizedStringForKey("Cancel"), c.cancel);
    }
    // Reading a cached file never starts a download.
    EXPECT_TRUE(requestLog().empty());
}

} // namespace
} // namespace adscoretest

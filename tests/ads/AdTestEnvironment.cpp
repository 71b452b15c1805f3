/*
 * Builds the ad library's shared test setup. Once per suite it copies the dev server's content
 * into a temporary directory, writes the extra canned ad kinds and the redirect kinds into it as
 * JSON files, and starts the local server on that copy; the server and content directory are then
 * shared by every test of the suite. Before each test it checks the server is running, switches
 * the main loop to the manual clock, and gives the test a fresh documents directory. It also fixes
 * the locale and device, resets the ad library's static state and points the library at the
 * server; after each test it undoes these in order. requestsTo filters the server's request log by
 * path, and loadAd requests a new ad and runs the loop until its owner reports a result.
 */
#include "tests/ads/AdTestEnvironment.h"

#include "ads/core/TapvertAdServers.h"
#include "ads/core/TapvertITunesURLCleaner.h"
#include "ads/core/TapvertImageCache.h"
#include "ads/core/TapvertLocalizer.h"
#include "ads/core/TapvertLocationManager.h"
#include "ads/core/TapvertURLDownload.h"
#include "platform/contacts/AddressBook.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/UserLocale.h"
#include "platform/ui/controls/ModalPanel.h"
#include "platform/ui/core/Application.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace adtest {

namespace {

// Canned ads beside the server's own, for the response rules its kinds do not show.
const std::pair<const char*, const char*> kExtraKinds[] = {
    {"bannersearch", R"({"ad": {"banner": "${BASE}/static/iphone/img/banner.png", "20": 1}})"},
    {"blankpixels", R"({"ad": {"banner": "${BASE}/static/iphone/img/banner.png", "cpm_url": "", "tracking_pixel": ""}})"},
    // Text and an icon too: the markup wins.
    {"textmarkup", R"({"ad": {"text": "t", "204": "/static/iphone/img/ad_icon.png", "markup": {"v": []}}})"},
    {"numbertext", R"({"ad": {"text": 5, "204": "/static/iphone/img/ad_icon.png"}})"},
    // A banner's picture wins over a text ad's; a markup that is no object is no flex ad; a
    // "20" of null still marks a search ad.
    {"bannerandpath", R"({"ad": {"banner": "${BASE}/static/iphone/img/banner.png", "204": "/static/iphone/img/ad_icon.png"}})"},
    {"stringmarkup", R"({"ad": {"text": "t", "204": "/static/iphone/img/ad_icon.png", "markup": "{\"v\": []}"}})"},
    {"nullsearch", R"({"ad": {"text": "t", "204": "/static/iphone/img/search_icon.png", "20": null}})"},
    {"callicon", R"({"ad": {"text": "Call us", "204": "/static/iphone/img/ad_icon.png", "18": "call"}})"},
    {"noredirect", R"({"ad": {"text": "Nowhere", "204": "/static/iphone/img/ad_icon.png"}, "click": {"redirect_url": null}})"},
    // A contact whose answer also names a destination nobody may open.
    {"contactfile", R"({"ad": {"text": "Add us", "204": "/static/iphone/img/ad_icon.png", "18": "contact"},
        "click": {"redirect_url": "file:///etc/passwd", "contact": {"organization": "Tollywump"}}})"},
    {"missingicon", R"({"ad": {"text": "No icon", "204": "/static/iphone/img/ad_icon.png", "18": "nosuchicon"}})"},
    // A search ad whose suggestions for "pi" come half a second late.
    {"searchslow", R"({"ad": {"text": "Search Tollywump", "204": "/static/iphone/img/search_icon.png", "18": "search",
        "20": 1, "suggestion_url": "${BASE}/suggest?ad=${AD}&slow=pi&slow_delay=0.5", "21": "Pizza, sounds, anything"},
        "click": {"redirect_url": "${BASE}/static/pages/search.html?q=${QUERY}"}})"},
};

// Text ads whose click answers redirect to a URL a hostile or careless server might send.
const std::pair<const char*, const char*> kRedirectKinds[] = {
    {"to_http", "http://example.com/page"},
    {"to_https", "https://example.com/page"},
    {"to_tel", "tel:5550100"},
    {"to_mailto", "mailto:hello@tollywump.example"},
    {"to_sms", "sms:5550100"},
    {"to_itms", "itms://tollystore.example/app/id284417350"},
    {"to_itms_apps", "itms-apps://tollystore.example/app/id284417350"},
    {"to_maps", "maps:q=pizza"},
    {"to_file", "file:///etc/passwd"},
    {"to_javascript", "javascript:alert(1)"},
    {"to_ssh", "ssh://root@example.com"},
    {"to_smb", "smb://fileserver/share"},
    {"to_hostless_http", "http:/etc/passwd"},
};

// mkdtemp replaces the six X characters in place and creates the directory, so "ads-content"
// yields a fresh /tmp/ads-content- directory with a unique suffix. If mkdtemp fails, the result is
// an empty string.
std::string makeTemporaryDirectory(const char* prefix) {
    std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
    if (!::mkdtemp(pattern.data())) return {};
    return pattern;
}

} // namespace

void AdTest::SetUpTestSuite() {
    namespace fs = std::filesystem;
    // The extra kinds are written into this copy, so the content directory under the source tree
    // is never written to.
    contentDir_ = makeTemporaryDirectory("ads-content");
    fs::copy(fs::path(TOLLYWUMP_SOURCE_DIR) / "tools/devserver/content", contentDir_, fs::copy_options::recursive);
    for (const auto& [name, body] : kExtraKinds) {
        // Each kind becomes ads/kinds/<name>.json with its body written as it stands, placeholders
        // included; a name that matches a kind already in the copy overwrites that file.
        std::ofstream(fs::path(contentDir_) / "ads/kinds" / (std::string(name) + ".json")) << body;
    }
    for (const auto& [name, url] : kRedirectKinds) {
        // Every redirect kind shares one text-ad body and differs only in redirect_url. The URL is
        // spliced into the JSON unescaped, so it must hold no double quote or backslash.
        std::ofstream(fs::path(contentDir_) / "ads/kinds" / (std::string(name) + ".json"))
            << R"({"ad": {"text": "Somewhere", "204": "/static/iphone/img/ad_icon.png"}, "click": {"redirect_url": ")"
            << url << R"("}})";
    }
    // One server process serves the whole suite. The fixture owns it through this raw pointer
    // until TearDownTestSuite deletes it.
    server_ = new testsupport::DevServerProcess({"--content-dir", contentDir_});
}

void AdTest::TearDownTestSuite() {
    // The server is deleted before its content directory is removed. The error_code overload of
    // remove_all reports a missing or stubborn directory instead of throwing.
    delete server_;
    server_ = nullptr;
    std::error_code ignored;
    std::filesystem::remove_all(contentDir_, ignored);
}

void AdTest::SetUp() {
    // If the suite's server is absent or not running, this test stops here and reports why. A null
    // pointer reports "no server".
    ASSERT_TRUE(server_ && server_->isRunning()) << (server_ ? server_->startError() : "no server");
    // On the manual clock, time moves only through loop().advance. waitFor pumps events without
    // moving it, so timers fire only when a test advances the clock.
    loop().useManualClock();
    // Each test's ad caches go to its own new directory, which TearDown deletes, so no cached
    // state carries into the next test.
    documents_ = makeTemporaryDirectory("ads-documents");
    platform::FileSystem::setDocumentsDirectoryOverride(documents_);
    // A fixed language list, locale and device identity make the ad requests carry the same values
    // on every machine.
    platform::UserLocale::setOverride(platform::UserLocale{{"fr", "de"}, "fr_FR"});
    platform::DeviceIdentity device{"Test PC", "Debian GNU/Linux", "12", "x86_64", std::string(kDeviceIdentifier)};
    platform::Device::setOverride(device);
    tapvert::TapvertURLDownload::resetUserAgentForTesting();
    tapvert::TapvertImageCache::resetForTesting();
    tapvert::TapvertLocalizer::resetForTesting();
    tapvert::TapvertLocationManager::resetForTesting();
    tapvert::TapvertAdServers::useAdServer(server_->baseURL());
    // The host list is cleared and then given "localhost", which is the only host added here.
    tapvert::TapvertITunesURLCleaner::resetHostsForTesting();
    tapvert::TapvertITunesURLCleaner::addStoreHost("localhost");
    platform::Application::shared().resetForTesting();
    platform::Application::shared().setLaunchesURLs(false);
    // Entries go to contacts.vcf in this test's documents, whatever the session bus offers.
    platform::AddressBook::setStoreForTesting(platform::AddressBook::Store::VCardFile);
    // Clearing the log last means requestsTo sees only this test's requests.
    server_->clearRequestLog();
}

void AdTest::TearDown() {
    // Settling comes first, so late callbacks and timers still run under this test's documents
    // directory and ad server before those overrides are undone.
    settle();
    platform::ModalPanel::dismissAllForTesting();
    tapvert::TapvertAdServers::useDefaults();
    platform::FileSystem::setDocumentsDirectoryOverride(std::nullopt);
    platform::UserLocale::setOverride(std::nullopt);
    platform::Device::setOverride(std::nullopt);
    std::error_code ignored;
    // The documents directory is deleted only after its override is cleared.
    std::filesystem::remove_all(documents_, ignored);
}

// Returns copies in the log's order, compared on the exact path; if nothing matches, the result is
// empty.
std::vector<testsupport::LoggedRequest> AdTest::requestsTo(const std::string& path) {
    std::vector<testsupport::LoggedRequest> matching;
    for (auto& request : server_->requestLog())
        if (request.path == path) matching.push_back(request);
    return matching;
}

std::shared_ptr<tapvert::TapvertAd> AdTest::loadAd(const std::shared_ptr<TestPublisher>& publisher,
                                                   const std::shared_ptr<RecordingOwner>& owner) {
    auto ad = tapvert::TapvertAd::create(0);
    ad->setDelegate(publisher);
    ad->setAdDelegate(owner);
    // The count is taken before the request, so an owner reused across calls still works: with
    // loaded 1 and failed 0, the wait runs until results() reaches 2.
    int before = owner->results();
    ad->request();
    waitFor([&] { return owner->results() > before; });
    // The ad comes back even if waitFor gave up after ten seconds, so callers check the owner's
    // counts themselves.
    return ad;
}

} // namespace adtest

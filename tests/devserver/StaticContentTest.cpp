/*
 * Fetches the dev server's static content and checks what it serves. Images must decode to the
 * expected format and pixel size, and each strings file must pass a strict parser and hold exactly
 * the expected key set. Missing files and encoded ".." escapes must get a 4xx answer, and the
 * canvas page must contain the bridge text the library looks for. Most requests go through the
 * fixture's client. The escape cases use rawExchange so that no client normalises the path first.
 */
#include "DevServerFixture.h"

#include <set>

namespace devserver::test {
namespace {

using StaticContentTest = DevServerFixture;

// A strict reader of the strings-file text form: comments, then "key" = "value"; entries
// with backslash escapes. Returns false on anything else, so a typo in a served file fails.
bool readStringsFile(const std::string& text, std::map<std::string, std::string>& entries)
{
    // i is the shared cursor that both lambdas advance. For example, `"a" = "b";` is read as
    // quoted(key), then skip, '=', skip, quoted(value), skip, ';', which gives entries["a"] = "b".
    size_t i = 0;
    auto skipSpaceAndComments = [&] {
        while (i < text.size()) {
            if (std::isspace(static_cast<unsigned char>(text[i])))
                ++i;
            else if (text.compare(i, 2, "//") == 0)
                i = text.find('\n', i) == std::string::npos ? text.size() : text.find('\n', i);
            else if (text.compare(i, 2, "/*") == 0) {
                size_t end = text.find("*/", i + 2);
                if (end == std::string::npos)
                    return false;
                i = end + 2;
            } else
                break;
        }
        return true;
    };
    // Appends the unescaped text between the quotes to out, leaving i just past the closing quote.
    auto quoted = [&](std::string& out) {
        if (i >= text.size() || text[i] != '"')
            return false;
        for (++i; i < text.size() && text[i] != '"'; ++i) {
            // A backslash makes the next character literal, so \" gives " and \n gives n. A
            // backslash as the last character fails.
            if (text[i] == '\\' && ++i >= text.size())
                return false;
            out.push_back(text[i]);
        }
        // True only when a closing quote was found; the i++ then moves past it.
        return i++ < text.size();
    };
    while (skipSpaceAndComments() && i < text.size()) {
        std::string key, value;
        // At the end of the text, the const string's operator[] yields the terminating '\0', which
        // matches neither '=' nor ';', so a truncated entry fails.
        if (!quoted(key) || !skipSpaceAndComments() || text[i++] != '=' || !skipSpaceAndComments() || !quoted(value)
            || !skipSpaceAndComments() || i >= text.size() || text[i++] != ';')
            return false;
        // A repeated key keeps the later value.
        entries[key] = value;
    }
    // The loop ends either at the end of the text or on an unterminated block comment, and only
    // the first is a success.
    return i == text.size();
}

TEST_F(StaticContentTest, PicturesAreRealImagesOfTheirSize)
{
    struct Case {
        std::string path;
        std::string format;
        int width, height;
    };
    std::vector<Case> cases = {
        {"/static/iphone/img/ad_icon.png", "png", 38, 38},
        {"/static/iphone/img/search_icon.png", "png", 38, 38},
        {"/static/iphone/img/banner.png", "png", 320, 48},
        {"/static/iphone/img/contact_logo.png", "png", 64, 64},
        {"/pixel/accounting?ad=1", "gif", 1, 1},
        {"/pixel/tracking?ad=1", "gif", 1, 1},
    };
    // Four browser buttons at 24×24.
    for (const char* name : {"back", "back_disable", "forward", "forward_disable"})
        cases.push_back({std::string("/static/iphone/browser/") + name + ".png", "png", 24, 24});
    // Eight action icons at 20×20.
    for (const char* name : {"url", "app", "itunes", "canvas", "call", "contact", "search", "system"})
        cases.push_back({std::string("/static/iphone/img/") + name + ".png", "png", 20, 20});
    for (const auto& c : cases) {
        // Adds the path to every failure message raised in this iteration.
        SCOPED_TRACE(c.path);
        HttpResult result = get(c.path);
        EXPECT_EQ(result.status, 200u);
        // A body that fails to decode gives an empty format and zero sizes, so all three checks
        // fail for that path.
        DecodedImage image = decodeImage(result.body);
        EXPECT_EQ(image.format, c.format);
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
    }
    // Enabled and disabled icons must be told apart.
    EXPECT_NE(get("/static/iphone/browser/back.png").body, get("/static/iphone/browser/back_disable.png").body);
}

TEST_F(StaticContentTest, StringsFilesTranslateEveryTextOfTheAdLibrary)
{
    const std::set<std::string> keys = {
        "Ads by Tapvert", "Cancel", "Launch Safari", "Email link", "Whoops", "Ok",
        "That page is not supported.", "Couldn't connect to that page.", "That file can't be displayed.",
        "That page is too large to load.", "That page is not secure.", "That page could not be loaded.",
        "Add %@ to your Address Book?", "Add", "Call %@?", "Call"};
    // This map chooses which three files are fetched and gives one known translation to check in
    // each.
    const std::map<std::string, std::string> cancel = {{"fr", "Annuler"}, {"de", "Abbrechen"}, {"es", "Cancelar"}};
    for (const auto& [language, cancelText] : cancel) {
        SCOPED_TRACE(language);
        HttpResult result = get("/static/iphone/i18n/20090605/" + language + ".strings");
        ASSERT_EQ(result.status, 200u);
        std::map<std::string, std::string> entries;
        ASSERT_TRUE(readStringsFile(result.body, entries));
        std::set<std::string> served;
        for (const auto& [key, value] : entries) {
            served.insert(key);
            EXPECT_FALSE(value.empty()) << key;
            // Any key that contains the %@ placeholder must keep it in its translation.
            if (key.find("%@") != std::string::npos) {
                EXPECT_NE(value.find("%@"), std::string::npos) << key; // the placeholder survives translation
            }
        }
        // Compared as sets, so any key added or missing in a served file fails.
        EXPECT_EQ(served, keys);
        EXPECT_EQ(entries["Cancel"], cancelText);
    }
}

TEST_F(StaticContentTest, MissingFilesAndEscapesFromTheContentDirectoryAreRefused)
{
    // en.strings is among the paths expected to be missing, alongside files that do not exist and
    // paths that try to climb out of the static directory with encoded dots.
    for (const std::string path : {
             "/static/iphone/i18n/20090605/xx.strings",
             "/static/iphone/i18n/20090605/en.strings",
             "/static/iphone/img/nothing.png",
             "/static/%2e%2e/ads/kinds/text.json",
             "/static/pages/%2E%2E%2F%2E%2E%2Fads%2Fkinds%2Ftext.json",
             "/static/iphone",
             "/nowhere"}) {
        SCOPED_TRACE(path);
        // Raw, so no client tidies the dots away before the server sees them.
        std::string response = rawExchange(server_->port(), "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
        // rfind with position 0 tests only whether the response starts with the text, so any 4xx
        // status line passes.
        EXPECT_EQ(response.rfind("HTTP/1.1 4", 0), 0u) << response.substr(0, 40); // 404, or 400 from libsoup
        // Also checks that the reply does not contain the text "default_action", whatever its
        // status line.
        EXPECT_EQ(response.find("default_action"), std::string::npos);
    }
}

TEST_F(StaticContentTest, CanvasPageDefinesTheBridgeTheLibraryProbes)
{
    HttpResult page = get("/static/iphone/canvas.html");
    ASSERT_EQ(page.status, 200u);
    // header() needs the lower-case name, because fetch stores every header under a lower-cased
    // key.
    EXPECT_NE(page.header("content-type").find("text/html"), std::string::npos);
    for (const char* part : {"var tapvert", "function cb(url, title)", "tapvert://launch?url=", "tapvert://closecanvas"})
        EXPECT_NE(page.body.find(part), std::string::npos) << part;
}

} // namespace
} // namespace devserver::test

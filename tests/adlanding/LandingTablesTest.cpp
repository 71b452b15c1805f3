// The click destinations' fixed tables: the browser's link policy and load-error messages, the
// canvas bridge's query parsing and the script literal its content hand-over is built from.

#include "ads/landing/TapvertBrowserController.h"
#include "ads/landing/TapvertCanvasWebView.h"

#include <gtest/gtest.h>

using namespace tapvert;
using LinkAction = TapvertBrowserController::LinkAction;

namespace {

// A text that does not parse records a test failure. It then falls back to about:blank, so the
// remaining cases still run.
platform::URL url(const char* text) {
    auto parsed = platform::URL::parse(text);
    EXPECT_TRUE(parsed) << text;
    return parsed.value_or(*platform::URL::parse("about:blank"));
}

// Turns actions into names so that a mismatch prints readable words. "?" covers any value outside
// the four enumerators.
const char* name(LinkAction action) {
    switch (action) {
    case LinkAction::Load: return "load";
    case LinkAction::Refuse: return "refuse";
    case LinkAction::OpenInSystem: return "system";
    case LinkAction::ResolveStoreLink: return "store";
    }
    return "?";
}

} // namespace

TEST(BrowserLinkPolicy, FirstMatchingRuleDecides) {
    struct Case {
        const char* url;
        bool byUser;
        LinkAction action;
    };
    // The cases show the rules. File URLs are refused whether tapped or not. Other non-web schemes
    // go to the system only when tapped, and are refused otherwise. Map hosts, and YouTube's watch
    // and /v/ paths, go to the system only when tapped; other YouTube paths and the m. host load.
    // Store links are resolved only when tapped. The remaining cases load.
    const Case cases[] = {
        {"file:///etc/passwd", true, LinkAction::Refuse},
        {"file:///etc/passwd", false, LinkAction::Refuse},
        {"about:blank", false, LinkAction::Load},
        {"tel://5550100", true, LinkAction::OpenInSystem},
        {"mailto:hello@tollywump.example", true, LinkAction::OpenInSystem},
        {"ssh://host.example", true, LinkAction::OpenInSystem}, // the system policy refuses it later
        {"tel://5550100", false, LinkAction::Refuse},           // a script's redirect is no tap
        {"http://maps.google.com/?q=pizza", true, LinkAction::OpenInSystem},
        {"http://maps.google.co.uk/?q=pizza", true, LinkAction::OpenInSystem},
        {"https://maps.apple.com/?q=pizza", true, LinkAction::OpenInSystem},
        {"http://google.com/maps", true, LinkAction::Load},
        {"http://maps.google.com/?q=pizza", false, LinkAction::Load},
        {"http://www.youtube.com/watch?v=abc", true, LinkAction::OpenInSystem},
        {"http://youtube.com/v/abc", true, LinkAction::OpenInSystem},
        {"http://www.youtube.com/user/abc", true, LinkAction::Load},
        {"http://m.youtube.com/watch?v=abc", true, LinkAction::Load},
        {"http://apps.tollystore.example/store/app/x/id1", true, LinkAction::ResolveStoreLink},
        {"http://apps.tollystore.example/store/app/x/id1", false, LinkAction::Load},
        {"http://127.0.0.1:8080/static/pages/landing.html", true, LinkAction::Load},
        {"https://example.com/", false, LinkAction::Load},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(name(TapvertBrowserController::linkActionForURL(url(c.url), c.byUser)), name(c.action))
            << c.url << (c.byUser ? " (tapped)" : " (not tapped)");
    }
}

TEST(BrowserLoadErrors, EachCodeHasItsMessage) {
    struct Case {
        long code;
        const char* message;
    };
    // -999 gives the empty message. Codes just inside and just outside each group check its
    // bounds. For example, -1200 and -1204 count as not secure, but -1205 falls to the generic
    // message, as do -3006 and 0.
    const Case cases[] = {
        {-999, ""},
        {-1000, "That page is not supported."},
        {-1002, "That page is not supported."},
        {-1001, "Couldn't connect to that page."},
        {-1004, "Couldn't connect to that page."},
        {-1009, "Couldn't connect to that page."},
        {-2000, "Couldn't connect to that page."},
        {-1003, "That page could not be loaded."},
        {-1100, "That file can't be displayed."},
        {-3000, "That file can't be displayed."},
        {-3005, "That file can't be displayed."},
        {-3006, "That page could not be loaded."},
        {-1103, "That page is too large to load."},
        {-1200, "That page is not secure."},
        {-1204, "That page is not secure."},
        {-1205, "That page could not be loaded."},
        {0, "That page could not be loaded."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TapvertBrowserController::messageKeyForLoadErrorCode(c.code), c.message) << c.code;
}

TEST(CanvasQueryParsing, KeepsKeyedPiecesAndSkipsTheRest) {
    using Map = std::map<std::string, std::string>;
    struct Case {
        std::optional<std::string> query;
        Map expected;
    };
    // The cases show the parsing rules. Pieces with no key ("=b") or no '=' ("c") are dropped, and
    // an empty value is kept. A later repeat wins, and only the first '=' splits a piece. Decoding
    // happens after splitting, so escaped & and = stay inside the value. A piece is dropped whole
    // if an escape is malformed (%zz) or decodes to an incomplete UTF-8 sequence (%C3 alone).
    const Case cases[] = {
        {"url=a%20b&a=&=b&c", Map{{"url", "a b"}, {"a", ""}}},
        {std::nullopt, Map{}},
        {"", Map{}},
        {"a=1&a=2", Map{{"a", "2"}}},
        {"a=b=c", Map{{"a", "b=c"}}},
        {"url=http%3A%2F%2Fexample.com%2F%3Fx%3D1%26y%3D2", Map{{"url", "http://example.com/?x=1&y=2"}}},
        {"bad=%zz&good=1", Map{{"good", "1"}}},
        {"bytes=%C3%A9&broken=%C3", Map{{"bytes", "\xC3\xA9"}}},
        {"&&x=1&", Map{{"x", "1"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TapvertCanvasWebView::dictionaryWithQueryString(c.query), c.expected) << c.query.value_or("(none)");
}

TEST(CanvasContentHandOver, TextArrivesAsInertStringLiterals) {
    struct Case {
        const char* text;
        const char* literal;
    };
    const Case cases[] = {
        {"Tollywump Pro", "'Tollywump Pro'"},
        {"it's \"loud\" \\o/", "'it\\'s \\\"loud\\\" \\\\o/'"},
        {"two\nlines\r", "'two\\nlines\\r'"},
        {"</script><script>alert(1)</script>", "'\\u003C/script\\u003E\\u003Cscript\\u003Ealert(1)\\u003C/script\\u003E'"},
        {"caf\xC3\xA9 \xE2\x80\xA8 \xF0\x9F\x8D\x95", "'caf\\u00E9 \\u2028 \\uD83C\\uDF55'"},
        {"bad \xC3 byte", "'bad \\uFFFD byte'"},
    };
    for (const auto& c : cases) EXPECT_EQ(TapvertCanvasWebView::javaScriptStringLiteral(c.text), c.literal) << c.text;
    // The hand-over calls cb with the URL and the text, each escaped as such a literal. The URL
    // keeps its fragment here.
    EXPECT_EQ(TapvertCanvasWebView::contentHandOverScript("http://a/#sdk", "x'y"), "cb('http://a/#sdk', 'x\\'y')");
}

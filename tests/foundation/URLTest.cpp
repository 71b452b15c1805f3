/*
 * Tests percent escaping and URL parsing. A table checks that the ASCII and UTF-8 escapers agree
 * and that replacePercentEscapes undoes them. Unescaping must fail for truncated, non-hex or
 * non-UTF-8 escapes. Parsing tests cover the parts of an absolute URL and a scheme-only form such
 * as tel:. They also cover rejection of spaces, raw non-ASCII bytes, bad escapes and quotes,
 * resolution against a base, and file URLs with spaces in the path.
 */
#include "platform/foundation/URL.h"

#include <gtest/gtest.h>

using namespace platform;

struct EscapeCase {
    std::string input;
    std::string escaped;
};

class PercentEscapeTest : public ::testing::TestWithParam<EscapeCase> {};

// The output both escapers agree on must unescape back to the input, the empty string included.
TEST_P(PercentEscapeTest, EscapesWhatTheOldRuleEscapesInBothForms) {
    EXPECT_EQ(addPercentEscapesASCII(GetParam().input), GetParam().escaped);
    EXPECT_EQ(addPercentEscapesUTF8(GetParam().input), GetParam().escaped);
    EXPECT_EQ(replacePercentEscapes(GetParam().escaped), GetParam().input) << "escaping round-trips";
}

// Unreserved and reserved URL characters stay as they are. Space, %, quotes, brackets, backslash,
// controls and DEL become upper-case %XX. Each non-ASCII byte is escaped on its own, so \xc3\xa9
// becomes %C3%A9.
INSTANTIATE_TEST_SUITE_P(
    Table, PercentEscapeTest,
    ::testing::Values(
        EscapeCase{"AZaz09-_.!~*'()", "AZaz09-_.!~*'()"},
        EscapeCase{";/?:@&=+$,#", ";/?:@&=+$,#"},
        EscapeCase{"a b", "a%20b"},
        EscapeCase{"100%", "100%25"},
        EscapeCase{"\"<>[\\]^`{|}", "%22%3C%3E%5B%5C%5D%5E%60%7B%7C%7D"},
        EscapeCase{"tab\there\nnl\x7f", "tab%09here%0Anl%7F"},
        EscapeCase{"caf\xc3\xa9", "caf%C3%A9"},
        EscapeCase{"\xe2\x82\xac 5", "%E2%82%AC%205"},
        EscapeCase{"", ""}));

TEST(PercentUnescape, FailsForEscapesThatDoNotDecode) {
    // %C3 and %FF%FE are well-formed escapes whose bytes are not complete UTF-8, so they fail like
    // the malformed ones.
    for (const char* bad : {"%", "%4", "abc%zz", "%G0", "%C3", "%FF%FE"}) {
        EXPECT_FALSE(replacePercentEscapes(bad).has_value()) << bad;
    }
    // Hex digits are accepted in either case.
    EXPECT_EQ(replacePercentEscapes("a%2fb%2F"), "a/b/");
}

TEST(URLParse, HoldsTheParts) {
    auto url = URL::parse("HTTP://ads.example.com:8080/ad_source.php?pub=a&x=1#frag");
    ASSERT_TRUE(url);
    // The scheme comes back lower-cased, while absoluteString keeps the text as given.
    EXPECT_EQ(url->scheme(), "http");
    EXPECT_EQ(url->host(), "ads.example.com");
    EXPECT_EQ(url->port(), 8080);
    EXPECT_EQ(url->path(), "/ad_source.php");
    EXPECT_EQ(url->query(), "pub=a&x=1");
    EXPECT_EQ(url->fragment(), "frag");
    EXPECT_EQ(url->absoluteString(), "HTTP://ads.example.com:8080/ad_source.php?pub=a&x=1#frag");

    auto tel = URL::parse("tel:5551234");
    ASSERT_TRUE(tel);
    EXPECT_EQ(tel->scheme(), "tel");
    // Without // there is no host, and everything after the colon is the path.
    EXPECT_EQ(tel->path(), "5551234");
    EXPECT_FALSE(tel->port());
}

TEST(URLParse, RejectsWhatIsNotAURL) {
    for (const char* bad : {"", "no scheme here", "/just/a/path", "http://exa mple.com/", "http://x.com/\xc3\xa9",
                            "http://x.com/%zz", "http://x.com/a\"b"}) {
        EXPECT_FALSE(URL::parse(bad).has_value()) << bad;
    }
}

TEST(URLParse, ResolvesRelativeReferences) {
    auto base = URL::parse("http://h.example/static/iphone/canvas.html?x=1");
    ASSERT_TRUE(base);
    // A relative path replaces the base's last segment and drops its query; a leading slash
    // replaces the whole path; an absolute URL ignores the base.
    EXPECT_EQ(URL::parse("img/a.png", *base)->absoluteString(), "http://h.example/static/iphone/img/a.png");
    EXPECT_EQ(URL::parse("/root", *base)->absoluteString(), "http://h.example/root");
    EXPECT_EQ(URL::parse("https://other/", *base)->absoluteString(), "https://other/");
}

TEST(URLParse, FileURLsRoundTripTheirPath) {
    URL url = URL::fileURL("/tmp/with space/Hey.wav");
    EXPECT_TRUE(url.isFileURL());
    EXPECT_EQ(url.filePath(), "/tmp/with space/Hey.wav");
}

// The strings-file reader: what parses, into what, and what does not parse at all.

#include "ads/core/TapvertStringsFile.h"

#include <gtest/gtest.h>

using tapvert::TapvertStringsFile;
using Entries = TapvertStringsFile::Entries;

namespace {

struct ParseCase {
    const char* name;
    std::string text;
    Entries expected;
};

TEST(StringsFileTest, ParsesTheTextForm) {
    const ParseCase cases[] = {
        {"empty file", "", {}},
        {"one entry", "\"Cancel\" = \"Annuler\";", {{"Cancel", "Annuler"}}},
        {"spacing and line breaks", "\n\t\"A\"=\"1\" ;\r\n  \"B\"\n=\n\"2\";\n", {{"A", "1"}, {"B", "2"}}},
        {"comments", "/* header\n \"X\" = \"no\"; */\n// \"Y\" = \"no\";\n\"A\" = /* inside */ \"1\"; // end",
         {{"A", "1"}}},
        {"escapes", R"("Quote \"it\"" = "back\\slash\ttab\nline";)", {{"Quote \"it\"", "back\\slash\ttab\nline"}}},
        {"unicode escape", R"("e" = "caf\U00e9 \u2014";)", {{"e", "caf\u00e9 \u2014"}}},
        {"surrogate pair escape", R"("smile" = "\UD83D\UDE00";)", {{"smile", "\U0001F600"}}},
        {"lone surrogate escape", R"("x" = "\UD83Dx";)", {{"x", "\uFFFDx"}}},
        {"octal escape", R"("o" = "\101\102";)", {{"o", "AB"}}},
        {"format placeholders kept", "\"Add %@ to your Address Book?\" = \"Ajouter %@ ?\";",
         {{"Add %@ to your Address Book?", "Ajouter %@ ?"}}},
        {"UTF-8 text and byte order mark", "\xEF\xBB\xBF\"Ok\" = \"D'accord \xC3\xA0 vous\";",
         {{"Ok", "D'accord \u00E0 vous"}}},
        {"UTF-16 little endian", std::string("\xFF\xFE\"\0A\0\"\0=\0\"\0\xE9\0\"\0;\0", 18), {{"A", "\u00E9"}}},
        {"UTF-16 big endian", std::string("\xFE\xFF\0\"\0A\0\"\0=\0\"\0\xE9\0\"\0;", 18), {{"A", "\u00E9"}}},
        {"braces around the entries", "{ \"A\" = \"1\"; }", {{"A", "1"}}},
        {"later repeat wins", "\"A\" = \"1\"; \"A\" = \"2\";", {{"A", "2"}}},
        {"empty value", "\"A\" = \"\";", {{"A", ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto entries = TapvertStringsFile::parse(c.text);
        ASSERT_TRUE(entries);
        EXPECT_EQ(*entries, c.expected);
    }
}

TEST(StringsFileTest, RejectsWhatDoesNotParse) {
    const std::pair<const char*, std::string> cases[] = {
        {"missing semicolon", "\"A\" = \"1\""},
        {"missing equals sign", "\"A\" \"1\";"},
        {"unquoted key", "A = \"1\";"},
        {"unterminated string", "\"A\" = \"1;"},
        {"unterminated comment", "\"A\" = \"1\"; /* open"},
        {"dangling backslash", "\"A\" = \"1\\"},
        {"text after the entries", "\"A\" = \"1\"; junk"},
        {"unclosed brace", "{ \"A\" = \"1\";"},
        {"invalid UTF-8", "\"A\" = \"\xC3\";"},
        {"odd UTF-16", std::string("\xFF\xFE\"\0A", 5)},
        {"an array", "(\"A\", \"B\")"},
        {"an HTML error page", "<html><body>Not Found</body></html>"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(TapvertStringsFile::parse(text));
    }
}

} // namespace

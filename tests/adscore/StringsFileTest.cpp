// The strings-file reader: what parses, into what, and what does not parse at all.

#include "ads/core/TapvertStringsFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <vector>

using tapvert::TapvertStringsFile;
using Entries = TapvertStringsFile::Entries;

namespace {

// One parse case; `expected` is compared whole with ==, so extra or missing entries both fail.
struct ParseCase {
    const char* name;
    std::string text;
    Entries expected;
};

TEST(StringsFileTest, ParsesTheTextForm) {
    // Among these cases, a lone surrogate escape becomes U+FFFD, and a repeated key keeps its last
    // value. The UTF-16 inputs pass an explicit length of 18 because their embedded NULs would end
    // a C string.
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
        // An empty result means the reader refused the whole text; every case here must parse.
        ASSERT_TRUE(entries);
        EXPECT_EQ(*entries, c.expected);
    }
}

TEST(StringsFileTest, ParsesTheXMLPropertyListForm) {
    // A full header with XML declaration and doctype, shared by the first case.
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist>\n";
    // Values that are not strings, including nested dictionaries, are dropped together with their
    // keys. Whitespace inside a string is kept. The UTF-16 input is given its length, 88, for the
    // same NUL reason as in the text form.
    const ParseCase cases[] = {
        {"a plist", head + "<plist version=\"1.0\"><dict>\n <key>Cancel</key>\n <string>Annuler</string>\n"
                           " <key>Ok</key><string>D'accord</string>\n</dict></plist>\n",
         {{"Cancel", "Annuler"}, {"Ok", "D'accord"}}},
        {"a bare dictionary", "  <dict><key>A</key><string>1</string></dict>", {{"A", "1"}}},
        {"an empty dictionary", "<plist><dict/></plist>", {}},
        {"entities, character references and CDATA",
         "<plist><dict><key>Add &quot;%@&quot; &amp; more?</key><string>caf&#233; &lt;&#x2014;&gt;</string>"
         "<key>C</key><string><![CDATA[<b> & ]]></string></dict></plist>",
         {{"Add \"%@\" & more?", "caf\u00e9 <\u2014>"}, {"C", "<b> & "}}},
        {"white space in a value kept, an empty value", "<dict><key>A</key><string> x\n</string>"
                                                        "<key>B</key><string/></dict>",
         {{"A", " x\n"}, {"B", ""}}},
        {"values of other kinds skipped with their keys",
         "<dict><key>N</key><integer>5</integer><key>D</key><dict><key>x</key><string>y</string></dict>"
         "<key>T</key><true/><key>A</key><string>1</string></dict>",
         {{"A", "1"}}},
        {"comments", "<plist><!-- note --><dict><!-- <key>X</key> --><key>A</key><string>1</string></dict></plist>",
         {{"A", "1"}}},
        {"UTF-16 with a byte order mark", std::string("\xFF\xFE<\0d\0i\0c\0t\0>\0<\0k\0e\0y\0>\0A\0<\0/\0k\0e\0y\0>\0"
                                                      "<\0s\0t\0r\0i\0n\0g\0>\0\xE9\0<\0/\0s\0t\0r\0i\0n\0g\0>\0"
                                                      "<\0/\0d\0i\0c\0t\0>\0", 88),
         {{"A", "\u00E9"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto entries = TapvertStringsFile::parse(c.text);
        ASSERT_TRUE(entries);
        EXPECT_EQ(*entries, c.expected);
    }
}

// {"Cancel": "Annuler", "Café": "café — 😀", "N": 5, "L": ["x"]} as a binary property list,
// with one-byte offsets and references: the top dictionary is object 0, its offset at 70.
const std::string kBinaryStrings(
    "\x62\x70\x6C\x69\x73\x74\x30\x30\xD4\x01\x02\x03\x04\x05\x06\x07\x09\x64\x00\x43\x00\x61\x00\x66"
    "\x00\xE9\x56\x43\x61\x6E\x63\x65\x6C\x51\x4C\x51\x4E\x69\x00\x63\x00\x61\x00\x66\x00\xE9\x00\x20"
    "\x20\x14\x00\x20\xD8\x3D\xDE\x00\x57\x41\x6E\x6E\x75\x6C\x65\x72\xA1\x08\x51\x78\x10\x05\x08\x11"
    "\x1A\x21\x23\x25\x38\x40\x42\x44\x00\x00\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x0A"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x46",
    112);

// Takes its bytes by value, so the shared constant stays intact while each case changes one byte
// of a copy.
std::string withByte(std::string bytes, size_t position, char value) {
    bytes[position] = value;
    return bytes;
}

// A binary property list whose `keys` keys all name one string of `length` characters.
std::string binaryDictionaryOfOneLongValue(uint16_t keys, uint16_t length) {
    // Writes `value` in `size` bytes, most significant first. For example, 300 in two bytes gives
    // 0x01 then 0x2C.
    auto appendNumber = [](std::string& out, uint64_t value, int size) {
        for (int i = size - 1; i >= 0; --i) out.push_back(static_cast<char>(value >> (8 * i)));
    };
    std::string out = "bplist00";
    // The first offset is 8, the position just after the header, where the top dictionary starts
    // as object 0.
    std::vector<uint64_t> offsets{out.size()};
    out += "\xDF\x11";
    // The key count goes in two bytes, at positions 10 and 11 of the output.
    appendNumber(out, keys, 2);
    // Key references are 1 to keys. Every value reference is keys + 1, the single long string, so
    // all keys share one object.
    for (int i = 1; i <= keys; ++i) appendNumber(out, static_cast<uint64_t>(i), 2);
    for (int i = 1; i <= keys; ++i) appendNumber(out, keys + 1u, 2);
    for (int i = 0; i < keys; ++i) {
        offsets.push_back(out.size());
        char key[8];
        // Each key is a lead byte plus k and four digits; for example, i = 2 gives k0002. Buffer
        // size 8 leaves room for its six characters and the NUL.
        std::snprintf(key, sizeof key, "\x55k%04d", i);
        out += key;
    }
    // The long string's offset, last in the table. For keys = 3 the table holds 1 + 3 + 1 = 5
    // offsets.
    offsets.push_back(out.size());
    // The string's header, then its length in two bytes, then `length` copies of v.
    out += "\x5F\x11";
    appendNumber(out, length, 2);
    out += std::string(length, 'v');
    uint64_t table = out.size();
    // Each offset is written in four bytes, matching the first size in the trailer.
    for (uint64_t offset : offsets) appendNumber(out, offset, 4);
    // The trailer gives the offset size 4 and the reference size 2. It then holds the object
    // count, top object 0 and the table's position, each in eight bytes.
    out += std::string(6, '\0') + "\x04\x02";
    appendNumber(out, offsets.size(), 8);
    appendNumber(out, 0, 8);
    appendNumber(out, table, 8);
    return out;
}

TEST(StringsFileTest, ParsesTheBinaryPropertyListForm) {
    auto entries = TapvertStringsFile::parse(kBinaryStrings);
    ASSERT_TRUE(entries);
    EXPECT_EQ(*entries, (Entries{{"Cancel", "Annuler"}, {"Caf\u00e9", "caf\u00e9 \u2014 \U0001F600"}}));

    // A value reached from three keys is copied into each of the three entries.
    entries = TapvertStringsFile::parse(binaryDictionaryOfOneLongValue(3, 300));
    ASSERT_TRUE(entries);
    EXPECT_EQ(entries->size(), 3u);
    EXPECT_EQ(entries->at("k0002"), std::string(300, 'v'));
}

TEST(StringsFileTest, RejectsWhatDoesNotParse) {
    // Both XML and HTML documents that are not a single dictionary of strings are refused. Setting
    // byte 10 of the generated list to 0xFF raises its key count to 0xFF03 = 65283, more
    // references than the file holds. The last case has 2000 keys all naming one 20000-character
    // string, 40,000,000 characters if expanded per key, and is expected to be refused.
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
        {"an HTML page with a doctype", "<!DOCTYPE html><html><body>Not Found</body></html>"},
        {"a property list of an array", "<plist><array><string>A</string></array></plist>"},
        {"a property list of a string", "<?xml version=\"1.0\"?><plist><string>A</string></plist>"},
        {"a second dictionary", "<plist><dict/><dict><key>A</key><string>1</string></dict></plist>"},
        {"an unclosed dictionary", "<plist><dict><key>A</key><string>1</string>"},
        {"malformed XML", "<plist><dict><key>A</string></dict></plist>"},
        {"an unknown entity", "<dict><key>A</key><string>&nbsp;</string></dict>"},
        {"a binary list cut short", kBinaryStrings.substr(0, 100)},
        {"a binary list of an array", std::string("bplist00\xA1\x01\x51\x41\x08\x0A" + std::string(6, '\0') +
                                                  "\x01\x01" + std::string(7, '\0') + "\x02" + std::string(15, '\0') +
                                                  "\x0C")},
        {"a binary offset table past the trailer", withByte(kBinaryStrings, 111, '\xFF')},
        {"a binary object outside the objects", withByte(kBinaryStrings, 70, '\x60')},
        {"binary references of no size", withByte(kBinaryStrings, 87, '\0')},
        {"a binary dictionary longer than the file", withByte(binaryDictionaryOfOneLongValue(3, 300), 10, '\xFF')},
        {"a long binary string named again and again", binaryDictionaryOfOneLongValue(2000, 20000)},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        // A refused text yields an empty result rather than partial entries.
        EXPECT_FALSE(TapvertStringsFile::parse(text));
    }
}

} // namespace

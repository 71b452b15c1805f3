// The byte scanner's primitives: what each consumes, what it hands out, and that a failed scan
// changes nothing.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "json/DataScanner.h"

using json::CharacterSet;
using json::DataScanner;

namespace {

using namespace std::string_literals;

// A sentinel that is neither empty nor nullopt, so any write by a failed scan shows when the
// output is compared against a fresh copy.
std::optional<std::u16string> untouched() { return u"untouched"; }

// Both an empty buffer and a default-constructed scanner report the end at once: reads give 0,
// every scan that needs a byte or a run fails, and outputs and the location stay as they were.
TEST(DataScannerTest, EmptyOrAbsentBufferIsAtEndAndEveryBoundedScanFails) {
    const std::string empty;
    DataScanner withEmpty(empty);
    DataScanner withNone;
    // The same checks run over both scanners, so the two ways of having no bytes behave alike.
    for (DataScanner* scanner : {&withEmpty, &withNone}) {
        EXPECT_TRUE(scanner->isAtEnd());
        auto out = untouched();
        double number = 42;
        EXPECT_EQ(scanner->currentCharacter(), 0);
        EXPECT_EQ(scanner->scanCharacter(), 0);
        EXPECT_FALSE(scanner->scanCharacter('a'));
        EXPECT_FALSE(scanner->scanUTF8String("a", &out));
        EXPECT_FALSE(scanner->scanCharactersFromSet(CharacterSet(u"a"), &out));
        EXPECT_FALSE(scanner->scanUpToCharactersFromSet(CharacterSet(u"a"), &out));
        EXPECT_FALSE(scanner->scanUpToString(u"a", &out));
        EXPECT_FALSE(scanner->scanNumber(&number));
        scanner->skipWhitespace();
        EXPECT_EQ(out, untouched());
        EXPECT_EQ(number, 42);
        EXPECT_EQ(scanner->scanLocation(), 0u);
    }
}

// The scanner keeps a view of the caller's bytes rather than a copy, so the string must outlive
// the scanner.
TEST(DataScannerTest, NeverCopiesTheBuffer) {
    const std::string text = "[1, 2]";
    DataScanner scanner(text);
    EXPECT_EQ(scanner.data().data(), text.data());
    EXPECT_EQ(scanner.data().size(), text.size());
}

// setData keeps the position only when it gets the very same buffer. An equal copy at another
// address counts as new data, so location 3 goes back to 0.
TEST(DataScannerTest, SameBufferKeepsThePositionAnotherResetsIt) {
    const std::string first = "abcdef";
    const std::string sameBytes = first;
    DataScanner scanner(first);
    scanner.setScanLocation(3);
    scanner.setData(first);
    EXPECT_EQ(scanner.scanLocation(), 3u);
    scanner.setData(sameBytes);
    EXPECT_EQ(scanner.scanLocation(), 0u);
    EXPECT_EQ(scanner.data().data(), sameBytes.data());
    // An empty view also resets the location and leaves the scanner at its end.
    scanner.setData({});
    EXPECT_TRUE(scanner.isAtEnd());
    EXPECT_EQ(scanner.scanLocation(), 0u);
}

// Past the last byte, scanCharacter returns 0 without advancing, so the location stays at 1. Zero
// is the end marker, not a byte that can match, so scanCharacter(0) fails.
TEST(DataScannerTest, ReadingAtTheEndGivesZeroAndStaysThere) {
    const std::string text = "x";
    DataScanner scanner(text);
    EXPECT_EQ(scanner.scanCharacter(), 'x');
    EXPECT_EQ(scanner.scanCharacter(), 0);
    EXPECT_EQ(scanner.currentCharacter(), 0);
    EXPECT_FALSE(scanner.scanCharacter(0));
    EXPECT_EQ(scanner.scanLocation(), 1u);
}

// Bytes widen as unsigned values: E9 matches 0xE9. A target above 255 is not cut down to its low
// byte.
TEST(DataScannerTest, ScanCharacterComparesTheWidenedByte) {
    const std::string text = "A\xE9";
    DataScanner scanner(text);
    EXPECT_FALSE(scanner.scanCharacter(0x141));  // low byte is 'A', but above 255 never matches
    EXPECT_TRUE(scanner.scanCharacter('A'));
    EXPECT_TRUE(scanner.scanCharacter(0xE9));  // the byte itself, not a decoded character
    EXPECT_TRUE(scanner.isAtEnd());
}

// An empty literal succeeds with an empty output and consumes nothing. A literal that differs at
// its last byte, or that runs past the 10 bytes of the buffer, fails and leaves the output
// untouched.
TEST(DataScannerTest, FixedStrings) {
    const std::string text = "true false";
    DataScanner scanner(text);
    auto out = untouched();
    EXPECT_TRUE(scanner.scanUTF8String("", &out));
    EXPECT_EQ(out, u"");
    EXPECT_EQ(scanner.scanLocation(), 0u);
    out = untouched();
    EXPECT_FALSE(scanner.scanUTF8String("truex", &out));
    EXPECT_FALSE(scanner.scanUTF8String("true false!", &out));
    EXPECT_EQ(out, untouched());
    EXPECT_TRUE(scanner.scanUTF8String("true", &out));
    EXPECT_EQ(out, u"true");
    scanner.skipWhitespace();
    const std::u16string word = u"false";
    // The UTF-16 form of the fixed-string scan reads "false" just as the UTF-8 form read "true".
    EXPECT_TRUE(scanner.scanString(word, &out));
    EXPECT_EQ(out, word);
    EXPECT_TRUE(scanner.isAtEnd());
}

TEST(DataScannerTest, SetMembershipUsesTheByteValue) {
    // é is C3 A9 in UTF-8; a set holding U+00E9 matches the byte E9, not the character.
    const CharacterSet eAcute(u"\u00e9");
    const std::string utf8 = "\xC3\xA9";
    DataScanner scanner(utf8);
    auto out = untouched();
    // The first byte C3 is not E9, so the run is empty and the scan fails.
    EXPECT_FALSE(scanner.scanCharactersFromSet(eAcute, &out));
    // Neither C3 nor A9 is in the set, so the scan runs to the end and decodes both bytes as one
    // character.
    EXPECT_TRUE(scanner.scanUpToCharactersFromSet(eAcute, &out));
    EXPECT_EQ(out, u"\u00e9");

    // A lone E9 byte is a member, and the run is consumed even though it does not decode.
    const std::string latin1 = "\xE9\xE9x";
    scanner.setData(latin1);
    // The scan still returns true and moves the location by 2. The output is nullopt because a
    // lone E9 byte is not UTF-8.
    EXPECT_TRUE(scanner.scanCharactersFromSet(eAcute, &out));
    EXPECT_EQ(out, std::nullopt);
    EXPECT_EQ(scanner.scanLocation(), 2u);
}

TEST(DataScannerTest, RunScansFailOnAnEmptyRun) {
    const std::string text = "aab";
    DataScanner scanner(text);
    auto out = untouched();
    EXPECT_FALSE(scanner.scanCharactersFromSet(CharacterSet(u"b"), &out));
    EXPECT_FALSE(scanner.scanUpToCharactersFromSet(CharacterSet(u"a"), &out));
    EXPECT_EQ(out, untouched());
    // A null output is allowed: the run "aa" is still consumed, which leaves the location at 2.
    EXPECT_TRUE(scanner.scanCharactersFromSet(CharacterSet(u"a"), nullptr));
    EXPECT_EQ(scanner.scanLocation(), 2u);
    EXPECT_TRUE(scanner.scanUpToCharactersFromSet(CharacterSet(u"a"), &out));
    EXPECT_EQ(out, u"b");
    EXPECT_TRUE(scanner.isAtEnd());
}

TEST(DataScannerTest, ScanUpToString) {
    struct Case {
        std::string text;
        std::u16string target;
        bool found;
        std::optional<std::u16string> before;  // what comes out when found
        std::size_t location;                  // where the scanner stands afterwards
    };
    // Locations are byte offsets, so in "café!" the target sits at 5 because é takes two bytes. A
    // failed search leaves the location at 0 and the output untouched.
    const Case cases[] = {
        {"abc--def", u"--", true, u"abc", 3},
        {"--def", u"--", true, u"", 0},  // at the position: success with an empty string
        {"abc", u"", true, u"", 0},
        {"caf\xC3\xA9!", u"!", true, u"caf\u00e9", 5},
        {"\xFF!", u"!", true, std::nullopt, 1},  // found, but the bytes before do not decode
        {"abcdef", u"xyz", false, {}, 0},
        {"abc\0--"s, u"--", false, {}, 0},  // behind a NUL byte, as strnstr
        {"ab", u"abc", false, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        DataScanner scanner(c.text);
        auto out = untouched();
        EXPECT_EQ(scanner.scanUpToString(c.target, &out), c.found);
        EXPECT_EQ(out, c.found ? c.before : untouched());
        EXPECT_EQ(scanner.scanLocation(), c.location);
    }
}

TEST(DataScannerTest, NumberRuns) {
    struct Case {
        const char* text;
        double value;
        std::size_t consumed;
    };
    // The scanner takes every leading byte of digits, 'e', 'E', '-' and '.', then converts the
    // readable start of that run. For example, "1.5.2" consumes 5 bytes and gives 1.5. A run with
    // no readable start, such as "-", gives 0. Overflow gives ±HUGE_VAL and underflow gives 0.
    const Case cases[] = {
        {"2", 2.0, 1},
        {"-12.5e-1", -1.25, 8},
        {"1E3,", 1000.0, 3},
        {"1e+5", 1.0, 2},  // no plus sign: the run stops at it
        {"1.5.2", 1.5, 5},
        {"1-2", 1.0, 3},
        {"12e", 12.0, 3},
        {"12e-", 12.0, 4},
        {"-", 0.0, 1},
        {".", 0.0, 1},
        {"--", 0.0, 2},
        {"e", 0.0, 1},
        {"-.5", 0.0, 3},  // digits must come before the full stop
        {"5.", 5.0, 2},
        {"0.1", 0.1, 3},
        {"1e400", HUGE_VAL, 5},
        {"-1e400", -HUGE_VAL, 6},
        {"1e-400", 0.0, 6},
        {"123456789012345678901234567890", 123456789012345678901234567890.0, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        DataScanner scanner{std::string_view(c.text)};
        double value = -99;
        EXPECT_TRUE(scanner.scanNumber(&value));
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(scanner.scanLocation(), c.consumed);
    }
    // '+' is not part of a run, so nothing is consumed, the scan fails and the value keeps -99.
    DataScanner scanner{std::string_view("+1")};
    double value = -99;
    EXPECT_FALSE(scanner.scanNumber(&value));
    EXPECT_EQ(value, -99);
}

TEST(DataScannerTest, WhitespaceIsThePosixSixOnly) {
    // Only the six bytes space, tab, LF, VT, FF and CR are skipped. The skip stops at A0 in the
    // first buffer and at 85 in the second.
    const std::string text = " \t\n\v\f\r\xA0 ";
    DataScanner scanner(text);
    scanner.skipWhitespace();
    EXPECT_EQ(scanner.scanLocation(), 6u);
    EXPECT_EQ(scanner.currentCharacter(), 0xA0);

    const std::string nel = " \x85";
    scanner.setData(nel);
    scanner.skipWhitespace();
    EXPECT_EQ(scanner.currentCharacter(), 0x85);
}

TEST(DataScannerTest, RemainingStringIsStrictUTF8) {
    struct Case {
        std::string text;
        std::optional<std::u16string> expected;
    };
    // remainingString decodes from the location to the end. It gives nullopt for overlong forms,
    // encoded surrogates, values past U+10FFFF and cut-off sequences. NUL bytes are kept, and the
    // location never moves.
    const Case cases[] = {
        {"caf\xC3\xA9 \xF0\x9F\x98\x80", u"caf\u00e9 \U0001F600"},
        {"\xC0\xAF", std::nullopt},          // overlong
        {"\xED\xA0\x80", std::nullopt},      // encoded surrogate
        {"\xF4\x90\x80\x80", std::nullopt},  // past U+10FFFF
        {"\xE2\x82", std::nullopt},          // cut off
        {"a\0b"s, u"a\0b"s},
    };
    for (const Case& c : cases) {
        DataScanner scanner(c.text);
        EXPECT_EQ(scanner.remainingString(), c.expected);
        EXPECT_EQ(scanner.scanLocation(), 0u);
    }
}

} // namespace

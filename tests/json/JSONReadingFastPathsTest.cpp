// The reader's fast paths against plain oracles: numbers against the general conversion,
// strings against the code units they were written from, dictionaries against a map built pair
// by pair, and the working memory that scanners on one thread share. Generated cases are seeded,
// so a failure repeats.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "CanonicalForm.h"
#include "json/DataScanner.h"
#include "json/JSONDeserializer.h"
#include "json/JSONScanner.h"
#include "json/Unicode.h"

using json::DataScanner;
using json::JSONDeserializer;
using json::JSONError;
using json::JSONScanner;
using json::JSONValue;

namespace {

using namespace std::string_literals;

// The general conversion, for a text that is a number's whole leading part.
double generalValue(const std::string& text) {
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_EQ(result.ptr, text.data() + text.size()) << text;
    return value;
}

// Equal as bits, so that -0 and 0 differ.
void expectSameDouble(double actual, double expected, const std::string& text) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(actual), std::bit_cast<std::uint64_t>(expected))
        << text << " read as " << actual << ", expected " << expected;
}

// Scans a number at the start of `text` and checks it against the general reading of the run the
// scanner should take (every leading byte of "0123456789eE-."), whichever path the scanner took.
void expectScannedLikeItsRun(const std::string& text) {
    const std::size_t run = text.find_first_not_of("0123456789eE-.");
    const std::string expectedRun = text.substr(0, run);
    DataScanner scanner(text);
    double value = 12345;
    ASSERT_EQ(scanner.scanNumber(&value), !expectedRun.empty()) << text;
    EXPECT_EQ(scanner.scanLocation(), expectedRun.size()) << text;
    if (!expectedRun.empty()) expectSameDouble(value, DataScanner::valueOfNumberRun(expectedRun), text);
}

TEST(JSONReadingFastPathsTest, NumberRunsScanAsTheirReadablePart) {
    const std::string texts[] = {
        "0", "-0", "17,", "-3.25]", "1e5}", "2E-3 ", "0.5e2", "12345678901234567", "9007199254740993",
        "1e22", "1e23", "1e-22", "1e-23", "123456789012345678901", "1.000000000000000000001",
        // Runs that go on past the form: their readable leading part counts, the whole run is taken.
        "1-2", "1.2.3", "1e5e5", "12.", "12.e3", "1e", "1e-", "-", "--1", "-.5", "0.5-", "1E+5", "7e-0-",
        "1e0000000000000000000000000001", "1e99999999999999999999", "", "x",
    };
    for (const std::string& text : texts) expectScannedLikeItsRun(text);
}

TEST(JSONReadingFastPathsTest, NumbersReadAsTheCorrectlyRoundedValue) {
    const std::string edges[] = {
        "0", "-0", "-0.0", "0e5", "-0e-5", "0.000", "00012", "-00.5",
        "9007199254740992", "9007199254740993", "-9007199254740993", "9007199254740993e0",
        "1234567890123456789", "12345678901234567890", "0000000000000000000001", "1.0000000000000000000001",
        "1e22", "1e23", "-1e-22", "1e-23", "123456789e-22", "4503599627370497.5",
        "1.00000000000000011102230246251565404236316680908203125", "0.1", "0.3", "2.2250738585072014e-308",
        "1.7976931348623157e308", "4.9e-324", "22e-0022", "3E0", "7e-0", "1e0000000000000000000000000001",
    };
    for (const std::string& text : edges) {
        expectSameDouble(DataScanner::valueOfNumberRun(text), generalValue(text), text);
    }

    std::mt19937_64 random(20090605);
    for (int i = 0; i < 20000; ++i) {
        std::string text = random() % 4 == 0 ? "-" : "";
        const int integerDigits = 1 + static_cast<int>(random() % 20);
        for (int d = 0; d < integerDigits; ++d) text += static_cast<char>('0' + random() % 10);
        if (random() % 2) {
            text += '.';
            const int fractionDigits = 1 + static_cast<int>(random() % 12);
            for (int d = 0; d < fractionDigits; ++d) text += static_cast<char>('0' + random() % 10);
        }
        if (random() % 2) {
            text += random() % 2 ? 'e' : 'E';
            if (random() % 2) text += '-';
            text += std::to_string(random() % 40);
        }
        expectSameDouble(DataScanner::valueOfNumberRun(text), generalValue(text), text);
        expectScannedLikeItsRun(text + (random() % 2 ? "," : ""));
        if (HasFailure()) return;  // one generated case shows it; thousands would bury it
    }
    // And through the reader, inside a document.
    const JSONValue read = JSONDeserializer::deserialize("[-0,9007199254740993,1e23,0.1]", nullptr);
    expectSameDouble(read[0].number(), -0.0, "-0");
    EXPECT_EQ(read[1].number(), 9007199254740992.0);
    EXPECT_EQ(read[2].number(), 1e23);
    EXPECT_EQ(read[3].number(), 0.1);
}

// One code unit written into a JSON string, raw (as UTF-8) or as an escape.
void writeUnit(char16_t unit, std::mt19937& random, std::string& text) {
    static const std::map<char16_t, char> shortEscapes = {{u'"', '"'}, {u'\\', '\\'}, {u'/', '/'}, {0x08, 'b'},
                                                          {0x0C, 'f'}, {0x0A, 'n'},  {0x0D, 'r'}, {0x09, 't'}};
    const bool mustEscape = unit == u'"' || unit == u'\\' || (unit >= 0xD800 && unit <= 0xDFFF);
    if (mustEscape || random() % 8 == 0) {
        const auto shortEscape = shortEscapes.find(unit);
        if (shortEscape != shortEscapes.end() && random() % 2) {
            text += '\\';
            text += shortEscape->second;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, random() % 2 ? "\\u%04x" : "\\u%04X", static_cast<unsigned>(unit));
            text += hex;
        }
        return;
    }
    text += *json::utf8FromUTF16(std::u16string(1, unit));
}

// A string of the kinds of units documents hold, sometimes long enough to span several blocks.
std::u16string randomUnits(std::mt19937& random) {
    const std::u16string samples[] = {u"a", u"Z", u" ", u"/", u"\"", u"\\", u"\n", u"\t", u"\x01", u"\x7f",
                                      u"\u00e9", u"\u07ff", u"\u0800", u"\u2014", u"\uffff", u"\U0001F600",
                                      u"\U0010FFFF", u"\xd800", u"\xdc00", std::u16string(1, u'\0')};
    std::u16string units;
    const int length = random() % 5 == 0 ? static_cast<int>(random() % 200) : static_cast<int>(random() % 40);
    while (static_cast<int>(units.size()) < length) {
        // Mostly plain ASCII, as in real answers, with the rest mixed in.
        if (random() % 3) units += static_cast<char16_t>('a' + random() % 26);
        else units += samples[random() % std::size(samples)];
    }
    return units;
}

TEST(JSONReadingFastPathsTest, StringsReadBackTheCodeUnitsTheyWereWrittenFrom) {
    std::mt19937 random(1244012345);
    for (int i = 0; i < 5000; ++i) {
        const std::u16string units = randomUnits(random);
        std::string text = "{\"s\":\"";
        for (std::size_t u = 0; u < units.size(); ++u) {
            // A surrogate pair may also be written raw, as the one character it makes.
            if (units[u] >= 0xD800 && units[u] <= 0xDBFF && u + 1 < units.size() && units[u + 1] >= 0xDC00 &&
                units[u + 1] <= 0xDFFF && random() % 2) {
                text += *json::utf8FromUTF16(units.substr(u, 2));
                ++u;
                continue;
            }
            writeUnit(units[u], random, text);
        }
        text += "\",\"t\":1}";  // what follows must still be read: the string took no more than its own
        JSONError error;
        const JSONValue value = JSONDeserializer::deserializeAsDictionary(text, &error);
        ASSERT_TRUE(value.isDictionary()) << text << " failed with " << error.code;
        ASSERT_EQ(value["s"].string(), units) << text;
        ASSERT_EQ(value["t"].number(), 1) << text;
    }
}

TEST(JSONReadingFastPathsTest, FlawsAreFoundWhereverTheyStandInAString) {
    const std::string plain(40, 'x');
    const std::string flaws[] = {"\xFF", "\x80", "\xE2\x82", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80"};
    for (std::size_t at = 0; at <= plain.size(); ++at) {
        SCOPED_TRACE(testing::Message() << "at " << at);
        const std::string before = plain.substr(0, at), after = plain.substr(at);
        for (const std::string& flaw : flaws) {
            EXPECT_EQ(canonicalForm(JSONDeserializer::deserialize("\"" + before + flaw + after + "\"", nullptr)),
                      "(none)");
            JSONError error;
            JSONDeserializer::deserialize("\"" + before + flaw + after + "\"", &error);
            EXPECT_EQ(error.code, json::kJSONScannerStringNotUTF8);
        }
        JSONError error;
        JSONDeserializer::deserialize("\"" + before + "\\x" + after + "\"", &error);
        EXPECT_EQ(error.code, json::kJSONScannerStringUnknownEscape);
        JSONDeserializer::deserialize("\"" + before + "\\u12G4" + after + "\"", &error);
        EXPECT_EQ(error.code, json::kJSONScannerStringBadUnicodeEscape);
        // Cut off before its closing quote, at any length.
        JSONDeserializer::deserialize("\"" + before, &error);
        EXPECT_EQ(error.code, json::kJSONScannerStringNotTerminated);
        // A quote ends it there, whatever follows.
        EXPECT_EQ(JSONDeserializer::deserialize("\"" + before + "\"" + after, nullptr).stringUTF8(), before);
        // A scanner put back after a failed string stands where the string began.
        const std::string badEscape = "  \"" + before + "\\x\"";
        JSONScanner scanner(badEscape);
        EXPECT_FALSE(scanner.scanJSONStringConstant(nullptr, nullptr));
        EXPECT_EQ(scanner.scanLocation(), 0u);
    }
}

TEST(JSONReadingFastPathsTest, DictionariesKeepTheLastOfEqualKeysInCodeUnitOrder) {
    // Keys that agree in their first units, are prefixes of each other, end in NULs or use the
    // highest units, so that orderings decided on a prefix alone would show. Some dictionaries
    // repeat the keys of the one before, in the same order or moved round, as documents repeat
    // the shapes of their objects.
    const std::u16string keys[] = {u"",        u"a",      std::u16string(u"a\0", 2), std::u16string(u"a\0b", 3),
                                   u"ab",      u"abcd",   u"abcde",                  u"abcdf",
                                   u"abce",    u"\uffff", u"\uffff\uffff",           u"\u00e9",
                                   u"b",       u"B",      u"abcdefghij",             u"abcdefghik"};
    std::mt19937 random(42);
    std::vector<std::size_t> shape;  // the keys of the last dictionary, as indexes into `keys`
    for (int i = 0; i < 3000; ++i) {
        std::map<std::u16string, int> expected;
        std::string text = "{";
        const int repeat = shape.empty() ? 0 : static_cast<int>(random() % 3);  // 1: as it was, 2: moved round
        if (repeat == 2) std::rotate(shape.begin(), shape.begin() + random() % shape.size(), shape.end());
        if (repeat == 0) {
            shape.resize(1 + random() % (random() % 4 == 0 ? 90 : 12));
            for (std::size_t& key : shape) key = random() % std::size(keys);
        }
        const int pairs = static_cast<int>(shape.size());
        for (int p = 0; p < pairs; ++p) {
            const std::u16string& key = keys[shape[p]];
            text += "\"";
            for (char16_t unit : key) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\u%04x", static_cast<unsigned>(unit));
                text += hex;
            }
            text += "\":";
            if (random() % 6 == 0) {
                expected.erase(key);  // no value: the key goes
            } else {
                text += std::to_string(p);
                expected[key] = p;
            }
            text += ",";
        }
        text += "}";
        const JSONValue value = JSONDeserializer::deserializeAsDictionary(text, nullptr);
        ASSERT_TRUE(value.isDictionary()) << text;
        std::vector<std::pair<std::u16string, int>> read;
        for (const auto& [key, element] : value.dictionary()) read.emplace_back(key, static_cast<int>(element.number()));
        const std::vector<std::pair<std::u16string, int>> wanted(expected.begin(), expected.end());
        ASSERT_EQ(read, wanted) << text;
    }
}

TEST(JSONReadingFastPathsTest, ScannersOnOneThreadShareNoState) {
    // Two scanners used in turn on one thread, one of them failing in the middle of a container.
    const std::string first = "[1,{\"a\":[2,3]},\"x\"] [4]";
    const std::string second = "{\"b\":[5,{\"c\":\"\\x\"}]}";
    JSONScanner one(first);
    JSONScanner two(second);
    JSONValue value;
    ASSERT_TRUE(one.scanJSONObject(&value, nullptr));
    EXPECT_EQ(canonicalForm(value), "[1,{\"a\":[2,3]},\"x\"]");
    EXPECT_FALSE(two.scanJSONObject(&value, nullptr));
    ASSERT_TRUE(one.scanJSONObject(&value, nullptr));
    EXPECT_EQ(canonicalForm(value), "[4]");

    // After a document large enough to make the working memory grow past what is kept.
    std::string large = "[";
    for (int i = 0; i < 100000; ++i) large += "{\"k\":\"" + std::string(i % 50, 'v') + "\"},";
    large += "\"" + std::string(300000, 'w') + "\"]";
    EXPECT_EQ(JSONDeserializer::deserialize(large, nullptr).array().size(), 100001u);
    EXPECT_EQ(canonicalForm(JSONDeserializer::deserialize("{\"a\":[1,\"b\"]}", nullptr)), "{\"a\":[1,\"b\"]}");
}

TEST(JSONReadingFastPathsTest, DocumentsReadOnSeveralThreadsAtOnce) {
    std::string document = "[";
    for (int i = 0; i < 2000; ++i) document += "{\"id\":" + std::to_string(i) + ",\"name\":\"caf\xC3\xA9 \\u2014 " + std::to_string(i) + "\"},";
    document += "null]";
    const std::string expected = canonicalForm(JSONDeserializer::deserialize(document, nullptr));
    std::vector<std::string> results(4);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < results.size(); ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 5; ++round) results[t] = canonicalForm(JSONDeserializer::deserialize(document, nullptr));
        });
    }
    for (auto& thread : threads) thread.join();
    for (const std::string& result : results) EXPECT_EQ(result, expected);
    EXPECT_EQ(expected.substr(0, 40), "[{\"id\":0,\"name\":\"caf\\u00e9 \\u2014 0\"},{\"");
}

} // namespace

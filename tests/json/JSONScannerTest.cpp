// The JSON grammar through the deserializer and the scanner: leniencies, error codes and
// messages, positions after failures, encodings, and inputs that must fail cleanly.

#include <gtest/gtest.h>

#include <string>

#include "CanonicalForm.h"
#include "json/JSONDeserializer.h"
#include "json/JSONScanner.h"

using json::JSONDeserializer;
using json::JSONError;
using json::JSONScanner;
using json::JSONValue;

namespace {

using namespace std::string_literals;

enum class Read { Any, Dictionary };

// One line per outcome: the canonical value, or "error DOMAIN CODE" (messages are checked apart).
std::string outcome(std::string_view text, Read read) {
    JSONError error;
    const JSONValue value = read == Read::Dictionary ? JSONDeserializer::deserializeAsDictionary(text, &error)
                                                     : JSONDeserializer::deserialize(text, &error);
    if (!error.domain.empty()) {
        EXPECT_TRUE(value.isNone()) << "a failure hands out no value";
        return "error " + error.domain + " " + std::to_string(error.code);
    }
    return canonicalForm(value);
}

struct Case {
    std::string text;
    Read read;
    std::string expected;
};

const std::string kScanner = "error JSONScannerErrorDomain ";

TEST(JSONScannerTest, GrammarAndLeniencies) {
    const Case cases[] = {
        // empty containers, white space
        {"{}", Read::Dictionary, "{}"},
        {"{ }", Read::Dictionary, "{}"},
        {"[]", Read::Any, "[]"},
        {"[ ]", Read::Any, "[]"},
        {" \t\r\n[ 1 , 2 ]", Read::Any, "[1,2]"},
        // trailing commas
        {"{\"a\":1,}", Read::Dictionary, "{\"a\":1}"},
        {"{\"a\":1 , }", Read::Dictionary, "{\"a\":1}"},
        {"[1,]", Read::Any, "[1]"},
        // a value with no value removes its key; the last of equal keys wins
        {"{\"a\":}", Read::Dictionary, "{}"},
        {"{\"a\":1,\"a\":}", Read::Dictionary, "{}"},
        {"{\"a\":,\"a\":2}", Read::Dictionary, "{\"a\":2}"},
        {"{\"a\":1,\"a\":2}", Read::Dictionary, "{\"a\":2}"},
        {"{\"a\":/}", Read::Dictionary, kScanner + "-5"},  // no comments: '/' is no value, then no ',' or '}'
        {"{\"b\":tru}", Read::Dictionary, kScanner + "-5"},  // "tru" is no value and stays unread
        // keys come out in code-unit order, whatever order the text had
        {"{\"b\":1,\"a\":2,\"\\u00e9\":3,\"B\":4}", Read::Dictionary, "{\"B\":4,\"a\":2,\"b\":1,\"\\u00e9\":3}"},
        // literals
        {"true", Read::Any, "true"},
        {"false", Read::Any, "false"},
        {"null", Read::Any, "null"},
        {"[true,false,null]", Read::Any, "[true,false,null]"},
        {"truex", Read::Any, "true"},  // text after the value is not looked at
        {"tru", Read::Any, "(none)"},
        {"nul", Read::Any, "(none)"},
        {"/", Read::Any, "(none)"},
        {"   ", Read::Any, "(none)"},
        {"+1", Read::Any, "(none)"},
        {".5", Read::Any, "(none)"},
        {"\xEF\xBB\xBF{}", Read::Any, "(none)"},  // a byte-order mark is not skipped
        // numbers
        {"2", Read::Any, "2"},
        {"-", Read::Any, "0"},
        {"-0.5e-3", Read::Any, "-0.00050000000000000001"},
        {"1e+5", Read::Any, "1"},
        {"{\"a\":1e+5}", Read::Dictionary, kScanner + "-5"},
        {"[1e+5]", Read::Any, kScanner + "-9"},
        {"{\"a\":1.5.2}", Read::Dictionary, "{\"a\":1.5}"},
        // strings
        {"\"\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e9\"", Read::Any, "\"\\\"\\\\/\\u0008\\u000c\\u000a\\u000d\\u0009\\u00e9\""},
        {"\"\\u00E9\\u00e9\"", Read::Any, "\"\\u00e9\\u00e9\""},
        {"\"\\ud83d\\ude00\"", Read::Any, "\"\\ud83d\\ude00\""},
        {"\"\\udc00x\\ud800\"", Read::Any, "\"\\udc00x\\ud800\""},  // lone surrogates kept
        {"\"a\\u0000b\"", Read::Any, "\"a\\u0000b\""},
        {"\"line\nbreak\ttab\x01\"", Read::Any, "\"line\\u000abreak\\u0009tab\\u0001\""},
        {"\"caf\xC3\xA9 \xF0\x9F\x98\x80\"", Read::Any, "\"caf\\u00e9 \\ud83d\\ude00\""},
        {"\"nul\0byte\""s, Read::Any, "\"nul\\u0000byte\""},
        {"\"\\x\"", Read::Any, kScanner + "-13"},
        {"\"\\u12G4\"", Read::Any, kScanner + "-12"},
        {"\"\\u12\"", Read::Any, kScanner + "-12"},
        {"\"abc\\", Read::Any, kScanner + "-13"},  // the escape letter is missing at the end
        {"'a'", Read::Any, kScanner + "-11"},
        // dictionary errors: the outermost container's code
        {"{a:1}", Read::Dictionary, kScanner + "-2"},
        {"{'a':1}", Read::Dictionary, kScanner + "-2"},
        {"{1:1}", Read::Dictionary, kScanner + "-2"},
        {"{\"a\" 1}", Read::Dictionary, kScanner + "-3"},
        {"{\"a\":1 \"b\":2}", Read::Dictionary, kScanner + "-5"},
        {"{\"a\":[1,2}", Read::Dictionary, kScanner + "-4"},
        {"{\"a\":{\"b\":\"\\x\"}}", Read::Dictionary, kScanner + "-4"},
        {"{\"a\":1", Read::Dictionary, kScanner + "-5"},
        {"{\"a\":1,", Read::Dictionary, kScanner + "-2"},
        {"{", Read::Dictionary, kScanner + "-2"},
        {"[1 2]", Read::Any, kScanner + "-9"},
        {"[1", Read::Any, kScanner + "-9"},
        {"[[1,2]", Read::Any, kScanner + "-9"},
        {"[{\"a\" 1}]", Read::Any, kScanner + "-8"},
        // the facade
        {" {\"a\":1}", Read::Dictionary, kScanner + "-1"},
        {" {\"a\":1}", Read::Any, "{\"a\":1}"},
        {"{\"a\":1} and more", Read::Dictionary, "{\"a\":1}"},
        {"{\"a\":1}}}", Read::Any, "{\"a\":1}"},
        {"[1]", Read::Dictionary, kScanner + "-1"},
        {"", Read::Dictionary, "error JSONDeserializerErrorDomain -1"},
        {"", Read::Any, "error JSONDeserializerErrorDomain -1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(outcome(c.text, c.read), c.expected) << "text: " << c.text;
    }
}

// What the grammar leaves open, decided here; each must fail cleanly or read sensibly.
TEST(JSONScannerTest, ChoicesForInputTheGrammarLeavesOpen) {
    const Case cases[] = {
        // an array element with no value fails the array rather than dropping a slot
        {"[,]", Read::Any, kScanner + "-8"},
        {"[x]", Read::Any, kScanner + "-8"},
        {"[1,,2]", Read::Any, kScanner + "-8"},
        {"[", Read::Any, kScanner + "-8"},
        {"{\"a\":[,]}", Read::Dictionary, kScanner + "-4"},
        // a string the text ends inside fails; alone it has a code of its own
        {"\"abc", Read::Any, kScanner + "-15"},
        {"{\"a\":\"abc", Read::Dictionary, kScanner + "-4"},
        {"{\"abc", Read::Dictionary, kScanner + "-2"},
        // bytes that are not UTF-8 inside a string fail it
        {"\"\xFF\"", Read::Any, kScanner + "-16"},
        {"[\"ok\",\"caf\xE9\"]", Read::Any, kScanner + "-8"},
        {"{\"\xC0\xAF\":1}", Read::Dictionary, kScanner + "-2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(outcome(c.text, c.read), c.expected) << "text: " << c.text;
    }
}

TEST(JSONScannerTest, ErrorsCarryTheirMessages) {
    struct MessageCase {
        std::string text;
        int code;
        std::string message;
    };
    const MessageCase cases[] = {
        {"x", -1, "Could not scan dictionary. Dictionary that does not start with '{' character."},
        {"{a}", -2, "Could not scan dictionary. Failed to scan a key."},
        {"{\"a\"}", -3, "Could not scan dictionary. Key was not terminated with a ':' character."},
        {"{\"a\":\"\\q\"}", -4, "Could not scan dictionary. Failed to scan a value."},
        {"{\"a\":1 2}", -5, "Could not scan dictionary. Key value pairs not delimited with a ',' character."},
    };
    for (const MessageCase& c : cases) {
        JSONError error;
        EXPECT_TRUE(JSONDeserializer::deserializeAsDictionary(c.text, &error).isNone());
        EXPECT_EQ(error.domain, "JSONScannerErrorDomain");
        EXPECT_EQ(error.code, c.code);
        EXPECT_EQ(error.localizedDescription(), c.message);
        EXPECT_EQ(error.userInfo.size(), 1u) << "the message is all the user information";
    }
    struct AnyCase {
        std::string text;
        int code;
        std::string message;
    };
    const AnyCase anyCases[] = {
        {"[1 2]", -9, "Could not scan array. Array not terminated by a ']' character."},
        {"[x]", -8, "Could not scan array. Could not scan a value."},
        {"'a'", -11, "Could not scan string constant. String not started by a '\"' character."},
        {"\"\\uZZZZ\"", -12, "Could not scan string constant. Unicode character could not be decoded."},
        {"\"\\a\"", -13, "Could not scan string constant. Unknown escape code."},
    };
    for (const AnyCase& c : anyCases) {
        JSONError error;
        EXPECT_TRUE(JSONDeserializer::deserialize(c.text, &error).isNone());
        EXPECT_EQ(error.code, c.code);
        EXPECT_EQ(error.localizedDescription(), c.message);
    }
    // Messages of the codes only a direct scan can meet.
    EXPECT_STREQ(json::jsonScannerErrorMessage(-6), "Could not scan dictionary. Dictionary not terminated by a '}' character.");
    EXPECT_STREQ(json::jsonScannerErrorMessage(-7), "Could not scan array. Array not started by a '{' character.");
    EXPECT_STREQ(json::jsonScannerErrorMessage(-10), "Could not scan array. Array not terminated by a ']' character.");
    EXPECT_STREQ(json::jsonScannerErrorMessage(-14), "Could not scan number constant.");

    JSONError error;
    EXPECT_TRUE(JSONDeserializer::deserialize("", &error).isNone());
    EXPECT_EQ(error, JSONError::withoutMessage("JSONDeserializerErrorDomain", -1));
    EXPECT_TRUE(JSONDeserializer::deserialize("", nullptr).isNone());  // the error is optional
}

TEST(JSONScannerTest, DirectScansWriteOutputsOnlyAsTheyShould) {
    const JSONValue sentinel = JSONValue::fromUTF8("sentinel");
    const JSONError sentinelError = JSONError::make("Sentinel", 7, "untouched");

    // A failed container goes back to where it began; its out value is untouched.
    std::string text = "{\"a\" 1}";
    JSONScanner scanner(text);
    JSONValue value = sentinel;
    JSONError error = sentinelError;
    EXPECT_FALSE(scanner.scanJSONDictionary(&value, &error));
    EXPECT_EQ(value, sentinel);
    EXPECT_EQ(error.code, -3);
    EXPECT_EQ(scanner.scanLocation(), 0u);

    // scanJSONObject always writes its out value: none on failure.
    text = "  [1,x]";
    scanner.setData(text);
    EXPECT_FALSE(scanner.scanJSONObject(&value, nullptr));
    EXPECT_TRUE(value.isNone());
    EXPECT_EQ(scanner.scanLocation(), 2u);  // the white space before the array stays consumed

    // A failed string goes back to before its white space; -1, -7 and -14 consume nothing.
    text = "  \"\\q\"";
    scanner.setData(text);
    EXPECT_FALSE(scanner.scanJSONStringConstant(&value, &error));
    EXPECT_EQ(error.code, -13);
    EXPECT_EQ(scanner.scanLocation(), 0u);
    text = "  x";
    scanner.setData(text);
    EXPECT_FALSE(scanner.scanJSONStringConstant(nullptr, &error));
    EXPECT_EQ(error.code, -11);
    EXPECT_EQ(scanner.scanLocation(), 0u);
    EXPECT_FALSE(scanner.scanJSONArray(nullptr, &error));
    EXPECT_EQ(error.code, -7);
    EXPECT_FALSE(scanner.scanJSONNumberConstant(nullptr, &error));
    EXPECT_EQ(error.code, -14);
    EXPECT_FALSE(scanner.scanJSONDictionary(nullptr, nullptr));
    EXPECT_EQ(scanner.scanLocation(), 0u);

    // Success leaves the error alone and stops right after the value.
    text = "[1, \"two\"] rest";
    scanner.setData(text);
    error = sentinelError;
    EXPECT_TRUE(scanner.scanJSONArray(&value, &error));
    EXPECT_EQ(canonicalForm(value), "[1,\"two\"]");
    EXPECT_EQ(error, sentinelError);
    EXPECT_EQ(scanner.scanLocation(), 10u);

    // The quote-free run of a string, as the string rule appends it.
    text = "ab\xC3\xA9\"c";
    scanner.setData(text);
    std::optional<std::u16string> run;
    EXPECT_TRUE(scanner.scanNotQuoteCharactersIntoString(&run));
    EXPECT_EQ(run, u"ab\u00e9");
    EXPECT_FALSE(scanner.scanNotQuoteCharactersIntoString(&run));
    EXPECT_EQ(scanner.scanLocation(), 4u);
}

// The same document in every encoding the scanner detects.
std::string encode(std::u16string_view text, int unitSize, bool bigEndian) {
    std::u32string codePoints;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        codePoints.push_back(c);
    }
    std::string bytes;
    auto put = [&](char32_t unit) {
        for (int i = 0; i < unitSize; ++i) {
            const int shift = bigEndian ? (unitSize - 1 - i) * 8 : i * 8;
            bytes.push_back(static_cast<char>((unit >> shift) & 0xFF));
        }
    };
    for (char32_t c : codePoints) {
        if (unitSize == 2 && c >= 0x10000) {
            put(0xD800 + ((c - 0x10000) >> 10));
            put(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            put(c);
        }
    }
    return bytes;
}

TEST(JSONScannerTest, WideEncodingsReadAsTheirUTF8Text) {
    const std::u16string document = u"{\"text\":\"caf\u00e9 \U0001F600\",\"n\":[1,2.5,true,null]}";
    const std::string utf8 = "{\"text\":\"caf\xC3\xA9 \xF0\x9F\x98\x80\",\"n\":[1,2.5,true,null]}";
    const std::string expected = outcome(utf8, Read::Dictionary);
    ASSERT_EQ(expected, "{\"n\":[1,2.5,true,null],\"text\":\"caf\\u00e9 \\ud83d\\ude00\"}");
    for (int unitSize : {2, 4}) {
        for (bool bigEndian : {false, true}) {
            SCOPED_TRACE(testing::Message() << "unit " << unitSize << (bigEndian ? " BE" : " LE"));
            const std::string bytes = encode(document, unitSize, bigEndian);
            EXPECT_EQ(outcome(bytes, Read::Dictionary), expected);
            EXPECT_EQ(outcome(bytes, Read::Any), expected);
        }
    }
    // Short documents too, as long as they reach four bytes.
    EXPECT_EQ(outcome(encode(u"[1]", 2, false), Read::Any), "[1]");
    EXPECT_EQ(outcome(encode(u"7", 4, true), Read::Any), "7");
}

TEST(JSONScannerTest, UndecodableWideBufferReadsAsEmpty) {
    const std::string cases[] = {
        encode(u"[1]", 2, false) + "x",                // odd length for UTF-16
        "[\0001\0\x01\xD8]\0"s,                      // UTF-16LE with an unpaired surrogate
        "[\0\0\0\0\0\x11\0"s,                         // UTF-32LE code point past U+10FFFF
        encode(u"[1]", 4, true).substr(0, 10),        // cut-off UTF-32 unit
    };
    for (const std::string& bytes : cases) {
        EXPECT_EQ(outcome(bytes, Read::Any), "(none)");
        EXPECT_EQ(outcome(bytes, Read::Dictionary), kScanner + "-1");
    }
    // A byte-order mark makes the first four bytes look like UTF-8: it is read as such.
    EXPECT_EQ(outcome("\xFF\xFE[\0001\0]\0"s, Read::Any), "(none)");
}

TEST(JSONScannerTest, UTF8IsScannedInPlace) {
    const std::string text = "{\"a\":1}";
    JSONScanner scanner(text);
    EXPECT_EQ(scanner.data().data(), text.data());
}

TEST(JSONScannerTest, DeepNestingFailsCleanly) {
    const std::size_t depth = 100000;
    EXPECT_EQ(outcome(std::string(depth, '['), Read::Any), kScanner + "-8");
    EXPECT_EQ(outcome(std::string(depth, '[') + std::string(depth, ']'), Read::Any), kScanner + "-8");
    std::string objects;
    for (std::size_t i = 0; i < depth; ++i) objects += "{\"a\":";
    EXPECT_EQ(outcome(objects, Read::Dictionary), kScanner + "-4");

    // Up to the bound, nesting reads as usual.
    const int allowed = JSONScanner::kMaxNestingDepth;
    const std::string deepest = std::string(allowed, '[') + std::string(allowed, ']');
    EXPECT_EQ(outcome(deepest, Read::Any).substr(0, 3), "[[[");
    const std::string tooDeep = std::string(allowed + 1, '[') + std::string(allowed + 1, ']');
    EXPECT_EQ(outcome(tooDeep, Read::Any), kScanner + "-8");
}

} // namespace

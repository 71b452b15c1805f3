// The serializer: escaping, numbers and booleans, containers, what it refuses, and round trips
// through the deserializer.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "CanonicalForm.h"
#include "json/JSONDeserializer.h"
#include "json/JSONSerializer.h"

using json::JSONArray;
using json::JSONDeserializer;
using json::JSONDictionary;
using json::JSONSerializer;
using json::JSONSerializerException;
using json::JSONValue;

namespace {

using namespace std::string_literals;

JSONValue str(std::u16string s) { return JSONValue::fromString(std::move(s)); }
JSONValue num(double d) { return JSONValue::fromNumber(d); }

TEST(JSONSerializerTest, WritesEachKindCompactly) {
    struct Case {
        JSONValue value;
        std::string expected;
    };
    const Case cases[] = {
        {JSONValue::null(), "null"},
        {JSONValue::fromBool(true), "true"},
        {JSONValue::fromBool(false), "false"},
        {num(1), "1"},
        {num(1.0), "1"},
        {num(0.5), "0.5"},
        {num(-0.25), "-0.25"},
        {num(0.1), "0.1"},
        {num(1e21), "1e21"},  // no '+': our reader stops at one
        {num(1e-7), "1e-7"},
        {num(123456789012.0), "123456789012"},
        {num(5e-324), "5e-324"},
        // seven characters a " b \ c / d give twelve
        {str(u"a\"b\\c/d"), "\"a\\\"b\\\\c\\/d\""},
        {str(u"\n\t\r\b\f"), "\"\\n\\t\\r\\b\\f\""},
        {str(u"\x01"), "\"\x01\""},  // other control characters go out raw
        {str(u"\0"s), "\"\0\""s},
        {str(u"caf\u00e9 \U0001F600"), "\"caf\xC3\xA9 \xF0\x9F\x98\x80\""},  // no \u escapes
        {str(u"\\n"), "\"\\\\n\""},  // a backslash already there is doubled, not taken as an escape
        {JSONValue::fromArray({}), "[]"},
        {JSONValue::fromDictionary({}), "{}"},
        {JSONValue::fromData("caf\xC3\xA9/"), "\"caf\xC3\xA9\\/\""},
        {JSONValue::fromDictionary({{"x", JSONValue::fromArray({JSONValue::fromDictionary({{"k", num(2)}, {"j", JSONValue::null()}}),
                                                                 num(1)})},
                                    {"interactions", str(u"1,2")}}),
         "{\"interactions\":\"1,2\",\"x\":[{\"j\":null,\"k\":2},1]}"},
    };
    for (const Case& c : cases) {
        // Streaming the canonical form names the failing value, since several cases differ only in
        // characters that print alike.
        EXPECT_EQ(JSONSerializer::serializeObject(c.value), c.expected) << canonicalForm(c.value);
    }
    EXPECT_EQ(JSONSerializer::serializeNull(), "null");
    EXPECT_EQ(JSONSerializer::serializeString(u"a/b"), "\"a\\/b\"");
    // The keys are given as b then a but come out a then b, so key order comes from the dictionary
    // itself, not from the order the entries were given.
    EXPECT_EQ(JSONSerializer::serializeDictionary(JSONDictionary{{"b", num(1)}, {"a", num(2)}}), "{\"a\":2,\"b\":1}");
}

TEST(JSONSerializerTest, EachUnitIsWrittenTheSameWhereverItStandsInAString) {
    // Units that end a run of plain ASCII, each at every position of strings long enough to
    // span several of the blocks the writer takes at once.
    struct Case {
        std::u16string unit;
        std::string written;
    };
    const Case cases[] = {
        {u"\"", "\\\""}, {u"\\", "\\\\"}, {u"/", "\\/"}, {u"\n", "\\n"}, {u"\t", "\\t"},
        {u"\x01", "\x01"}, {u"\x1f", "\x1f"}, {u"\0"s, "\0"s}, {u" ", " "}, {u"\x7f", "\x7f"},
        {u"\u0080", "\xC2\x80"}, {u"\u00e9", "\xC3\xA9"}, {u"\u0100", "\xC4\x80"}, {u"\u2014", "\xE2\x80\x94"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"},
    };
    // Each unit is tried at all 41 positions, 0 through 40, so it lands first, last and everywhere
    // between in a run of plain 'x' units.
    const std::u16string plain(40, u'x');
    for (const Case& c : cases) {
        for (std::size_t at = 0; at <= plain.size(); ++at) {
            const std::u16string string = plain.substr(0, at) + c.unit + plain.substr(at);
            // For example, with "/" at 3 the expected text is a quote, "xxx", "\/", 37 x and a
            // closing quote.
            const std::string expected = "\"" + std::string(at, 'x') + c.written + std::string(plain.size() - at, 'x') + "\"";
            ASSERT_EQ(JSONSerializer::serializeString(string), expected) << "unit " << c.written << " at " << at;
        }
    }
    // A lone surrogate is refused wherever it stands, after a run of plain units too.
    for (std::size_t at : {0u, 5u, 16u, 17u, 40u}) {
        EXPECT_THROW(JSONSerializer::serializeString(plain.substr(0, at) + u"\xd800" + plain.substr(at)),
                     JSONSerializerException);
    }
}

TEST(JSONSerializerTest, RefusesWhatItCannotWrite) {
    struct Case {
        JSONValue value;
        std::string message;
    };
    // A none value is named by its type; other values are shown in the message: nonfinite numbers
    // as inf, -inf or nan, a lone surrogate as the UTF-8 replacement character, and data bytes in
    // hex.
    const Case cases[] = {
        {JSONValue(), "Cannot serialize data of type '(null)'"},
        {num(std::numeric_limits<double>::infinity()), "Could not serialize object 'inf'"},
        {num(-std::numeric_limits<double>::infinity()), "Could not serialize object '-inf'"},
        {num(std::nan("")), "Could not serialize object 'nan'"},
        {str(u"a\xD800"), "Could not serialize object 'a\xEF\xBF\xBD'"},  // UTF-8 cannot carry a lone surrogate
        {JSONValue::fromData("\xFF\x00\x01\x02\x03"s), "Could not serialize object '<ff000102 03>'"},
        // deep inside a container, the whole call fails
        {JSONValue::fromArray({num(1), JSONValue::fromDictionary({{"a", JSONValue::fromArray({num(INFINITY)})}})}),
         "Could not serialize object 'inf'"},
    };
    for (const Case& c : cases) {
        // Catching the exception lets its message be compared; if nothing is thrown, the written
        // text is reported instead.
        try {
            const std::string text = JSONSerializer::serializeObject(c.value);
            ADD_FAILURE() << "wrote " << text;
        } catch (const JSONSerializerException& exception) {
            EXPECT_EQ(std::string(exception.what()), c.message);
        }
    }
    // A value added to an existing text leaves nothing behind when it fails.
    std::string out = "prefix";
    // The array's first element is written before its none element throws, so `out` passes back
    // through "prefix" plus partial text before it must be restored.
    EXPECT_THROW(JSONSerializer::appendObject(JSONValue::fromArray({num(1), JSONValue()}), out), JSONSerializerException);
    EXPECT_EQ(out, "prefix");
}

// Values of every kind, nested, with awkward strings and numbers; deterministic.
JSONValue randomValue(std::mt19937& random, int depth) {
    // Past depth 4 only the scalar kinds 0 to 4 can be drawn, which ends nesting; at depth 4 or
    // less two of the seven kinds are strings.
    std::uniform_int_distribution<int> kind(0, depth > 4 ? 4 : 6);
    switch (kind(random)) {
    case 0: return JSONValue::null();
    case 1: return JSONValue::fromBool(random() % 2);
    case 2: {
        // The four number shapes are integers in [-1000000, 999999], a 32-bit value scaled by a
        // power of two from -100 to 99, arbitrary 64-bit patterns, and negative sevenths.
        switch (random() % 4) {
        case 0: return num(static_cast<int>(random() % 2000000) - 1000000);
        case 1: return num(std::ldexp(static_cast<double>(random()), static_cast<int>(random() % 200) - 100));
        case 2: {
            // mt19937 yields 32-bit values, so two draws fill the 64 bits; patterns that decode to
            // inf or nan become 0 because the writer refuses them.
            std::uint64_t bits = (static_cast<std::uint64_t>(random()) << 32) | random();
            double d;
            std::memcpy(&d, &bits, sizeof d);
            return num(std::isfinite(d) ? d : 0.0);
        }
        default: return num(-(random() % 1000) / 7.0);
        }
    }
    case 3:
    case 4: {
        // The emoji below is added as a whole surrogate pair and no lone surrogate is listed, so
        // every string drawn here can be written.
        static const char16_t pieces[] = u"ab \"\\/\b\f\n\r\t\x01\x1F\0\u00e9\u4e2d\uffff";
        std::u16string s;
        const int length = random() % 12;
        for (int i = 0; i < length; ++i) {
            if (random() % 10 == 0) {
                s += u"\U0001F600";
            } else {
                // The literal carries a terminating NUL; subtracting one keeps it out of the draw,
                // while the \0 listed among the pieces stays in.
                s.push_back(pieces[random() % (sizeof pieces / sizeof pieces[0] - 1)]);
            }
        }
        return str(std::move(s));
    }
    case 5: {
        JSONArray elements;
        const int count = random() % 5;
        for (int i = 0; i < count; ++i) elements.push_back(randomValue(random, depth + 1));
        return JSONValue::fromArray(std::move(elements));
    }
    default: {
        std::vector<JSONDictionary::Entry> pairs;
        const int count = random() % 5;
        for (int i = 0; i < count; ++i) {
            // Depth 99 forces a scalar, and string() gives an empty string for non-strings, so
            // keys are a drawn string or empty, with "k" appended; duplicate keys can occur and
            // the dictionary keeps one.
            pairs.emplace_back(randomValue(random, 99).string() + u"k", randomValue(random, depth + 1));
        }
        return JSONValue::fromDictionary(JSONDictionary(std::move(pairs)));
    }
    }
}

TEST(JSONSerializerTest, RoundTripsThroughTheDeserializer) {
    // A fixed seed makes every run draw the same 2000 values, so a failure repeats.
    std::mt19937 random(20090605);
    for (int i = 0; i < 2000; ++i) {
        const JSONValue value = randomValue(random, 0);
        const std::string text = JSONSerializer::serializeObject(value);
        json::JSONError error;
        const JSONValue back = JSONDeserializer::deserialize(text, &error);
        // Canonical forms are compared first because their difference is readable; operator== then
        // checks the values themselves.
        ASSERT_EQ(canonicalForm(back), canonicalForm(value)) << "text: " << text << "\nerror: " << error.code;
        ASSERT_EQ(back, value);
        // Writing again gives the same text.
        ASSERT_EQ(JSONSerializer::serializeObject(back), text);
    }
}

TEST(JSONSerializerTest, LargeTextsComeOutWhole) {
    // Longer than any one piece the serializer writes into, element by element and in one string.
    JSONArray elements;
    for (int i = 0; i < 20000; ++i) elements.push_back(str(u"element/" + std::u16string(1, u'a' + i % 26)));
    const std::u16string longString(300000, u'\u00e9');
    elements.push_back(str(longString));
    const JSONValue value = JSONValue::fromArray(std::move(elements));
    const std::string text = JSONSerializer::serializeObject(value);
    // Each element "element\/a" is 12 bytes plus a comma, 13 in all, for 20000 of them; the long
    // string is 300000 two-byte é plus two quotes; the brackets add 2.
    EXPECT_EQ(text.size(), 2 + 20000 * 13 + (2 + 600000));
    // 27 characters are the bracket, two 12-byte elements and their two commas.
    EXPECT_EQ(text.substr(0, 27), "[\"element\\/a\",\"element\\/b\",");
    EXPECT_EQ(JSONDeserializer::deserialize(text, nullptr), value);
    std::string appended = "x";
    JSONSerializer::appendObject(value, appended);
    EXPECT_EQ(appended, "x" + text);
}

TEST(JSONSerializerTest, ReaderAndWriterAgreeOnAClickBody) {
    const std::string answer =
        "{\"interactions\":{\"button\":[\"0,12,30,1244012345.500000\",\"1,12,31,1244012345.600000\"],"
        "\"pages\":{\"p\":[0,1,0]}},\"note\":\"a/b \\\"c\\\"\"}";
    // The input writes "a/b" with a plain slash; the only change on output is that slash becoming
    // "\/", since the keys already come in sorted order.
    const JSONValue value = JSONDeserializer::deserializeAsDictionary(answer, nullptr);
    ASSERT_TRUE(value.isDictionary());
    EXPECT_EQ(JSONSerializer::serializeObject(value),
              "{\"interactions\":{\"button\":[\"0,12,30,1244012345.500000\",\"1,12,31,1244012345.600000\"],"
              "\"pages\":{\"p\":[0,1,0]}},\"note\":\"a\\/b \\\"c\\\"\"}");
}

} // namespace

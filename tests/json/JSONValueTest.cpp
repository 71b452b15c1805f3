// The value types as their users see them: kinds kept apart, lenient lookups, and dictionaries
// that keep one entry per key in code-unit order.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "json/JSONDeserializer.h"
#include "json/JSONValue.h"
#include "json/Unicode.h"

using json::JSONArray;
using json::JSONDictionary;
using json::JSONValue;

namespace {

TEST(JSONValueTest, KindsStayApart) {
    const JSONValue none;
    // A default-constructed value is none: it has no value and is unequal to null, which does
    // count as a value.
    EXPECT_TRUE(none.isNone());
    EXPECT_FALSE(none.hasValue());
    EXPECT_NE(none, JSONValue::null());
    EXPECT_EQ(JSONValue::null(), JSONValue::null());
    EXPECT_TRUE(JSONValue::null().hasValue());
    EXPECT_NE(JSONValue::fromBool(true), JSONValue::fromNumber(1));
    EXPECT_NE(JSONValue::fromBool(false), JSONValue::fromNumber(0));
    // The as accessors give nullopt for the wrong kind, while the plain ones below give 0 or an
    // empty string instead.
    EXPECT_EQ(JSONValue::fromBool(true).asNumber(), std::nullopt);
    EXPECT_EQ(JSONValue::fromNumber(1).asBoolean(), std::nullopt);
    EXPECT_EQ(JSONValue::fromUTF8("1").number(), 0.0);
    EXPECT_EQ(JSONValue::fromNumber(2).string(), u"");
}

TEST(JSONValueTest, LenientLookupsOfAReadDocument) {
    const std::string text =
        "{\"markup\":{\"v\":[{\"t\":\"l\",\"x\":\"Hello \\u00e9\",\"fs\":14,\"cav\":null}]},\"6\":\"url\"}";
    const JSONValue ad = json::JSONDeserializer::deserializeAsDictionary(text, nullptr);
    ASSERT_TRUE(ad.isDictionary());
    EXPECT_EQ(ad["6"].stringUTF8(), "url");
    EXPECT_EQ(ad[u"6"].string(), u"url");
    const JSONValue& label = ad["markup"]["v"][0];
    EXPECT_EQ(label["x"].stringUTF8(), "Hello \xC3\xA9");
    EXPECT_EQ(label["fs"].number(), 14.0);
    // A key present with null is not a missing key.
    EXPECT_TRUE(label.dictionary().contains("cav"));
    EXPECT_TRUE(label["cav"].isNull());
    EXPECT_FALSE(label.dictionary().contains("missing"));
    EXPECT_TRUE(label["missing"].isNone());
    // Wrong kinds and out-of-range indexes give none, never a failure.
    EXPECT_TRUE(ad["markup"]["v"][1].isNone());
    EXPECT_TRUE(ad["markup"]["v"][-1].isNone());
    EXPECT_TRUE(ad["6"]["x"].isNone());
    EXPECT_TRUE(ad["6"][0].isNone());
    EXPECT_TRUE(ad["markup"]["v"]["t"].isNone());
    // asDictionary gives a null pointer for the wrong kind, and array() on none gives an empty
    // array rather than failing.
    EXPECT_EQ(ad["6"].asDictionary(), nullptr);
    EXPECT_EQ(ad["missing"].array().size(), 0u);
}

TEST(JSONValueTest, DictionaryKeepsOneEntryPerKeyInCodeUnitOrder) {
    // "b" appears twice and the later value, 4, is kept; "gone" given a none value is dropped,
    // leaving the four keys A, b, emoji and FFFF.
    JSONDictionary dictionary({{u"b", JSONValue::fromNumber(1)},
                               {u"\U0001F600", JSONValue::fromNumber(2)},
                               {u"\uffff", JSONValue::fromNumber(3)},
                               {u"b", JSONValue::fromNumber(4)},
                               {u"gone", JSONValue::fromNumber(5)},
                               {u"gone", JSONValue()},
                               {u"A", JSONValue::null()}});
    std::vector<std::u16string> keys;
    for (const auto& [key, value] : dictionary) keys.push_back(key);
    // Code units, not code points: the surrogate pair D83D DE00 sorts before FFFF.
    EXPECT_EQ(keys, (std::vector<std::u16string>{u"A", u"b", u"\U0001F600", u"\uffff"}));
    EXPECT_EQ(dictionary["b"].number(), 4.0);

    dictionary.set("c", JSONValue::fromBool(true));
    dictionary.set(u"b", JSONValue());  // none removes
    dictionary.remove(u"A");
    // After adding c, removing b with a none value and removing A, the keys are c, the emoji and
    // FFFF.
    EXPECT_EQ(dictionary.size(), 3u);
    EXPECT_EQ(dictionary.find("b"), nullptr);
    ASSERT_NE(dictionary.find("c"), nullptr);
    EXPECT_TRUE(dictionary.find("c")->boolean());
    EXPECT_EQ(dictionary.find("\xF0\x9F\x98\x80")->number(), 2.0);  // UTF-8 key, non-ASCII
    EXPECT_EQ(dictionary.find("\xFF"), nullptr);                    // not UTF-8: matches nothing
}

TEST(JSONValueTest, ReadStringsGiveTheirUnitsAsAViewAndAsAStringMadeOnce) {
    // Short and long strings, and lengths about the one past which a read string's units no
    // longer lie beside its node.
    std::vector<std::size_t> lengths = {0, 1, 7, 8, 5000};
    for (std::size_t length = 488; length <= 504; ++length) lengths.push_back(length);
    for (std::size_t length : lengths) {
        std::u16string units;
        for (std::size_t i = 0; i < length; ++i) {
            units += i % 10 == 9 ? u'\u00e9' : static_cast<char16_t>(u'a' + i % 26);
        }
        // Every tenth unit is é, so the read text holds two-byte UTF-8 sequences as well as ASCII.
        const std::string text = "[\"" + json::utf8FromUTF16Lossy(units) + "\"]";
        const JSONValue read = json::JSONDeserializer::deserialize(text, nullptr)[0];
        EXPECT_EQ(read.stringView(), units) << length;
        const std::u16string& made = read.string();
        EXPECT_EQ(made, units) << length;
        const JSONValue copy = read;
        // The copy must return the very same string object the first call made, not an equal one.
        EXPECT_EQ(&copy.string(), &made) << "made once and shared by copies, length " << length;
        EXPECT_EQ(read, JSONValue::fromString(units)) << length;
    }
    EXPECT_EQ(JSONValue::fromNumber(1).stringView(), u"");
}

TEST(JSONValueTest, AStringAskedForOnSeveralThreadsAtOnceIsMadeOnce) {
    for (int round = 0; round < 50; ++round) {
        const JSONValue read = json::JSONDeserializer::deserialize("[\"longer than seven units\"]", nullptr)[0];
        std::vector<const std::u16string*> made(4);
        std::vector<std::thread> threads;
        // Four threads ask the same fresh value for its string at once; all must get one address,
        // and 50 rounds give a race more chances to show.
        for (auto& slot : made) threads.emplace_back([&read, &slot] { slot = &read.string(); });
        for (auto& thread : threads) thread.join();
        for (const std::u16string* string : made) {
            ASSERT_EQ(string, made[0]);
            ASSERT_EQ(*string, u"longer than seven units");
        }
    }
}

TEST(JSONValueTest, CopiesShareTheirContents) {
    const JSONValue array = JSONValue::fromArray(JSONArray{JSONValue::fromUTF8("x")});
    const JSONValue copy = array;
    // The copy and the original return the same array object, so copying does not duplicate the
    // elements.
    EXPECT_EQ(&copy.array(), &array.array());
    EXPECT_EQ(copy, array);
}

} // namespace

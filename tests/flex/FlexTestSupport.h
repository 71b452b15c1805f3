#pragma once
// What the flex ad tests share: markup written as JSON text, read as the ad record reads it,
// and an owner that ignores how an ad loads.

#include "ads/flex/TapvertFlexAd.h"
#include "json/JSONDeserializer.h"
#include "json/JSONValue.h"

#include <gtest/gtest.h>

#include <string_view>

namespace flextest {

// The value of a JSON text; none for an empty text (an absent value).
inline json::JSONValue parse(std::string_view text) {
    if (text.empty()) return {};
    json::JSONError error;
    json::JSONValue value = json::JSONDeserializer::deserialize(text, &error);
    EXPECT_TRUE(value.hasValue()) << "unreadable test JSON: " << text;
    return value;
}

inline json::JSONDictionary parseDictionary(std::string_view text) {
    json::JSONValue value = parse(text);
    EXPECT_TRUE(value.isDictionary()) << text;
    return value.isDictionary() ? value.dictionary() : json::JSONDictionary{};
}

// An owner for ads whose loading a test does not follow.
class NullFlexAdOwner : public tapvert::TapvertFlexAdDelegate {
public:
    void flexAdDidLoad(tapvert::TapvertFlexAd&) override {}
    void flexAd(tapvert::TapvertFlexAd&, const platform::Error&) override {}
};

} // namespace flextest

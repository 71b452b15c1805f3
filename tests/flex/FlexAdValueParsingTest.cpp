// How markup values become typed values: scalars from numbers and strings, structures taken
// whole or not at all, timing and fill codes, and the animation value types.

#include "tests/flex/FlexTestSupport.h"

#include "ads/flex/TapvertFlexAd.h"

#include <cmath>
#include <limits>

using namespace platform;
using flextest::parse;
using tapvert::TapvertFlexAd;

namespace {

// Holds one markup value and what each of the three readers should return for it. The defaults
// 7.5, 7 and true are chosen so that a returned default can be told apart from a value that was
// actually read.
struct ScalarCase {
    const char* markup; // JSON text; "" for an absent value
    float asFloat;      // read with default 7.5
    int32_t asInteger;  // read with default 7
    bool asBool;        // read with default true
};

// Named by its markup, so that a failure (and the test's name) says which case it is.
std::ostream& operator<<(std::ostream& out, const ScalarCase& c) { return out << (*c.markup ? c.markup : "absent"); }

class ScalarConversion : public ::testing::TestWithParam<ScalarCase> {};

// Runs all three readers on the same parsed value, so each row checks the float, integer and bool
// rules together.
TEST_P(ScalarConversion, ReadsNumbersAndLeadingTextAndDefaultsTheRest) {
    const ScalarCase& c = GetParam();
    json::JSONValue value = parse(c.markup);
    EXPECT_EQ(TapvertFlexAd::floatWithValue(value, 7.5f), c.asFloat) << c.markup;
    EXPECT_EQ(TapvertFlexAd::integerWithValue(value, 7), c.asInteger) << c.markup;
    EXPECT_EQ(TapvertFlexAd::boolWithValue(value, true), c.asBool) << c.markup;
}

// The rules the rows pin down: null, arrays, objects and absent values give the defaults. Any
// string is accepted and reads its leading decimal text, else 0. The integer reader stops at "e"
// or ".", so "1e999" gives 1 and ".5" gives 0, and number overflow saturates at the int32 limits.
// The bool reader from a string is true for "yes" or "True", or for a digit 1–9 after an optional
// sign and zeros.
INSTANTIATE_TEST_SUITE_P(
    Table, ScalarConversion,
    ::testing::Values(
        ScalarCase{"", 7.5f, 7, true},                 // absent
        ScalarCase{"null", 7.5f, 7, true},             // neither number nor string
        ScalarCase{"[1]", 7.5f, 7, true},
        ScalarCase{"{\"a\": 1}", 7.5f, 7, true},
        ScalarCase{"12.75", 12.75f, 12, true},
        ScalarCase{"-3.9", -3.9f, -3, true},           // truncated towards zero
        ScalarCase{"0", 0.0f, 0, false},
        ScalarCase{"true", 1.0f, 1, true},             // booleans are the numbers 1 and 0
        ScalarCase{"false", 0.0f, 0, false},
        ScalarCase{"\"12.5px\"", 12.5f, 12, true},     // trailing text ignored
        ScalarCase{"\"  -2.5e1x\"", -25.0f, -2, true}, // bool: past the sign, '2' is a digit 1-9
        ScalarCase{"\"letters\"", 0.0f, 0, false},     // a string is accepted: zero, not the default
        ScalarCase{"\"yes\"", 0.0f, 0, true},
        ScalarCase{"\"No\"", 0.0f, 0, false},
        ScalarCase{"\"True\"", 0.0f, 0, true},
        ScalarCase{"\" +007\"", 7.0f, 7, true},        // sign and leading zeros before the digit
        ScalarCase{"\"000\"", 0.0f, 0, false},
        ScalarCase{"\"nan\"", 0.0f, 0, false},         // only decimal text is read
        ScalarCase{"\"inf\"", 0.0f, 0, false},
        ScalarCase{"\".5\"", 0.5f, 0, false},
        ScalarCase{"\"1e999\"", std::numeric_limits<float>::infinity(), 1, true},
        ScalarCase{"1e300", std::numeric_limits<float>::infinity(), std::numeric_limits<int32_t>::max(), true},
        ScalarCase{"\"99999999999\"", 99999999999.0f, std::numeric_limits<int32_t>::max(), true},
        ScalarCase{"-1e300", -std::numeric_limits<float>::infinity(), std::numeric_limits<int32_t>::min(), true}));

// Needs at least four elements, each a number or numeric string. Extra elements are ignored, but
// any fewer, or any bad element, returns the whole fallback.
TEST(StructureConversion, TakesTheValueWholeOrNotAtAll) {
    const Rect fallback(1, 2, 3, 4);
    EXPECT_EQ(TapvertFlexAd::rectWithValue(parse(R"([10, "20", 30.5, 40])"), fallback), Rect(10, 20, 30.5, 40));
    EXPECT_EQ(TapvertFlexAd::rectWithValue(parse("[10, 20, 30]"), fallback), fallback);
    EXPECT_EQ(TapvertFlexAd::rectWithValue(parse("[1, 2, 3, 4, 5]"), fallback), Rect(1, 2, 3, 4));
    EXPECT_EQ(TapvertFlexAd::rectWithValue(parse(R"({"x": 1})"), fallback), fallback);
    EXPECT_EQ(TapvertFlexAd::rectWithValue(parse("[1, 2, null, 4]"), fallback), fallback) << "no partial result";
    EXPECT_EQ(TapvertFlexAd::rectWithValue(parse("[1, 2, [3], 4]"), fallback), fallback);
    EXPECT_EQ(TapvertFlexAd::rectWithValue(json::JSONValue(), fallback), fallback);

    EXPECT_EQ(TapvertFlexAd::pointWithValue(parse(R"(["3", 4])"), Point{9, 9}), (Point{3, 4}));
    EXPECT_EQ(TapvertFlexAd::pointWithValue(parse("[3]"), Point{9, 9}), (Point{9, 9}));
    // A size takes the first two of three elements. A string such as "5, 6" is not an array, so it
    // falls back.
    EXPECT_EQ(TapvertFlexAd::sizeWithValue(parse("[5, 6, 7]"), Size{9, 9}), (Size{5, 6}));
    EXPECT_EQ(TapvertFlexAd::sizeWithValue(parse("\"5, 6\""), Size{9, 9}), (Size{9, 9}));

    EXPECT_EQ(TapvertFlexAd::affineTransformWithValue(parse("[1, 2, 3, 4, 5, 6]"), AffineTransform::identity()),
              (AffineTransform{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(TapvertFlexAd::affineTransformWithValue(parse("[1, 2, 3, 4, 5]"), AffineTransform::identity()),
              AffineTransform::identity());

    // Sixteen elements fill the matrix row by row; fifteen give the fallback.
    Transform3D counted{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    EXPECT_EQ(TapvertFlexAd::transform3DWithValue(parse("[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16]"),
                                                  Transform3D::identity()),
              counted) << "row by row";
    EXPECT_EQ(TapvertFlexAd::transform3DWithValue(parse("[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15]"),
                                                  Transform3D::identity()),
              Transform3D::identity());
}

// Needs exactly the four rgba components, taken as given. Three components return the fallback,
// which may itself be nullopt.
TEST(ColorConversion, ComponentsAreTakenUnscaled) {
    EXPECT_EQ(TapvertFlexAd::colorWithValue(parse("[1, 0, 0, 1]"), std::nullopt), Color::rgba(1, 0, 0, 1));
    EXPECT_EQ(TapvertFlexAd::colorWithValue(parse("[255, 0, 0, 1]"), std::nullopt), Color::rgba(255, 0, 0, 1))
        << "out of range as given, never divided by 255";
    EXPECT_EQ(TapvertFlexAd::colorWithValue(parse("[1, 0, 0]"), Color::white()), Color::white());
    EXPECT_EQ(TapvertFlexAd::colorWithValue(parse("[1, 0, 0]"), std::nullopt), std::nullopt);
    EXPECT_EQ(TapvertFlexAd::colorWithValue(parse(R"(["0.5", 0.25, 0, "1"])"), std::nullopt),
              Color::rgba(0.5, 0.25, 0, 1));
}

TEST(CodeConversion, TimingAndFillCodesAreExactAndCaseSensitive) {
    using Name = MediaTimingFunctionName;
    struct Case {
        const char* markup;
        Name expected;
    };
    // Only the exact lowercase codes l, i, o and io match. "IO", "oi", a number and an absent
    // value all give the default passed in.
    for (const Case& c : {Case{"\"l\"", Name::Linear}, Case{"\"i\"", Name::EaseIn}, Case{"\"o\"", Name::EaseOut},
                          Case{"\"io\"", Name::EaseInEaseOut}, Case{"\"IO\"", Name::Default},
                          Case{"\"oi\"", Name::Default}, Case{"1", Name::Default}, Case{"", Name::Default}}) {
        EXPECT_EQ(TapvertFlexAd::timingFunctionWithValue(parse(c.markup), Name::Default),
                  MediaTimingFunction::named(c.expected))
            << c.markup;
    }
    struct FillCase {
        const char* markup;
        FillMode expected;
    };
    // Only exact lowercase r, f, b and fb match. "bf", "F" and an array all fall back to the
    // Forwards default passed in.
    for (const FillCase& c : {FillCase{"\"r\"", FillMode::Removed}, FillCase{"\"f\"", FillMode::Forwards},
                              FillCase{"\"b\"", FillMode::Backwards}, FillCase{"\"fb\"", FillMode::Both},
                              FillCase{"\"bf\"", FillMode::Forwards}, FillCase{"\"F\"", FillMode::Forwards},
                              FillCase{"[\"f\"]", FillMode::Forwards}}) {
        EXPECT_EQ(TapvertFlexAd::fillModeWithValue(parse(c.markup), FillMode::Forwards), c.expected) << c.markup;
    }
}

// The type code picks how the value is read. A missing value takes the provider's default: 1.0 for
// "to" and 0.0 for "from" with type F. A three-element rect gives Rect(), and "AT" given a plain
// number gives identity.
TEST(AnimationValues, TypedValuesReadOverTheProvidersDefaults) {
    auto to = TapvertFlexAd::defaultAnimationToValueWithValueType;
    auto from = TapvertFlexAd::defaultAnimationFromValueWithValueType;
    EXPECT_EQ(TapvertFlexAd::valueOfType("F", json::JSONValue(), to), AnimationValue(1.0));
    EXPECT_EQ(TapvertFlexAd::valueOfType("F", json::JSONValue(), from), AnimationValue(0.0));
    EXPECT_EQ(TapvertFlexAd::valueOfType("F", parse("\"0.25\""), to), AnimationValue(0.25));
    EXPECT_EQ(TapvertFlexAd::valueOfType("R", parse("[1, 2, 3, 4]"), to), AnimationValue(Rect(1, 2, 3, 4)));
    EXPECT_EQ(TapvertFlexAd::valueOfType("R", parse("[1, 2, 3]"), to), AnimationValue(Rect()));
    EXPECT_EQ(TapvertFlexAd::valueOfType("P", parse("[5, 6]"), from), AnimationValue(Point{5, 6}));
    EXPECT_EQ(TapvertFlexAd::valueOfType("S", parse("[7, 8]"), from), AnimationValue(Size{7, 8}));
    EXPECT_EQ(TapvertFlexAd::valueOfType("AT", parse("7"), from), AnimationValue(AffineTransform::identity()));
    EXPECT_EQ(TapvertFlexAd::valueOfType("T3", json::JSONValue(), to), AnimationValue(Transform3D::identity()));
    EXPECT_EQ(TapvertFlexAd::valueOfType("X", parse("1"), to), std::nullopt);
    EXPECT_EQ(TapvertFlexAd::valueOfType("f", parse("1"), to), std::nullopt) << "codes are exact";
    EXPECT_EQ(TapvertFlexAd::defaultAnimationToValueWithValueType("Z"), std::nullopt);

    // Any callable provides defaults, and it is asked even for codes outside the table.
    std::vector<std::string> asked;
    auto provider = [&](std::string_view type) -> std::optional<AnimationValue> {
        asked.emplace_back(type);
        return AnimationValue(42.0);
    };
    EXPECT_EQ(TapvertFlexAd::valueOfType("F", json::JSONValue(), provider), AnimationValue(42.0));
    EXPECT_EQ(TapvertFlexAd::valueOfType("??", json::JSONValue(), provider), std::nullopt);
    EXPECT_EQ(asked, (std::vector<std::string>{"F", "??"}));
}

} // namespace

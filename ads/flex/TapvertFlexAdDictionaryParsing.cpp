// The conversions from raw markup values to the typed values the builder needs. None of
// them fails: whatever cannot be read gives the caller's default.

#include "ads/flex/TapvertFlexAd.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace tapvert {

using json::JSONValue;
using namespace platform;

namespace {

// Markup numbers are 32-bit floats; a double beyond their range becomes an infinity
// rather than undefined behaviour.
float toFloat(double value) {
    constexpr double largest = std::numeric_limits<float>::max();
    // Example: 1e39 gives +infinity. NaN fails both comparisons and stays NaN.
    if (value > largest) return std::numeric_limits<float>::infinity();
    if (value < -largest) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

int32_t saturatingInt32(double value) {
    if (std::isnan(value)) return 0;
    // Both bounds are exact doubles. Example: 3e9 gives INT32_MAX, and -2.7 truncates to -2.
    if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value); // truncates towards zero
}

bool isBlank(char16_t c) {
    // ASCII whitespace plus several Unicode space characters and the byte order mark.
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v' || c == 0x00A0 ||
           c == 0x2028 || c == 0x2029 || (c >= 0x2000 && c <= 0x200B) || c == 0x3000 || c == 0xFEFF;
}

size_t skipBlanks(const std::u16string& text) {
    size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    return i;
}

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The leading decimal number of `text` after blanks: [sign] digits [. digits] [e [sign]
// digits]. Only that text is read (no "inf" or "nan"); 0.0 when there is none.
double leadingDouble(const std::u16string& text) {
    size_t i = skipBlanks(text);
    std::string ascii;
    // The sign is consumed here, and only '-' is copied, because std::from_chars does not accept a
    // leading '+'.
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-') ascii += '-';
        ++i;
    }
    size_t mantissaDigits = 0;
    // Long runs of digits add nothing to a float's precision; keep the scanned text small
    // and count the integer digits left out in the exponent.
    int droppedIntegerDigits = 0;
    while (i < text.size() && isDigit(text[i])) {
        // Example: 600 integer digits keep the first 512 and add 88 to the exponent, so the
        // magnitude is preserved.
        if (ascii.size() < 512) ascii += static_cast<char>(text[i]);
        else ++droppedIntegerDigits;
        ++i, ++mantissaDigits;
    }
    if (i < text.size() && text[i] == u'.') {
        size_t dot = i++;
        size_t fraction = 0;
        std::string digits;
        while (i < text.size() && isDigit(text[i])) {
            // Fraction digits past 64 are simply dropped; unlike integer digits, they do not
            // change the magnitude.
            if (digits.size() < 64) digits += static_cast<char>(text[i]);
            ++i, ++fraction;
        }
        // "5." and ".5" both count. A lone dot with no digits on either side is not a number, so
        // the index goes back to it.
        if (fraction > 0 || mantissaDigits > 0) {
            ascii += '.';
            ascii += digits;
            mantissaDigits += fraction;
        } else {
            i = dot;
        }
    }
    // No digits at all, as in "abc", "-" or ".", gives 0.0.
    if (mantissaDigits == 0) return 0.0;
    long exponent = droppedIntegerDigits;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        size_t j = i + 1;
        bool negative = false;
        if (j < text.size() && (text[j] == u'+' || text[j] == u'-')) negative = text[j++] == u'-';
        // An 'e' needs at least one digit after its optional sign; in "3e" or "3e+" the 'e' is
        // ignored and the result is 3.
        if (j < text.size() && isDigit(text[j])) {
            long value = 0;
            while (j < text.size() && isDigit(text[j])) {
                // Growth stops once the value reaches 100000, which keeps it below 1000000 and far
                // from overflowing long. For example, "1e99999999" stops at 999999, which is out
                // of range and becomes infinity.
                if (value < 100000) value = value * 10 + (text[j] - u'0');
                ++j;
            }
            exponent += negative ? -value : value;
        }
    }
    if (exponent != 0) ascii += "e" + std::to_string(exponent);
    double result = 0;
    const char* begin = ascii.data();
    const char* end = begin + ascii.size();
    auto [ptr, ec] = std::from_chars(begin, end, result);
    // On this error from_chars leaves result untouched, so the answer is built here. The sign
    // comes from the text and the direction from the exponent: "1e-400" gives 0.0 and "-1e400"
    // gives -infinity. Up to 512 kept digits with no exponent can also overflow, and that gives
    // infinity.
    if (ec == std::errc::result_out_of_range) {
        // Too large is an infinity, too small a zero, each with its sign.
        bool negative = ascii[0] == '-';
        bool tiny = exponent < 0;
        if (tiny) return negative ? -0.0 : 0.0;
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    if (ec != std::errc()) return 0.0;
    return result;
}

int32_t leadingInteger(const std::u16string& text) {
    size_t i = skipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    int64_t value = 0;
    bool saturated = false;
    while (i < text.size() && isDigit(text[i])) {
        if (!saturated) {
            value = value * 10 + (text[i] - u'0');
            // Accumulation stops once the value passes 2^32, so the int64 cannot overflow on any
            // digit count. "-2147483648" stays under that limit and returns INT32_MIN exactly,
            // while "99999999999" saturates to INT32_MAX.
            if (value > int64_t(1) << 32) saturated = true;
        }
        ++i;
    }
    if (negative) value = -value;
    if (saturated || value > std::numeric_limits<int32_t>::max())
        return negative ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

bool leadingBool(const std::u16string& text) {
    size_t i = skipBlanks(text);
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ++i;
    while (i < text.size() && text[i] == u'0') ++i;
    // The first character after the sign and leading zeros decides. "0001" and "yes" are true;
    // "-0", "no" and "00.5" are false.
    if (i >= text.size()) return false;
    char16_t c = text[i];
    return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
}

// Booleans arrive from the reader as their own kind; markup treats them as the numbers 1 and 0.
std::optional<double> numberOf(const JSONValue& value) {
    if (value.isNumber()) return value.number();
    if (value.isBoolean()) return value.boolean() ? 1.0 : 0.0;
    return std::nullopt;
}

// The first n elements as floats, or nothing when any of them cannot be read.
template <size_t N>
std::optional<std::array<double, N>> floats(const JSONValue& value) {
    const json::JSONArray* array = value.asArray();
    // Fewer than N elements gives nothing; elements past N are ignored.
    if (!array || array->size() < N) return std::nullopt;
    std::array<double, N> result{};
    for (size_t i = 0; i < N; ++i) {
        const JSONValue& element = (*array)[i];
        // A string element is always accepted, read as its leading number or 0.0. Only other
        // kinds, such as null, arrays or dictionaries, reject the whole array. Every element
        // passes through float precision before it is widened back.
        if (!element.isNumber() && !element.isBoolean() && !element.isString()) return std::nullopt;
        result[i] = TapvertFlexAd::floatWithValue(element, 0.0f);
    }
    return result;
}

bool equals(const JSONValue& value, std::u16string_view code) {
    const std::u16string* text = value.asString();
    // Matching is exact and case-sensitive, and a value that is not a string never matches.
    return text && *text == code;
}

} // namespace

float TapvertFlexAd::floatWithValue(const JSONValue& value, float defaultValue) {
    // Example: true gives 1.0f and "  3.5px" gives 3.5f. Null, arrays and dictionaries give the
    // default.
    if (auto number = numberOf(value)) return toFloat(*number);
    if (const std::u16string* text = value.asString()) return toFloat(leadingDouble(*text));
    return defaultValue;
}

int32_t TapvertFlexAd::integerWithValue(const JSONValue& value, int32_t defaultValue) {
    // The number 3.9 truncates to 3. The string "3.9" also gives 3, because the integer reader
    // stops at the '.'.
    if (auto number = numberOf(value)) return saturatingInt32(*number);
    if (const std::u16string* text = value.asString()) return leadingInteger(*text);
    return defaultValue;
}

bool TapvertFlexAd::boolWithValue(const JSONValue& value, bool defaultValue) {
    // Any non-zero number is true, and NaN is also true because it compares unequal to 0.
    if (auto number = numberOf(value)) return *number != 0;
    if (const std::u16string* text = value.asString()) return leadingBool(*text);
    return defaultValue;
}

Rect TapvertFlexAd::rectWithValue(const JSONValue& value, const Rect& defaultValue) {
    if (auto f = floats<4>(value)) return Rect((*f)[0], (*f)[1], (*f)[2], (*f)[3]);
    return defaultValue;
}

Point TapvertFlexAd::pointWithValue(const JSONValue& value, Point defaultValue) {
    if (auto f = floats<2>(value)) return Point{(*f)[0], (*f)[1]};
    return defaultValue;
}

Size TapvertFlexAd::sizeWithValue(const JSONValue& value, Size defaultValue) {
    if (auto f = floats<2>(value)) return Size{(*f)[0], (*f)[1]};
    return defaultValue;
}

std::optional<Color> TapvertFlexAd::colorWithValue(const JSONValue& value, std::optional<Color> defaultValue) {
    // Components are taken as given, 0.0 to 1.0; drawing clamps what lies outside.
    if (auto f = floats<4>(value)) return Color::rgba((*f)[0], (*f)[1], (*f)[2], (*f)[3]);
    return defaultValue;
}

AffineTransform TapvertFlexAd::affineTransformWithValue(const JSONValue& value, const AffineTransform& defaultValue) {
    if (auto f = floats<6>(value)) return AffineTransform{(*f)[0], (*f)[1], (*f)[2], (*f)[3], (*f)[4], (*f)[5]};
    return defaultValue;
}

Transform3D TapvertFlexAd::transform3DWithValue(const JSONValue& value, const Transform3D& defaultValue) {
    auto f = floats<16>(value);
    if (!f) return defaultValue;
    const auto& m = *f;
    // The sixteen elements are passed in array order.
    return Transform3D{m[0], m[1], m[2],  m[3],  m[4],  m[5],  m[6],  m[7],
                       m[8], m[9], m[10], m[11], m[12], m[13], m[14], m[15]};
}

MediaTimingFunction TapvertFlexAd::timingFunctionWithValue(const JSONValue& value,
                                                           MediaTimingFunctionName defaultValue) {
    MediaTimingFunctionName name = defaultValue;
    // An unknown or non-string code keeps the default name, so a timing function is always
    // returned.
    if (equals(value, u"l")) name = MediaTimingFunctionName::Linear;
    else if (equals(value, u"i")) name = MediaTimingFunctionName::EaseIn;
    else if (equals(value, u"o")) name = MediaTimingFunctionName::EaseOut;
    else if (equals(value, u"io")) name = MediaTimingFunctionName::EaseInEaseOut;
    return MediaTimingFunction::named(name);
}

FillMode TapvertFlexAd::fillModeWithValue(const JSONValue& value, FillMode defaultValue) {
    if (equals(value, u"r")) return FillMode::Removed;
    if (equals(value, u"f")) return FillMode::Forwards;
    if (equals(value, u"b")) return FillMode::Backwards;
    if (equals(value, u"fb")) return FillMode::Both;
    return defaultValue;
}

std::optional<AnimationValue> TapvertFlexAd::valueOfType(std::string_view type, const JSONValue& value,
                                                         const DefaultValueProvider& defaultValueProvider) {
    // With no provider, or when it answers nothing, every type reads over a zero default.
    std::optional<AnimationValue> boxed = defaultValueProvider ? defaultValueProvider(type) : std::nullopt;
    // A provider may answer nothing, or a box of another kind, for a known type: read over a
    // zero default then rather than fail.
    auto unbox = [&]<typename T>(T zero) -> T {
        if (boxed)
            if (const T* typed = std::get_if<T>(&*boxed)) return *typed;
        return zero;
    };
    // The provider's double is narrowed through toFloat, so even the default is rounded to float
    // precision.
    if (type == "F") return AnimationValue(double(floatWithValue(value, toFloat(unbox(0.0)))));
    if (type == "R") return AnimationValue(rectWithValue(value, unbox(Rect{})));
    if (type == "P") return AnimationValue(pointWithValue(value, unbox(Point{})));
    if (type == "S") return AnimationValue(sizeWithValue(value, unbox(Size{})));
    if (type == "AT") return AnimationValue(affineTransformWithValue(value, unbox(AffineTransform{})));
    if (type == "T3") return AnimationValue(transform3DWithValue(value, unbox(Transform3D{})));
    // An unknown type gives nothing, whatever the provider answered.
    return std::nullopt;
}

std::optional<AnimationValue> TapvertFlexAd::defaultAnimationFromValueWithValueType(std::string_view type) {
    if (type == "F") return AnimationValue(0.0);
    if (type == "R") return AnimationValue(Rect{});
    if (type == "P") return AnimationValue(Point{});
    if (type == "S") return AnimationValue(Size{});
    if (type == "AT") return AnimationValue(AffineTransform::identity());
    if (type == "T3") return AnimationValue(Transform3D::identity());
    return std::nullopt;
}

std::optional<AnimationValue> TapvertFlexAd::defaultAnimationToValueWithValueType(std::string_view type) {
    // Only "F" differs from its from-default, so a float animation with no values runs from 0.0 to
    // 1.0.
    if (type == "F") return AnimationValue(1.0);
    return defaultAnimationFromValueWithValueType(type);
}

} // namespace tapvert

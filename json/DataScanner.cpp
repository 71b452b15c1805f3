#include "json/DataScanner.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale.h>

#include "json/Unicode.h"

namespace json {

namespace {

const CharacterSet& defaultDoubleCharacters() {
    static const CharacterSet set(u"0123456789eE-.");
    return set;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::optional<std::u16string> decode(const std::uint8_t* from, const std::uint8_t* to) {
    return utf16FromUTF8(std::string_view(reinterpret_cast<const char*>(from), static_cast<std::size_t>(to - from)));
}

// strtod in the C locale, whatever locale the program has set: for the rare numbers that
// from_chars reports out of range (it then gives no value, strtod gives ±inf or ±0).
double strtodInCLocale(const std::string& text) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return strtod_l(text.c_str(), nullptr, cLocale);
}

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr std::uint64_t kLargestExactInteger = std::uint64_t{1} << 53;
constexpr int kMaxExactDigits = 19;  // any 19 digits fit in 64 bits

bool isDigitByte(std::uint8_t c) { return c >= '0' && c <= '9'; }
bool isDefaultDoubleByte(std::uint8_t c) { return isDigitByte(c) || c == '-' || c == '.' || c == 'e' || c == 'E'; }

// The usual number in one pass, for scanners with the default doubleCharacters(): a run from `p`
// that is wholly of the form -digits[.digits][(e|E)[-]digits] and exactly representable (see
// exactlyRepresentable()), valued as valueOfNumberRun() would value it; `runEnd` gets its end.
// None for anything else, which then takes the general way.
std::optional<double> shortExactNumber(const std::uint8_t* p, const std::uint8_t* end, const std::uint8_t*& runEnd) {
    const bool negative = p < end && *p == '-';
    if (negative) ++p;
    const std::uint8_t* const integer = p;
    std::uint64_t digits = 0;
    while (p < end && isDigitByte(*p)) digits = digits * 10 + (*p++ - '0');
    if (p == integer) return std::nullopt;
    std::ptrdiff_t count = p - integer;
    int exponent = 0;
    if (p < end && *p == '.') {
        const std::uint8_t* const fraction = ++p;
        while (p < end && isDigitByte(*p)) digits = digits * 10 + (*p++ - '0');
        if (p == fraction) return std::nullopt;
        count += p - fraction;
        exponent = -static_cast<int>(std::min<std::ptrdiff_t>(p - fraction, 1000));
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool negativeExponent = p < end && *p == '-';
        if (negativeExponent) ++p;
        const std::uint8_t* const written = p;
        int value = 0;
        for (; p < end && isDigitByte(*p); ++p) {
            if (value <= 100) value = value * 10 + (*p - '0');  // beyond that it is out of range anyway
        }
        if (p == written) return std::nullopt;
        exponent += negativeExponent ? -value : value;
    }
    // The run goes on past the form ("1-2", "1.2.3"): the general way finds its readable part.
    if (p < end && isDefaultDoubleByte(*p)) return std::nullopt;
    if (count > kMaxExactDigits || digits > kLargestExactInteger || exponent < -22 || exponent > 22) return std::nullopt;
    double value = static_cast<double>(digits);
    value = exponent < 0 ? value / kPowersOfTen[-exponent] : value * kPowersOfTen[exponent];
    runEnd = p;
    return negative ? -value : value;
}

// The value of a run of the form -digits[.digits][(e|E)[-]digits] when its digits make an
// integer of at most 2^53 and its power of ten is at most 10^22 either way: both are then exact
// doubles, and one multiplication or division rounds correctly, so the result is the one
// from_chars gives, without its general algorithm. None for every other run.
std::optional<double> exactlyRepresentable(std::string_view run) {
    const char* p = run.data();
    const char* const end = p + run.size();
    const bool negative = p < end && *p == '-';
    if (negative) ++p;
    std::uint64_t digits = 0;
    int count = 0;
    int exponent = 0;
    for (; p < end && isDigit(*p); ++p, ++count) digits = digits * 10 + static_cast<unsigned>(*p - '0');
    if (p < end && *p == '.') {
        for (++p; p < end && isDigit(*p); ++p, ++count, --exponent) digits = digits * 10 + static_cast<unsigned>(*p - '0');
    }
    if (count > kMaxExactDigits || digits > kLargestExactInteger) return std::nullopt;
    if (p < end) {  // the exponent: 'e' or 'E', then [-]digits
        ++p;
        const bool negativeExponent = *p == '-';
        if (negativeExponent) ++p;
        int written = 0;
        for (; p < end; ++p) {
            if (written > 100) return std::nullopt;  // far out of range, and no overflow of `written`
            written = written * 10 + (*p - '0');
        }
        exponent += negativeExponent ? -written : written;
    }
    if (exponent < -22 || exponent > 22) return std::nullopt;
    double value = static_cast<double>(digits);
    value = exponent < 0 ? value / kPowersOfTen[-exponent] : value * kPowersOfTen[exponent];
    return negative ? -value : value;
}

} // namespace

DataScanner::DataScanner() : doubleCharacters_(defaultDoubleCharacters()) {}

DataScanner::DataScanner(std::string_view data) : DataScanner() { DataScanner::setData(data); }

DataScanner::~DataScanner() = default;

void DataScanner::setData(std::string_view data) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
    if (bytes == start_ && data.size() == length_) return;  // the very buffer already held
    if (data.empty()) {
        start_ = end_ = current_ = nullptr;
        length_ = 0;
        return;
    }
    start_ = bytes;
    length_ = data.size();
    end_ = start_ + length_;
    current_ = start_;
}

void DataScanner::setScanLocation(std::size_t location) {
    current_ = location >= length_ ? end_ : start_ + location;
}

bool DataScanner::scanUTF8String(const char* s, std::optional<std::u16string>* into) {
    const std::size_t length = std::strlen(s);
    if (static_cast<std::size_t>(end_ - current_) < length) return false;
    if (length > 0 && std::memcmp(current_, s, length) != 0) return false;
    current_ += length;
    if (into) *into = utf16FromUTF8(std::string_view(s, length));
    return true;
}

bool DataScanner::scanString(const std::u16string& s, std::optional<std::u16string>* into) {
    // The UTF-8 form as a C string would give it: up to a NUL, lone surrogates as U+FFFD.
    const std::string bytes = utf8FromUTF16Lossy(s);
    if (!scanUTF8String(bytes.c_str(), nullptr)) return false;
    if (into) *into = s;
    return true;
}

bool DataScanner::scanCharactersFromSet(const CharacterSet& set, std::optional<std::u16string>* into) {
    const std::uint8_t* run = current_;
    while (run < end_ && set.contains(*run)) ++run;
    if (run == current_) return false;
    if (into) *into = decode(current_, run);
    current_ = run;
    return true;
}

bool DataScanner::scanUpToCharactersFromSet(const CharacterSet& set, std::optional<std::u16string>* into) {
    const std::uint8_t* run = current_;
    while (run < end_ && !set.contains(*run)) ++run;
    if (run == current_) return false;
    if (into) *into = decode(current_, run);
    current_ = run;
    return true;
}

bool DataScanner::scanUpToString(const std::u16string& s, std::optional<std::u16string>* into) {
    const std::string target = utf8FromUTF16Lossy(s);
    const std::size_t targetLength = std::strlen(target.c_str());  // as a C string: up to a NUL
    const std::uint8_t* found = nullptr;
    if (targetLength == 0) {
        found = current_;
    } else if (current_ < end_) {
        // strnstr: the haystack ends at its first NUL byte.
        const auto* nul = static_cast<const std::uint8_t*>(std::memchr(current_, 0, static_cast<std::size_t>(end_ - current_)));
        const std::uint8_t* limit = nul ? nul : end_;
        const std::uint8_t first = static_cast<std::uint8_t>(target[0]);
        for (const std::uint8_t* p = current_; p && static_cast<std::size_t>(limit - p) >= targetLength;) {
            p = static_cast<const std::uint8_t*>(std::memchr(p, first, static_cast<std::size_t>(limit - p) - targetLength + 1));
            if (!p) break;
            if (std::memcmp(p, target.data(), targetLength) == 0) {
                found = p;
                break;
            }
            ++p;
        }
    }
    if (!found) return false;
    if (into) *into = decode(current_, found);
    current_ = found;
    return true;
}

double DataScanner::valueOfNumberRun(std::string_view run) {
    // The longest leading part of the form -digits[.digits][(e|E)[-]digits].
    std::size_t i = 0;
    const std::size_t n = run.size();
    if (i < n && run[i] == '-') ++i;
    const std::size_t digitsStart = i;
    while (i < n && isDigit(run[i])) ++i;
    if (i == digitsStart) return 0.0;
    if (i + 1 < n && run[i] == '.' && isDigit(run[i + 1])) {
        i += 2;
        while (i < n && isDigit(run[i])) ++i;
    }
    if (i < n && (run[i] == 'e' || run[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < n && run[j] == '-') ++j;
        const std::size_t exponentStart = j;
        while (j < n && isDigit(run[j])) ++j;
        if (j > exponentStart) i = j;
    }
    if (const auto exact = exactlyRepresentable(run.substr(0, i))) return *exact;
    double value = 0.0;
    const auto result = std::from_chars(run.data(), run.data() + i, value);
    if (result.ec == std::errc::result_out_of_range) return strtodInCLocale(std::string(run.substr(0, i)));
    return value;
}

void DataScanner::setDoubleCharacters(CharacterSet characters) {
    doubleCharacters_ = characters;
    defaultDoubleCharacters_ = characters == defaultDoubleCharacters();
}

bool DataScanner::scanNumber(double* into) {
    if (defaultDoubleCharacters_) {
        const std::uint8_t* runEnd = nullptr;
        if (const auto value = shortExactNumber(current_, end_, runEnd)) {
            if (into) *into = *value;
            current_ = runEnd;
            return true;
        }
    }
    const std::uint8_t* run = current_;
    while (run < end_ && doubleCharacters_.contains(*run)) ++run;
    if (run == current_) return false;
    if (into) {
        *into = valueOfNumberRun(std::string_view(reinterpret_cast<const char*>(current_), static_cast<std::size_t>(run - current_)));
    }
    current_ = run;
    return true;
}

std::optional<std::u16string> DataScanner::remainingString() const {
    return decode(current_, end_);
}

} // namespace json

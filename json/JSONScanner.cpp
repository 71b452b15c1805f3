#include "json/JSONScanner.h"

#include <algorithm>
#include <tuple>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "json/Unicode.h"

namespace json {

namespace {

// Decodes a whole wide-encoded buffer into UTF-8; false when it does not decode (an odd
// length, a cut-off unit, an unpaired surrogate, a code point past U+10FFFF).
template <std::size_t UnitSize, bool BigEndian>
bool decodeWide(std::string_view bytes, std::string& out) {
    if (bytes.size() % UnitSize != 0) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t units = bytes.size() / UnitSize;
    auto unitAt = [p](std::size_t index) -> char32_t {
        const unsigned char* u = p + index * UnitSize;
        char32_t value = 0;
        for (std::size_t i = 0; i < UnitSize; ++i) {
            const std::size_t shift = BigEndian ? (UnitSize - 1 - i) * 8 : i * 8;
            value |= static_cast<char32_t>(u[i]) << shift;
        }
        return value;
    };
    std::u16string utf16;
    utf16.reserve(UnitSize == 2 ? units : units * 2);
    for (std::size_t i = 0; i < units; ++i) {
        const char32_t unit = unitAt(i);
        if constexpr (UnitSize == 2) {
            utf16.push_back(static_cast<char16_t>(unit));
        } else {
            if (unit > 0x10FFFF || (unit >= 0xD800 && unit <= 0xDFFF)) return false;
            if (unit >= 0x10000) {
                utf16.push_back(static_cast<char16_t>(0xD800 + ((unit - 0x10000) >> 10)));
                utf16.push_back(static_cast<char16_t>(0xDC00 + ((unit - 0x10000) & 0x3FF)));
            } else {
                utf16.push_back(static_cast<char16_t>(unit));
            }
        }
    }
    // Unpaired surrogates have no UTF-8 form: the buffer does not decode.
    auto utf8 = utf8FromUTF16(utf16);
    if (!utf8) return false;
    out = std::move(*utf8);
    return true;
}

bool hexValue(std::uint16_t c, unsigned& value) {
    if (c >= '0' && c <= '9') value = c - '0';
    else if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
    else return false;
    return true;
}

constexpr std::size_t kBlockSize = 16;

// Widens the ASCII bytes from `p` that need no special reading (all but '"', '\\' and bytes of
// 0x80 and above) into `out`, up to kBlockSize of them, and gives how many there were: fewer
// than kBlockSize when such a byte or `end` stopped the run. REQUIRES: room for kBlockSize
// code units at `out` (a whole block is written even when fewer count).
std::size_t widenPlainASCII(const std::uint8_t* p, const std::uint8_t* end, char16_t* out) {
#if defined(__SSE2__)
    if (end - p >= static_cast<std::ptrdiff_t>(kBlockSize)) {
        static_assert(kBlockSize == 16);
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i special = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')),
                                             _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\')));
        // The sign bit marks the bytes of 0x80 and above.
        const unsigned stops = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(special, bytes)));
        const __m128i zero = _mm_setzero_si128();
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(bytes, zero));
        return stops == 0 ? kBlockSize : static_cast<std::size_t>(__builtin_ctz(stops));
    }
#endif
    std::size_t count = 0;
    for (; p < end && count < kBlockSize; ++p, ++count) {
        const std::uint8_t byte = *p;
        if (byte >= 0x80 || byte == '"' || byte == '\\') break;
        out[count] = byte;
    }
    return count;
}

// Counts one level of nesting for as long as a container scan runs.
class DepthGuard {
public:
    explicit DepthGuard(int& depth) : depth_(depth) { ++depth_; }
    ~DepthGuard() { --depth_; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    int& depth_;
};

} // namespace

const char* jsonScannerErrorMessage(int code) {
    switch (code) {
    case kJSONScannerDictionaryNotStarted:
        return "Could not scan dictionary. Dictionary that does not start with '{' character.";
    case kJSONScannerDictionaryKeyFailed: return "Could not scan dictionary. Failed to scan a key.";
    case kJSONScannerDictionaryKeyNotTerminated:
        return "Could not scan dictionary. Key was not terminated with a ':' character.";
    case kJSONScannerDictionaryValueFailed: return "Could not scan dictionary. Failed to scan a value.";
    case kJSONScannerDictionaryPairsNotDelimited:
        return "Could not scan dictionary. Key value pairs not delimited with a ',' character.";
    case kJSONScannerDictionaryNotTerminated:
        return "Could not scan dictionary. Dictionary not terminated by a '}' character.";
    // The message names the brace, not the bracket; callers may match on it as it stands.
    case kJSONScannerArrayNotStarted: return "Could not scan array. Array not started by a '{' character.";
    case kJSONScannerArrayValueFailed: return "Could not scan array. Could not scan a value.";
    case kJSONScannerArrayElementsNotDelimited:
    case kJSONScannerArrayNotTerminated: return "Could not scan array. Array not terminated by a ']' character.";
    case kJSONScannerStringNotStarted:
        return "Could not scan string constant. String not started by a '\"' character.";
    case kJSONScannerStringBadUnicodeEscape:
        return "Could not scan string constant. Unicode character could not be decoded.";
    case kJSONScannerStringUnknownEscape: return "Could not scan string constant. Unknown escape code.";
    case kJSONScannerNumberFailed: return "Could not scan number constant.";
    case kJSONScannerStringNotTerminated:
        return "Could not scan string constant. String not terminated by a '\"' character.";
    case kJSONScannerStringNotUTF8: return "Could not scan string constant. String is not valid UTF-8.";
    }
    return "";
}

struct JSONScanner::Workspace {
    // What a thread keeps between documents at most, per buffer; a larger document's buffers
    // are given back when its scanner goes.
    static constexpr std::size_t kKeptBytes = 256 * 1024;

    template <typename T>
    static void trim(std::vector<T>& buffer) {
        if (buffer.empty() && buffer.capacity() * sizeof(T) > kKeptBytes) std::vector<T>().swap(buffer);
    }

    std::vector<JSONValue> elements;
    std::vector<JSONDictionary::ScannedPair> pairs;
    std::vector<char16_t> keyUnits;
    std::vector<char16_t> scratch;
};

JSONScanner::Workspace& JSONScanner::workspace() {
    thread_local Workspace workspace;
    return workspace;
}

JSONScanner::JSONScanner()
    : elementStack_(workspace().elements),
      pairStack_(workspace().pairs),
      keyUnits_(workspace().keyUnits),
      scratch_(workspace().scratch) {}

JSONScanner::JSONScanner(std::string_view data) : JSONScanner() { JSONScanner::setData(data); }

JSONScanner::~JSONScanner() {
    Workspace::trim(elementStack_);
    Workspace::trim(pairStack_);
    // These buffers hold nothing between scans; their size is their capacity.
    if (scratch_.size() * sizeof(char16_t) > Workspace::kKeptBytes) std::vector<char16_t>().swap(scratch_);
    if (keyUnits_.size() * sizeof(char16_t) > Workspace::kKeptBytes) std::vector<char16_t>().swap(keyUnits_);
}

void JSONScanner::setData(std::string_view data) {
    if (data.data() == given_.data() && data.size() == given_.size() && !data.empty()) return;
    given_ = data;
    // Start over even if the base happens to view the same address.
    DataScanner::setData({});
    decoded_.clear();

    enum class Encoding { UTF8, UTF16LE, UTF16BE, UTF32LE, UTF32BE } encoding = Encoding::UTF8;
    if (data.size() >= 4) {
        const bool z0 = data[0] == 0, z1 = data[1] == 0, z2 = data[2] == 0, z3 = data[3] == 0;
        if (!z0 && z1 && !z2 && z3) encoding = Encoding::UTF16LE;
        else if (!z0 && z1 && z2 && z3) encoding = Encoding::UTF32LE;
        else if (z0 && !z1 && z2 && !z3) encoding = Encoding::UTF16BE;
        else if (z0 && z1 && z2 && !z3) encoding = Encoding::UTF32BE;
    }
    bool decoded = true;
    switch (encoding) {
    case Encoding::UTF8: DataScanner::setData(data); return;
    case Encoding::UTF16LE: decoded = decodeWide<2, false>(data, decoded_); break;
    case Encoding::UTF16BE: decoded = decodeWide<2, true>(data, decoded_); break;
    case Encoding::UTF32LE: decoded = decodeWide<4, false>(data, decoded_); break;
    case Encoding::UTF32BE: decoded = decodeWide<4, true>(data, decoded_); break;
    }
    // A buffer that does not decode in its own encoding reads as an empty one.
    if (!decoded) decoded_.clear();
    DataScanner::setData(decoded_);
}

void JSONScanner::report(int code, JSONError* error) {
    if (error) *error = JSONError::make(kJSONScannerErrorDomain, code, jsonScannerErrorMessage(code));
}

// ---- public entry points ----

bool JSONScanner::scanJSONObject(JSONValue* value, JSONError* error) {
    JSONValue scanned;
    int code = 0;
    const bool ok = scanValue(scanned, code);
    if (value) *value = ok ? std::move(scanned) : JSONValue();
    if (!ok) report(code, error);
    return ok;
}

bool JSONScanner::scanJSONDictionary(JSONValue* value, JSONError* error) {
    JSONValue scanned;
    int code = 0;
    if (!scanDictionary(scanned, code)) {
        report(code, error);
        return false;
    }
    if (value) *value = std::move(scanned);
    return true;
}

bool JSONScanner::scanJSONArray(JSONValue* value, JSONError* error) {
    JSONValue scanned;
    int code = 0;
    if (!scanArray(scanned, code)) {
        report(code, error);
        return false;
    }
    if (value) *value = std::move(scanned);
    return true;
}

bool JSONScanner::scanJSONStringConstant(JSONValue* value, JSONError* error) {
    std::size_t length = 0;
    int code = 0;
    if (!scanStringUnits(scratch_, 0, length, code)) {
        report(code, error);
        return false;
    }
    if (value) *value = JSONValue::fromUnits(scratch_.data(), length);
    return true;
}

bool JSONScanner::scanJSONNumberConstant(JSONValue* value, JSONError* error) {
    double scanned = 0.0;
    int code = 0;
    if (!scanNumberConstant(scanned, code)) {
        report(code, error);
        return false;
    }
    if (value) *value = JSONValue::fromNumber(scanned);
    return true;
}

bool JSONScanner::scanNotQuoteCharactersIntoString(std::optional<std::u16string>* into) {
    std::u16string run;
    bool validUTF8 = true;
    if (!appendNotQuoteCharacters(run, validUTF8)) return false;
    if (into) {
        if (validUTF8) *into = std::move(run);
        else into->reset();
    }
    return true;
}

// ---- the grammar ----

bool JSONScanner::scanValue(JSONValue& value, int& code) {
    skipWhitespace();
    switch (currentCharacter()) {
    case '"':
    case '\'': {  // the string rule opens with '"' only, so an apostrophe fails there with -11
        std::size_t length = 0;
        if (!scanStringUnits(scratch_, 0, length, code)) return false;
        value = JSONValue::fromUnits(scratch_.data(), length);
        return true;
    }
    case '-': case '0': case '1': case '2': case '3': case '4':
    case '5': case '6': case '7': case '8': case '9': {
        double number = 0.0;
        if (!scanNumberConstant(number, code)) return false;
        value = JSONValue::fromNumber(number);
        return true;
    }
    case '{': return scanDictionary(value, code);
    case '[': return scanArray(value, code);
    case 't':
        value = scanWord("true") ? JSONValue::fromBool(true) : JSONValue();
        return true;
    case 'f':
        value = scanWord("false") ? JSONValue::fromBool(false) : JSONValue();
        return true;
    case 'n':
        value = scanWord("null") ? JSONValue::null() : JSONValue();
        return true;
    default:
        // Anything else, the end of the text included, is a success with no value.
        value = JSONValue();
        return true;
    }
}

bool JSONScanner::scanStringConstant(std::u16string& value, int& code) {
    std::size_t length = 0;
    if (!scanStringUnits(scratch_, 0, length, code)) return false;
    value.assign(scratch_.data(), length);
    return true;
}

bool JSONScanner::scanStringUnits(std::vector<char16_t>& buffer, std::size_t at, std::size_t& length, int& code) {
    const std::uint8_t* const begin = current_;
    auto fail = [&](int failure) {
        current_ = begin;
        code = failure;
        return false;
    };
    // The position, the end and the buffer are kept in locals, where the compiler can keep them
    // in registers across the stores of the units.
    const std::uint8_t* const end = end_;
    const std::uint8_t* p = current_;
    while (p < end && isWhitespaceByte(*p)) ++p;
    if (p >= end || *p != '"') return fail(kJSONScannerStringNotStarted);
    ++p;
    auto next = [&p, end]() -> std::uint8_t { return p < end ? *p++ : 0; };  // 0 at the end: no escape letter
    // The code units go to a buffer kept from string to string, and from there into the string
    // once, at their final size. A block of plain ASCII is widened at once; the byte that ends
    // it is looked at alone.
    if (buffer.size() < at) buffer.resize(at);
    char16_t* units = buffer.data() + at;
    std::size_t room = buffer.size() - at;
    std::size_t n = 0;
    for (;;) {
        if (room - n < kBlockSize + 2) {
            buffer.resize(std::max(2 * buffer.size(), at + std::size_t{256}));
            units = buffer.data() + at;
            room = buffer.size() - at;
        }
        char16_t* out = units + n;
        const std::size_t plain = widenPlainASCII(p, end, out);
        p += plain;
        n += plain;
        if (plain == kBlockSize) continue;
        out += plain;
        // The text ended before the closing quote.
        if (p >= end) return fail(kJSONScannerStringNotTerminated);
        const std::uint8_t byte = *p;
        if (byte == '"') {
            ++p;
            break;
        }
        if (byte >= 0x80) {
            char32_t c;
            const std::size_t taken = decodeUTF8Sequence(p, end, c);
            // Bytes that are not UTF-8 have no string to give: the string fails rather than
            // carrying guessed characters.
            if (taken == 0) return fail(kJSONScannerStringNotUTF8);
            p += taken;
            if (c >= 0x10000) {
                out[0] = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
                out[1] = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
                n += 2;
            } else {
                out[0] = static_cast<char16_t>(c);
                n += 1;
            }
            continue;
        }
        // A backslash: the escape letter follows.
        ++p;
        ++n;
        switch (next()) {
        case '"': *out = u'"'; break;
        case '\\': *out = u'\\'; break;
        case '/': *out = u'/'; break;
        case 'b': *out = 0x08; break;
        case 'f': *out = 0x0C; break;
        case 'n': *out = 0x0A; break;
        case 'r': *out = 0x0D; break;
        case 't': *out = 0x09; break;
        case 'u': {
            // Exactly one UTF-16 code unit per escape; surrogates are not paired or checked.
            unsigned unit = 0;
            for (int i = 0; i < 4; ++i) {
                unsigned digit;
                if (!hexValue(next(), digit)) return fail(kJSONScannerStringBadUnicodeEscape);
                unit = unit << 4 | digit;
            }
            *out = static_cast<char16_t>(unit);
            break;
        }
        default: return fail(kJSONScannerStringUnknownEscape);
        }
    }
    current_ = p;
    length = n;
    return true;
}

bool JSONScanner::appendNotQuoteCharacters(std::u16string& out, bool& validUTF8) {
    const std::uint8_t* run = current_;
    while (run < end_ && *run != '"' && *run != '\\') ++run;
    if (run == current_) return false;
    validUTF8 = appendUTF8AsUTF16(
        std::string_view(reinterpret_cast<const char*>(current_), static_cast<std::size_t>(run - current_)), out);
    current_ = run;  // consumed even when it does not decode
    return true;
}

bool JSONScanner::scanNumberConstant(double& value, int& code) {
    if (!scanNumber(&value)) {
        code = kJSONScannerNumberFailed;
        return false;
    }
    return true;
}

bool JSONScanner::scanDictionary(JSONValue& value, int& code) {
    const std::uint8_t* const begin = current_;
    const std::size_t base = pairStack_.size();
    const std::size_t keysBase = keyTop_;
    auto fail = [&](int failure) {
        current_ = begin;
        pairStack_.resize(base);
        keyTop_ = keysBase;
        code = failure;
        return false;
    };
    if (!scanCharacter('{')) {
        code = kJSONScannerDictionaryNotStarted;
        return false;
    }
    // Too deep to go on safely: fail as a value that could not be scanned would.
    if (depth_ >= kMaxNestingDepth) return fail(kJSONScannerDictionaryValueFailed);
    DepthGuard guard(depth_);

    for (;;) {
        if (currentCharacter() == '}') break;
        skipWhitespace();
        if (currentCharacter() == '}') break;
        std::size_t keyLength = 0;
        if (!scanStringUnits(keyUnits_, keyTop_, keyLength, code)) return fail(kJSONScannerDictionaryKeyFailed);
        const std::size_t pair = pairStack_.size();
        pairStack_.emplace_back(JSONDictionary::ScannedKey{keyTop_, keyLength}, JSONValue());
        keyTop_ += keyLength;
        skipWhitespace();
        if (!scanCharacter(':')) return fail(kJSONScannerDictionaryKeyNotTerminated);
        JSONValue element;
        if (!scanValue(element, code)) return fail(kJSONScannerDictionaryValueFailed);
        // Kept even when it is none: a later pair may replace it, and a none that stays last
        // removes the key (assignPairs()). Scanned apart: inner dictionaries grow the stack.
        pairStack_[pair].second = std::move(element);
        skipWhitespace();
        if (scanCharacter(',')) {
            skipWhitespace();
            if (currentCharacter() == '}') break;  // trailing comma
            continue;
        }
        if (currentCharacter() == '}') break;
        return fail(kJSONScannerDictionaryPairsNotDelimited);
    }
    if (!scanCharacter('}')) return fail(kJSONScannerDictionaryNotTerminated);
    // Eight units readable from each key, for comparing keys eight units at a time.
    if (keyUnits_.size() < keyTop_ + 8) keyUnits_.resize(keyTop_ + 8);
    JSONValue::ReservedNode node;
    JSONDictionary dictionary;
    dictionary.assignScanned(keyUnits_.data(), pairStack_.data() + base, pairStack_.size() - base);
    pairStack_.resize(base);
    keyTop_ = keysBase;
    value = JSONValue::fromDictionary(node, std::move(dictionary));
    return true;
}

bool JSONScanner::scanArray(JSONValue& value, int& code) {
    const std::uint8_t* const begin = current_;
    const std::size_t base = elementStack_.size();
    auto fail = [&](int failure) {
        current_ = begin;
        elementStack_.resize(base);
        code = failure;
        return false;
    };
    if (!scanCharacter('[')) {
        code = kJSONScannerArrayNotStarted;
        return false;
    }
    if (depth_ >= kMaxNestingDepth) return fail(kJSONScannerArrayValueFailed);
    DepthGuard guard(depth_);

    skipWhitespace();
    for (;;) {
        if (currentCharacter() == ']') break;
        JSONValue element;
        if (!scanValue(element, code)) return fail(kJSONScannerArrayValueFailed);
        // An element with no value ("[,]", "[x]") cannot be held by the array: the array fails
        // as for an element that could not be scanned, rather than silently dropping a slot.
        if (!element.hasValue()) return fail(kJSONScannerArrayValueFailed);
        elementStack_.push_back(std::move(element));
        skipWhitespace();
        if (scanCharacter(',')) {
            skipWhitespace();
            continue;
        }
        skipWhitespace();
        if (currentCharacter() == ']') break;
        return fail(kJSONScannerArrayElementsNotDelimited);
    }
    skipWhitespace();
    if (!scanCharacter(']')) return fail(kJSONScannerArrayNotTerminated);
    JSONValue::ReservedNode node;
    JSONArray elements(std::make_move_iterator(elementStack_.begin() + static_cast<std::ptrdiff_t>(base)),
                       std::make_move_iterator(elementStack_.end()));
    elementStack_.resize(base);
    value = JSONValue::fromArray(node, std::move(elements));
    return true;
}

} // namespace json

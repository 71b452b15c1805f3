#include "json/JSONSerializer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "json/Unicode.h"

namespace json {

namespace {

[[noreturn]] void cannotSerialize(const std::string& description) {
    throw JSONSerializerException("Could not serialize object '" + description + "'");
}

std::string describeData(std::string_view bytes) {
    // "<68656c6c 6f>": hex, grouped by four bytes.
    std::string description = "<";
    static const char* digits = "0123456789abcdef";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0 && i % 4 == 0) description.push_back(' ');
        const auto byte = static_cast<unsigned char>(bytes[i]);
        description.push_back(digits[byte >> 4]);
        description.push_back(digits[byte & 0x0F]);
    }
    description.push_back('>');
    return description;
}

// The escape letter of each ASCII character that gets one, else 0. Escaping every character in
// one pass gives the same text as one replacement pass per character with the backslash first.
constexpr std::array<char, 128> makeEscapes() {
    std::array<char, 128> escapes{};
    escapes['\\'] = '\\';
    escapes['"'] = '"';
    escapes['/'] = '/';
    escapes[0x08] = 'b';
    escapes[0x0C] = 'f';
    escapes[0x0A] = 'n';
    escapes[0x0D] = 'r';
    escapes[0x09] = 't';
    return escapes;
}
constexpr std::array<char, 128> kEscapes = makeEscapes();

// Collects the text in chunks and hands it over in one piece at the end. Writing a byte is a
// store through a raw cursor rather than a capacity check, and a large text is never copied
// from one doubled buffer to the next: the result is allocated once, at its final size.
class Writer {
public:
    Writer() : cursor_(firstChunk_), limit_(firstChunk_ + sizeof firstChunk_) {}
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Room for `count` more bytes at the returned cursor; commit() the end of what was written.
    char* reserve(std::size_t count) {
        if (static_cast<std::size_t>(limit_ - cursor_) < count) startChunk(count);
        return cursor_;
    }
    void commit(char* end) { cursor_ = end; }
    void put(char c) {
        *reserve(1) = c;
        ++cursor_;
    }
    void put(std::string_view text) {
        std::memcpy(reserve(text.size()), text.data(), text.size());
        cursor_ += text.size();
    }

    // Appends everything written to `out`.
    void appendTo(std::string& out) {
        const std::string_view last = current();
        std::size_t total = last.size();
        for (const auto& chunk : full_) total += chunk.size();
        out.reserve(out.size() + total);
        for (const auto& chunk : full_) out.append(chunk);
        out.append(last);
    }

private:
    static constexpr std::size_t kChunkSize = 64 * 1024;

    std::string_view current() const {
        const char* begin = heapChunks_.empty() ? firstChunk_ : heapChunks_.back().get();
        return {begin, static_cast<std::size_t>(cursor_ - begin)};
    }
    void startChunk(std::size_t count) {
        full_.push_back(current());
        const std::size_t size = std::max(kChunkSize, count);
        heapChunks_.push_back(std::make_unique_for_overwrite<char[]>(size));
        cursor_ = heapChunks_.back().get();
        limit_ = cursor_ + size;
    }

    char firstChunk_[2048];  // most texts (a click body) fit here
    std::vector<std::unique_ptr<char[]>> heapChunks_;
    std::vector<std::string_view> full_;  // the written part of each chunk before the current one
    char* cursor_;                        // where the next byte goes
    char* limit_;                         // the end of the current chunk
};

constexpr std::size_t kBlockUnits = 16;

// Narrows the code units from `units` that are written as they are (printable ASCII other than
// '"', '\\' and '/') into `out`, up to kBlockUnits of them, and gives how many there were: fewer
// when another unit or `end` stopped the run. REQUIRES: room for kBlockUnits bytes at `out` (a
// whole block is written even when fewer count).
std::size_t narrowPlainASCII(const char16_t* units, const char16_t* end, char* out) {
#if defined(__SSE2__)
    if (end - units >= static_cast<std::ptrdiff_t>(kBlockUnits)) {
        static_assert(kBlockUnits == 16);
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + 8));
        // Units of 0x100 and above saturate to 0xFF, which is caught with the rest of 0x80 and up.
        const __m128i bytes = _mm_packus_epi16(low, high);
        const __m128i special = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'))),
            _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('/')),
                         // Below 0x20: signed compare, so 0x80 and up (negative) count here too.
                         _mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20))));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
        const unsigned stops = static_cast<unsigned>(_mm_movemask_epi8(special));
        return stops == 0 ? kBlockUnits : static_cast<std::size_t>(__builtin_ctz(stops));
    }
#endif
    std::size_t count = 0;
    for (; units < end && count < kBlockUnits; ++units, ++count) {
        const char16_t unit = *units;
        if (unit < 0x20 || unit >= 0x80 || kEscapes[unit]) break;
        out[count] = static_cast<char>(unit);
    }
    return count;
}

// False when the string holds a lone surrogate (the writer then holds a partial string).
bool appendEscapedString(std::u16string_view string, Writer& writer) {
    const std::size_t n = string.size();
    // At most three bytes per code unit (an escape takes two, a surrogate pair four for two),
    // and room for a whole block of plain units past the end.
    char* o = writer.reserve(3 * n + 2 + kBlockUnits);
    *o++ = '"';
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t plain = narrowPlainASCII(string.data() + i, string.data() + n, o);
        o += plain;
        i += plain;
        if (plain == kBlockUnits) {
            --i;  // the loop's own step
            continue;
        }
        if (i >= n) break;
        char32_t c = string[i];
        if (c < 0x80) {
            if (const char escape = kEscapes[c]) {
                *o++ = '\\';
                *o++ = escape;
            } else {
                *o++ = static_cast<char>(c);
            }
            continue;
        }
        if (c >= 0xD800 && c <= 0xDFFF) {
            if (c > 0xDBFF || i + 1 >= n || string[i + 1] < 0xDC00 || string[i + 1] > 0xDFFF) {
                writer.commit(o);
                return false;
            }
            c = 0x10000 + ((c - 0xD800) << 10) + (string[i + 1] - 0xDC00);
            ++i;
        }
        if (c < 0x800) {
            *o++ = static_cast<char>(0xC0 | (c >> 6));
            *o++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *o++ = static_cast<char>(0xE0 | (c >> 12));
            *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *o++ = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            *o++ = static_cast<char>(0xF0 | (c >> 18));
            *o++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *o++ = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    *o++ = '"';
    writer.commit(o);
    return true;
}

void appendString(std::u16string_view string, Writer& writer) {
    if (!appendEscapedString(string, writer)) cannotSerialize(utf8FromUTF16Lossy(string));
}

void appendNumber(double number, Writer& writer) {
    if (!std::isfinite(number)) {
        // "inf" or "nan" is not JSON and would not read back: refuse rather than write it.
        cannotSerialize(std::isnan(number) ? "nan" : number < 0 ? "-inf" : "inf");
    }
    char* o = writer.reserve(32);
    // Integers, the usual case, without the shortest-digits search.
    if (number == std::trunc(number) && std::fabs(number) < 9007199254740992.0 && !(number == 0 && std::signbit(number))) {
        writer.commit(std::to_chars(o, o + 32, static_cast<long long>(number)).ptr);
        return;
    }
    // The shortest text that reads back as the same double.
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, number);
    // Our reader takes no '+' in an exponent and the form reads better without leading zeros.
    for (const char* p = text; p < result.ptr; ++p) {
        if (*p != 'e') {
            *o++ = *p;
            continue;
        }
        *o++ = 'e';
        ++p;
        if (p < result.ptr && *p == '-') *o++ = *p++;
        else if (p < result.ptr && *p == '+') ++p;
        while (p + 1 < result.ptr && *p == '0') ++p;
        while (p < result.ptr) *o++ = *p++;
        break;
    }
    writer.commit(o);
}

void appendData(std::string_view bytes, Writer& writer) {
    auto string = utf16FromUTF8(bytes);
    // Bytes that are not UTF-8 have no text to write.
    if (!string) cannotSerialize(describeData(bytes));
    appendString(*string, writer);
}

// `value`, when given, is the value that holds the container, for reading its memory ahead.
void appendArray(const JSONArray& array, Writer& writer, const JSONValue* value = nullptr);
void appendDictionary(const JSONDictionary& dictionary, Writer& writer, const JSONValue* value = nullptr);

void appendValue(const JSONValue& value, Writer& writer) {
    switch (value.kind()) {
    case JSONValue::Kind::Null: writer.put("null"); return;
    case JSONValue::Kind::Boolean: writer.put(value.boolean() ? "true" : "false"); return;
    case JSONValue::Kind::Number: appendNumber(value.number(), writer); return;
    case JSONValue::Kind::String: appendString(value.stringView(), writer); return;
    case JSONValue::Kind::Array: appendArray(value.array(), writer, &value); return;
    case JSONValue::Kind::Dictionary: appendDictionary(value.dictionary(), writer, &value); return;
    case JSONValue::Kind::Data: appendData(value.data(), writer); return;
    case JSONValue::Kind::None: break;
    }
    throw JSONSerializerException("Cannot serialize data of type '(null)'");
}

void appendArray(const JSONArray& array, Writer& writer, const JSONValue* value) {
    JSONValue::ContentsPrefetch ahead(value ? *value : JSONValue::noneValue());
    writer.put('[');
    for (std::size_t i = 0; i < array.size(); ++i) {
        ahead.before(i);
        if (i) writer.put(',');
        appendValue(array[i], writer);
    }
    writer.put(']');
}

void appendDictionary(const JSONDictionary& dictionary, Writer& writer, const JSONValue* value) {
    JSONValue::ContentsPrefetch ahead(value ? *value : JSONValue::noneValue());
    const JSONDictionary::Entries& entries = dictionary.entries();
    writer.put('{');
    for (std::size_t i = 0; i < entries.size(); ++i) {
        ahead.before(i);
        if (i) writer.put(',');
        appendString(entries[i].first, writer);
        writer.put(':');
        appendValue(entries[i].second, writer);
    }
    writer.put('}');
}

// Runs one of the writers above and gives its text.
template <typename Write>
std::string written(Write&& write) {
    Writer writer;
    write(writer);
    std::string out;
    writer.appendTo(out);
    return out;
}

} // namespace

std::string JSONSerializer::serializeObject(const JSONValue& value) {
    return written([&](Writer& writer) { appendValue(value, writer); });
}

void JSONSerializer::appendObject(const JSONValue& value, std::string& out) {
    // Nothing of a failed call reaches `out`: the text is added only once it is whole.
    Writer writer;
    appendValue(value, writer);
    writer.appendTo(out);
}

std::string JSONSerializer::serializeNull(const JSONValue&) { return "null"; }

std::string JSONSerializer::serializeNumber(double number) {
    return written([&](Writer& writer) { appendNumber(number, writer); });
}

std::string JSONSerializer::serializeBoolean(bool value) { return value ? "true" : "false"; }

std::string JSONSerializer::serializeString(std::u16string_view string) {
    return written([&](Writer& writer) { appendString(string, writer); });
}

std::string JSONSerializer::serializeArray(const JSONArray& array) {
    return written([&](Writer& writer) { appendArray(array, writer); });
}

std::string JSONSerializer::serializeDictionary(const JSONDictionary& dictionary) {
    return written([&](Writer& writer) { appendDictionary(dictionary, writer); });
}

std::string JSONSerializer::serializeData(std::string_view bytes) {
    return written([&](Writer& writer) { appendData(bytes, writer); });
}

} // namespace json

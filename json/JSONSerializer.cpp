#include "json/JSONSerializer.h"

#include <array>
#include <charconv>
#include <cmath>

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

// False when the string holds a lone surrogate (`out` is then left partly written).
bool appendEscapedString(std::u16string_view string, std::string& out) {
    out.reserve(out.size() + string.size() + 2);
    out.push_back('"');
    const std::size_t n = string.size();
    for (std::size_t i = 0; i < n; ++i) {
        char32_t c = string[i];
        if (c < 0x80) {
            if (const char escape = kEscapes[c]) {
                out.push_back('\\');
                out.push_back(escape);
            } else {
                out.push_back(static_cast<char>(c));
            }
            continue;
        }
        if (c >= 0xD800 && c <= 0xDFFF) {
            if (c > 0xDBFF || i + 1 >= n || string[i + 1] < 0xDC00 || string[i + 1] > 0xDFFF) return false;
            c = 0x10000 + ((c - 0xD800) << 10) + (string[i + 1] - 0xDC00);
            ++i;
        }
        if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    out.push_back('"');
    return true;
}

void appendString(std::u16string_view string, std::string& out) {
    if (!appendEscapedString(string, out)) cannotSerialize(utf8FromUTF16Lossy(string));
}

void appendNumber(double number, std::string& out) {
    if (!std::isfinite(number)) {
        // "inf" or "nan" is not JSON and would not read back: refuse rather than write it.
        cannotSerialize(std::isnan(number) ? "nan" : number < 0 ? "-inf" : "inf");
    }
    // The shortest text that reads back as the same double; integers come out without a
    // fraction ("1", not "1.0").
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, number);
    // Our reader takes no '+' in an exponent and the form reads better without leading zeros.
    for (char* p = text; p < result.ptr; ++p) {
        if (*p != 'e') {
            out.push_back(*p);
            continue;
        }
        out.push_back('e');
        ++p;
        if (p < result.ptr && *p == '-') out.push_back(*p++);
        else if (p < result.ptr && *p == '+') ++p;
        while (p + 1 < result.ptr && *p == '0') ++p;
        out.append(p, result.ptr);
        break;
    }
}

void appendData(std::string_view bytes, std::string& out) {
    auto string = utf16FromUTF8(bytes);
    // Bytes that are not UTF-8 have no text to write.
    if (!string) cannotSerialize(describeData(bytes));
    appendString(*string, out);
}

void appendArray(const JSONArray& array, std::string& out);
void appendDictionary(const JSONDictionary& dictionary, std::string& out);

void appendValue(const JSONValue& value, std::string& out) {
    switch (value.kind()) {
    case JSONValue::Kind::Null: out.append("null"); return;
    case JSONValue::Kind::Boolean: out.append(value.boolean() ? "true" : "false"); return;
    case JSONValue::Kind::Number: appendNumber(value.number(), out); return;
    case JSONValue::Kind::String: appendString(value.string(), out); return;
    case JSONValue::Kind::Array: appendArray(value.array(), out); return;
    case JSONValue::Kind::Dictionary: appendDictionary(value.dictionary(), out); return;
    case JSONValue::Kind::Data: appendData(value.data(), out); return;
    case JSONValue::Kind::None: break;
    }
    throw JSONSerializerException("Cannot serialize data of type '(null)'");
}

void appendArray(const JSONArray& array, std::string& out) {
    out.push_back('[');
    bool first = true;
    for (const JSONValue& element : array) {
        if (!first) out.push_back(',');
        first = false;
        appendValue(element, out);
    }
    out.push_back(']');
}

void appendDictionary(const JSONDictionary& dictionary, std::string& out) {
    out.push_back('{');
    bool first = true;
    for (const auto& [key, value] : dictionary) {
        if (!first) out.push_back(',');
        first = false;
        appendString(key, out);
        out.push_back(':');
        appendValue(value, out);
    }
    out.push_back('}');
}

} // namespace

std::string JSONSerializer::serializeObject(const JSONValue& value) {
    std::string out;
    appendValue(value, out);
    return out;
}

void JSONSerializer::appendObject(const JSONValue& value, std::string& out) {
    // Nothing of a failed call is left behind in `out`.
    const std::size_t size = out.size();
    try {
        appendValue(value, out);
    } catch (...) {
        out.resize(size);
        throw;
    }
}

std::string JSONSerializer::serializeNull(const JSONValue&) { return "null"; }

std::string JSONSerializer::serializeNumber(double number) {
    std::string out;
    appendNumber(number, out);
    return out;
}

std::string JSONSerializer::serializeBoolean(bool value) { return value ? "true" : "false"; }

std::string JSONSerializer::serializeString(std::u16string_view string) {
    std::string out;
    appendString(string, out);
    return out;
}

std::string JSONSerializer::serializeArray(const JSONArray& array) {
    std::string out;
    appendArray(array, out);
    return out;
}

std::string JSONSerializer::serializeDictionary(const JSONDictionary& dictionary) {
    std::string out;
    appendDictionary(dictionary, out);
    return out;
}

std::string JSONSerializer::serializeData(std::string_view bytes) {
    std::string out;
    appendData(bytes, out);
    return out;
}

} // namespace json

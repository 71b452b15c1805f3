/*
 * Writes a JSON value as its one-line canonical text. append() recurses through arrays and
 * dictionaries, handles each Kind in turn, and calls appendString() for both strings and
 * dictionary keys.
 */
#include "CanonicalForm.h"

#include <cstdio>

namespace {

void appendString(const std::u16string& string, std::string& out) {
    out.push_back('"');
    for (char16_t unit : string) {
        if (unit == u'"' || unit == u'\\') {
            out.push_back('\\');
            out.push_back(static_cast<char>(unit));
        } else if (unit >= 0x20 && unit <= 0x7E) {
            out.push_back(static_cast<char>(unit));
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(unit));
            out.append(escape);
        }
    }
    out.push_back('"');
}

void append(const json::JSONValue& value, std::string& out) {
    using Kind = json::JSONValue::Kind;
    switch (value.kind()) {
    case Kind::None: out.append("(none)"); return;
    case Kind::Null: out.append("null"); return;
    case Kind::Boolean: out.append(value.boolean() ? "true" : "false"); return;
    case Kind::Number: {
        char text[40];
        // %.17g gives enough significant digits for any double to read back as the same value, so
        // 0.1 prints as 0.10000000000000001.
        std::snprintf(text, sizeof text, "%.17g", value.number());
        out.append(text);
        return;
    }
    case Kind::String: appendString(value.string(), out); return;
    case Kind::Data: out.append("(data)"); return;  // the reader never makes one
    // No spaces between elements, so equal arrays always give identical text.
    case Kind::Array: {
        out.push_back('[');
        bool first = true;
        for (const auto& element : value.array()) {
            if (!first) out.push_back(',');
            first = false;
            append(element, out);
        }
        out.push_back(']');
        return;
    }
    case Kind::Dictionary: {
        // The dictionary already keeps its keys in ascending code-unit order.
        out.push_back('{');
        bool first = true;
        for (const auto& [key, element] : value.dictionary()) {
            if (!first) out.push_back(',');
            first = false;
            appendString(key, out);
            out.push_back(':');
            append(element, out);
        }
        out.push_back('}');
        return;
    }
    }
}

} // namespace

std::string canonicalForm(const json::JSONValue& value) {
    std::string out;
    append(value, out);
    return out;
}

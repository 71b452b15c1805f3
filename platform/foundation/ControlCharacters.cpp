/*
 * Walks text byte by byte, copying printable ASCII and well-formed UTF-8 and escaping everything
 * else. utf8SequenceLength validates a multi-byte sequence, decode turns it into a code point, and
 * isControlOrInvisible decides whether it must still be escaped. An invalid byte is escaped alone,
 * so scanning resumes at the next byte.
 */
#include "platform/foundation/ControlCharacters.h"

#include <cstdio>

namespace platform {

namespace {

// Length of the well-formed UTF-8 sequence at `i` (1 to 4), or 0 when there is none.
size_t utf8SequenceLength(std::string_view text, size_t i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    size_t length;
    unsigned char low = 0x80, high = 0xBF; // range of the second byte
    // Leads C0, C1 and F5 to FF reach the final return 0, as do lone continuation bytes; E0 needs
    // a second byte from A0 and F0 from 90 to reject overlong forms, and F4 stops at 8F to stay
    // within U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead == 0xE0) length = 3, low = 0xA0;
    else if (lead >= 0xE1 && lead <= 0xEC) length = 3;
    else if (lead == 0xED) length = 3, high = 0x9F; // no surrogates
    else if (lead >= 0xEE && lead <= 0xEF) length = 3;
    else if (lead == 0xF0) length = 4, low = 0x90;
    else if (lead >= 0xF1 && lead <= 0xF3) length = 4;
    else if (lead == 0xF4) length = 4, high = 0x8F;
    else return 0;
    // A sequence cut short by the end of the text is invalid, so its lead byte is escaped alone.
    if (i + length > text.size()) return 0;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (size_t k = 2; k < length; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    return length;
}

unsigned decode(std::string_view sequence) {
    auto byte = [&](size_t k) { return static_cast<unsigned>(static_cast<unsigned char>(sequence[k])); };
    switch (sequence.size()) {
    case 2: return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
    case 3: return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
    // Only lengths 2 to 4 arrive here, so the default is the four-byte case.
    default: return (byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F);
    }
}

// The C1 controls, and the invisible marks that hide or reorder what a line shows: zero-width
// characters, line and paragraph separators, the direction overrides and isolates, the
// byte-order mark.
bool isControlOrInvisible(unsigned c) {
    return (c >= 0x80 && c <= 0x9F) || (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x2069) || c == 0xFEFF;
}

void appendEscape(std::string& out, const char* format, unsigned value) {
    char buffer[12];
    std::snprintf(buffer, sizeof buffer, format, value);
    out += buffer;
}

} // namespace

std::string escapeControlCharacters(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // Bytes 0x20 to 0x7E pass through; DEL (0x7F) falls to the \xNN branch.
        if (c >= 0x20 && c < 0x7F) {
            out.push_back(static_cast<char>(c));
            ++i;
        } else if (c == '\n') {
            out += "\\n", ++i;
        } else if (c == '\r') {
            out += "\\r", ++i;
        } else if (c == '\t') {
            out += "\\t", ++i;
        } else if (c < 0x80) {
            appendEscape(out, "\\x%02X", c);
            ++i;
        } else if (size_t length = utf8SequenceLength(text, i)) {
            unsigned codePoint = decode(text.substr(i, length));
            if (isControlOrInvisible(codePoint))
                appendEscape(out, "\\u%04X", codePoint);
            else
                out.append(text.substr(i, length));
            i += length;
        } else {
            appendEscape(out, "\\x%02X", c);
            ++i;
        }
    }
    return out;
}

} // namespace platform

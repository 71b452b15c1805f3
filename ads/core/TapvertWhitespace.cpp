#include "ads/core/TapvertWhitespace.h"

#include <glib.h>

namespace tapvert {

namespace {

bool isWhitespaceOrNewline(gunichar c) {
    return c == 0x0B || c == 0x85 || g_unichar_isspace(c);
}

// The length of the UTF-8 character at `position` when it is white space, else 0.
size_t whitespaceLengthAt(std::string_view text, size_t position) {
    const char* start = text.data() + position;
    gunichar c = g_utf8_get_char_validated(start, static_cast<gssize>(text.size() - position));
    if (c == gunichar(-1) || c == gunichar(-2) || !isWhitespaceOrNewline(c)) return 0;
    return static_cast<size_t>(g_utf8_next_char(start) - start);
}

} // namespace

std::string trimmingWhitespaceAndNewlines(std::string_view text) {
    size_t begin = 0;
    while (begin < text.size()) {
        size_t length = whitespaceLengthAt(text, begin);
        if (length == 0) break;
        begin += length;
    }
    size_t end = text.size();
    while (end > begin) {
        // Step back to the first byte of the last character.
        size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        size_t length = whitespaceLengthAt(text.substr(0, end), start);
        if (length == 0 || start + length != end) break;
        end = start;
    }
    return std::string(text.substr(begin, end - begin));
}

} // namespace tapvert

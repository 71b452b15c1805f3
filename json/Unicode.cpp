/*
 * Converts text between UTF-8 and UTF-16. decodeUTF8Sequence checks and decodes one multi-byte
 * sequence. appendUTF8AsUTF16 copies ASCII bytes straight across, sends every other byte through
 * decodeUTF8Sequence, and splits code points above U+FFFF into surrogate pairs. The reverse
 * direction joins surrogate pairs and writes each code point with appendCodePointAsUTF8, and the
 * Lossy flag decides whether a lone surrogate makes the call fail or becomes U+FFFD.
 */
#include "json/Unicode.h"

#include <cstdint>

namespace json {

std::size_t decodeUTF8Sequence(const unsigned char* p, const unsigned char* end, char32_t& codePoint) {
    const unsigned char lead = *p;
    std::size_t length;
    char32_t value;
    // Overlong forms, encoded surrogates and values past U+10FFFF are rejected by narrowing the
    // second byte's range for the lead bytes that can start them, not by testing the decoded
    // value. For example, E0 80 80 fails because 0x80 is below 0xA0.
    unsigned char low = 0x80, high = 0xBF;  // range of the second byte
    // C0 and C1 are excluded because they could only start overlong two-byte forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;   // overlong
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        if (lead == 0xF0) low = 0x90;   // overlong
        if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
    } else {
        return 0;
    }
    // The length check comes before any continuation byte is read, so a sequence cut off by `end`
    // is never read past.
    if (static_cast<std::size_t>(end - p) < length) return 0;
    if (p[1] < low || p[1] > high) return 0;
    // For the bytes E2 82 AC, value starts at 0x2, becomes 0x82, then (0x82 << 6) | 0x2C = 0x20AC.
    value = (value << 6) | (p[1] & 0x3F);
    for (std::size_t i = 2; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        value = (value << 6) | (p[i] & 0x3F);
    }
    codePoint = value;
    return length;
}

namespace {

void appendCodePointAsUTF8(char32_t c, std::string& out) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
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

// Shared by the strict and the lossy conversion.
template <bool Lossy>
bool convertUTF16(std::u16string_view utf16, std::string& out) {
    // This reserves one byte per code unit, which is exact for ASCII text; non-ASCII text grows
    // the string further.
    out.reserve(out.size() + utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t c = utf16[i];
        if (c >= 0xD800 && c <= 0xDFFF) {
            // Only a high surrogate followed by a low one is a pair. A low surrogate met first, or
            // a high surrogate at the end of the text, is lone.
            if (c <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
                // For D83D DE00 this gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
                ++i;
            } else if (Lossy) {
                c = 0xFFFD;
            } else {
                return false;
            }
        }
        appendCodePointAsUTF8(c, out);
    }
    return true;
}

} // namespace

bool appendUTF8AsUTF16(std::string_view utf8, std::u16string& out) {
    const std::size_t originalSize = out.size();
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* end = p + utf8.size();
    // Most text the codec sees is ASCII: widen it without a branch per byte class.
    out.resize(originalSize + utf8.size());
    char16_t* o = out.data() + originalSize;
    while (p < end) {
        if (*p < 0x80) {
            *o++ = *p++;
            continue;
        }
        char32_t c;
        const std::size_t length = decodeUTF8Sequence(p, end, c);
        if (length == 0) {
            // Shrinking back to the original size undoes the earlier widening, so on failure `out`
            // holds only what it held before the call.
            out.resize(originalSize);
            return false;
        }
        p += length;
        if (c >= 0x10000) {
            // For U+1F600, 0xF600 splits into 0xD800 + 0x3D = D83D and 0xDC00 + 0x200 = DE00.
            c -= 0x10000;
            *o++ = static_cast<char16_t>(0xD800 + (c >> 10));
            *o++ = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            *o++ = static_cast<char16_t>(c);
        }
    }
    // Never more code units than bytes, so the first resize was enough.
    out.resize(static_cast<std::size_t>(o - out.data()));
    return true;
}

std::optional<std::u16string> utf16FromUTF8(std::string_view utf8) {
    std::u16string out;
    if (!appendUTF8AsUTF16(utf8, out)) return std::nullopt;
    return out;
}

std::optional<std::string> utf8FromUTF16(std::u16string_view utf16) {
    std::string out;
    if (!convertUTF16<false>(utf16, out)) return std::nullopt;
    return out;
}

std::string utf8FromUTF16Lossy(std::u16string_view utf16) {
    std::string out;
    // With Lossy set, convertUTF16 never returns false, so its result is not needed here.
    convertUTF16<true>(utf16, out);
    return out;
}

} // namespace json

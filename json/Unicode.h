#pragma once
// Conversions between UTF-8 bytes and UTF-16 code units, as the codec needs them. Strict: an
// overlong form, an encoded surrogate, a code point past U+10FFFF or a cut-off sequence makes
// the decoding fail. Pure functions, any thread.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace json {

// Decodes the one sequence at `p`, whose first byte is 0x80 or above, into `codePoint`. Gives
// the number of bytes it takes, or 0 when it is not valid UTF-8 (or is cut off by `end`).
std::size_t decodeUTF8Sequence(const unsigned char* p, const unsigned char* end, char32_t& codePoint);

// UTF-8 -> UTF-16; none when the bytes are not valid UTF-8.
std::optional<std::u16string> utf16FromUTF8(std::string_view utf8);
// Appends the decoded bytes to `out`; false (with `out` restored) when they are not valid UTF-8.
bool appendUTF8AsUTF16(std::string_view utf8, std::u16string& out);

// UTF-16 -> UTF-8; none when the text holds a lone surrogate, which UTF-8 cannot carry.
std::optional<std::string> utf8FromUTF16(std::u16string_view utf16);
// Never fails: a lone surrogate becomes U+FFFD. For log lines and messages, not for data.
std::string utf8FromUTF16Lossy(std::u16string_view utf16);

} // namespace json

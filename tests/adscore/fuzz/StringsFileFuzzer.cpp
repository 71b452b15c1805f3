// Feeds arbitrary bytes to the strings-file reader. Besides the sanitizers' checks it holds the
// reader to its promises: every key and translation it answers is UTF-8, and what it answers
// written back as a strings file, in UTF-8 and in UTF-16 with a byte order mark, reads back
// as the same entries.

#include "ads/core/TapvertStringsFile.h"

#include <glib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

using Entries = tapvert::TapvertStringsFile::Entries;

// NUL included (an escape may stand for it), which GLib's check refuses.
bool isUTF8(std::string text) {
    std::replace(text.begin(), text.end(), '\0', ' ');
    return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr);
}

// A quoted string: quotes and backslashes escaped, NUL as an octal escape (a raw NUL is not
// text), everything else as it is.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\0') {
            out += "\\000";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

std::string written(const Entries& entries) {
    std::string text = "/* written back */\n{\n";
    for (const auto& [key, value] : entries) text += quoted(key) + " = " + quoted(value) + ";\n";
    return text + "}\n";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto entries = tapvert::TapvertStringsFile::parse(bytes);
    if (!entries) return 0;
    for (const auto& [key, value] : *entries)
        if (!isUTF8(key) || !isUTF8(value)) __builtin_trap();

    const std::string text = written(*entries);
    const auto again = tapvert::TapvertStringsFile::parse(text);
    if (!again || *again != *entries) __builtin_trap();

    gsize length = 0;
    gchar* utf16 = g_convert(text.data(), static_cast<gssize>(text.size()), "UTF-16LE", "UTF-8", nullptr, &length, nullptr);
    if (!utf16) __builtin_trap();
    const std::string withMark = "\xFF\xFE" + std::string(utf16, length);
    g_free(utf16);
    const auto fromUTF16 = tapvert::TapvertStringsFile::parse(withMark);
    if (!fromUTF16 || *fromUTF16 != *entries) __builtin_trap();
    return 0;
}

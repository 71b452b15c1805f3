// Feeds arbitrary bytes to URL parsing and the percent-escape rules. The input is a URL, or
// with a line break a base URL and a reference resolved against it. Besides the sanitizers'
// checks it holds the code to its promises: a parsed URL holds only characters a URL may
// hold, its scheme is lower case and its text parses again to the same parts; escaping keeps
// only the kept characters and unescaping it gives the text back; unescaping answers UTF-8
// or nothing.

#include "platform/foundation/URL.h"

#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// UTF-8 as the unescaping takes it: without NUL, which would end the text early downstream.
bool isUTF8(std::string_view text) { return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr); }

bool keptByEscaping(unsigned char c) {
    return g_ascii_isalnum(c) || std::string_view("-_.!~*'();/?:@&=+$,#").find(static_cast<char>(c)) != std::string_view::npos;
}

void checkParsed(const std::optional<platform::URL>& url) {
    if (!url) return;
    const std::string& text = url->absoluteString();
    for (unsigned char c : text)
        if (c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '\\') __builtin_trap();
    for (unsigned char c : url->scheme())
        if (g_ascii_isupper(c)) __builtin_trap();
    if (url->scheme().empty()) __builtin_trap();
    auto again = platform::URL::parse(text);
    if (!again || again->scheme() != url->scheme() || again->host() != url->host() || again->port() != url->port() ||
        again->path() != url->path() || again->query() != url->query() || again->fragment() != url->fragment())
        __builtin_trap();
    if (auto path = url->filePath(); path && path->find('\0') != std::string::npos) __builtin_trap();
}

void checkEscapes(std::string_view text) {
    const std::string escaped = platform::addPercentEscapesUTF8(text);
    for (unsigned char c : escaped)
        if (c != '%' && !keptByEscaping(c)) __builtin_trap();
    if (platform::addPercentEscapesASCII(text) != escaped) __builtin_trap();
    auto back = platform::replacePercentEscapes(escaped);
    if (isUTF8(text) ? (!back || *back != text) : back.has_value()) __builtin_trap();
    if (auto unescaped = platform::replacePercentEscapes(text); unescaped && !isUTF8(*unescaped)) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    checkEscapes(text);
    const auto url = platform::URL::parse(text);
    checkParsed(url);

    if (const size_t newline = text.find('\n'); newline != std::string_view::npos) {
        if (auto base = platform::URL::parse(text.substr(0, newline))) {
            checkParsed(base);
            auto resolved = platform::URL::parse(text.substr(newline + 1), *base);
            checkParsed(resolved);
            // An absolute reference resolves to itself.
            if (auto absolute = platform::URL::parse(text.substr(newline + 1)); absolute && resolved &&
                absolute->scheme() != resolved->scheme())
                __builtin_trap();
        }
    }
    // Any local path makes a file URL that reads back as an absolute path.
    if (!text.empty() && text.find('\0') == std::string_view::npos && size < 4096) {
        const platform::URL file = platform::URL::fileURL(std::string(text));
        checkParsed(file);
        auto path = file.filePath();
        if (!file.isFileURL() || !path || path->empty() || (*path)[0] != '/') __builtin_trap();
    }
    return 0;
}

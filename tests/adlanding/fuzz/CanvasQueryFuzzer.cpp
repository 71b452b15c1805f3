// Feeds arbitrary bytes to the canvas bridge's query parsing, both as a whole "tapvert:" URL
// the page navigates to and as a bare query, and hands every value to the JavaScript string
// literal the canvas writes into its script. Besides the sanitizers' checks it holds the code
// to its promises: keys are never empty, keys and values are UTF-8, and a literal is plain
// printable ASCII in single quotes that no text can end early, with no "<" or ">".

#include "ads/core/TapvertSystemURLPolicy.h"
#include "ads/landing/TapvertCanvasWebView.h"

#include <glib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

using tapvert::TapvertCanvasWebView;

// NUL included (an escape may stand for it), which GLib's check refuses.
bool isUTF8(std::string text) {
    std::replace(text.begin(), text.end(), '\0', ' ');
    return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr);
}

void checkLiteral(const std::string& literal) {
    if (literal.size() < 2 || literal.front() != '\'' || literal.back() != '\'') __builtin_trap();
    // Between the quotes, a backslash takes the next character with it; a bare quote would end
    // the literal early.
    for (size_t i = 1; i + 1 < literal.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(literal[i]);
        if (c < 0x20 || c >= 0x7F || c == '<' || c == '>' || c == '\'' || c == '"') __builtin_trap();
        if (c == '\\') {
            if (++i + 1 >= literal.size()) __builtin_trap(); // escapes the closing quote
            const char escaped = literal[i];
            if (std::string_view("\\'\"nru").find(escaped) == std::string_view::npos) __builtin_trap();
        }
    }
}

void checkArguments(const std::map<std::string, std::string>& arguments) {
    for (const auto& [key, value] : arguments) {
        if (key.empty() || !isUTF8(key) || !isUTF8(value)) __builtin_trap();
        checkLiteral(TapvertCanvasWebView::javaScriptStringLiteral(value));
    }
    // What "launch" does with its url, short of handing it to the system.
    if (auto found = arguments.find("url"); found != arguments.end()) {
        if (auto target = platform::URL::parse(found->second)) (void)tapvert::TapvertSystemURLPolicy::allows(*target);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    checkArguments(TapvertCanvasWebView::dictionaryWithQueryString(text));
    if (auto url = platform::URL::parse(text); url && url->scheme() == TapvertCanvasWebView::kBridgeScheme)
        checkArguments(TapvertCanvasWebView::dictionaryWithQueryString(url->query()));
    // Any text, valid UTF-8 or not, makes a literal; so does the hand-over call of two of them.
    checkLiteral(TapvertCanvasWebView::javaScriptStringLiteral(text));
    const std::string call = TapvertCanvasWebView::contentHandOverScript(text, text);
    if (call.rfind("cb('", 0) != 0 || call.back() != ')') __builtin_trap();
    return 0;
}

/*
 * Runs a canvas ad in a web view that is its own delegate. startLoadingCanvas fetches the canvas
 * page with a centred spinner. The first finished load either finds the page's `tapvert` global
 * and calls cb with the content URL and title as escaped literals, or dismisses through the
 * controller's member pointer. Navigations on the bridge scheme are split into a command (the
 * host) and query arguments and are never loaded. The UTF-8 decoder feeds the escaper, which turns
 * any bytes into an ASCII literal.
 */
#include "ads/landing/TapvertCanvasWebView.h"

#include "ads/core/TapvertAdServers.h"
#include "ads/core/TapvertSystemURLPolicy.h"
#include "platform/foundation/Log.h"
#include "platform/ui/controls/ActivityIndicatorView.h"

#include <cstdio>

namespace tapvert {

namespace {

constexpr const char* kLaunchSource = "the canvas page";

// The address without its fragment.
std::string withoutFragment(const platform::URL& url) {
    const std::string& text = url.absoluteString();
    // With no '#', find answers npos and substr keeps the whole text.
    return text.substr(0, text.find('#'));
}

// Decodes one UTF-8 sequence at `i`; answers U+FFFD for a malformed one and moves past it.
char32_t nextCodePoint(const std::string& text, size_t& i) {
    const auto byte = [&](size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(i);
    // The lead byte gives the length: 0xxxxxxx 1, 110xxxxx 2, 1110xxxx 3, 11110xxx 4. A stray
    // continuation byte or an F8+ lead gives 0.
    int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    // A sequence cut short by the end of the text consumes only its lead byte.
    if (length == 0 || i + length > text.size()) {
        ++i;
        return 0xFFFD;
    }
    // 0x7F >> length keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four.
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            // Only the lead is consumed, so the offending byte is read again as the next lead.
            ++i;
            return 0xFFFD;
        }
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    i += length;
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // Overlong forms, values past U+10FFFF and surrogates become U+FFFD after the whole sequence
    // is consumed. Example: C0 80 decodes to 0, below 0x80, so it becomes U+FFFD.
    if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0xFFFD;
    return code;
}

// `unit` is one UTF-16 code unit.
void appendUnicodeEscape(std::string& out, unsigned unit) {
    char buffer[8];
    // Masking to 16 bits keeps exactly four hex digits.
    std::snprintf(buffer, sizeof buffer, "\\u%04X", unit & 0xFFFFu);
    out += buffer;
}

} // namespace

std::shared_ptr<TapvertCanvasWebView> TapvertCanvasWebView::create(const platform::Rect& frame) {
    auto canvas = std::make_shared<TapvertCanvasWebView>(frame);
    canvas->setDelegate(std::static_pointer_cast<platform::WebViewDelegate>(canvas));
    return canvas;
}

TapvertCanvasWebView::TapvertCanvasWebView(const platform::Rect& frame) : platform::WebView(frame) {}

// ---------------------------------------------------------------- text

std::map<std::string, std::string> TapvertCanvasWebView::dictionaryWithQueryString(
    const std::optional<std::string>& query) {
    std::map<std::string, std::string> arguments;
    if (!query) return arguments;
    std::string_view rest = *query;
    while (true) {
        const size_t end = rest.find('&');
        const std::string_view piece = rest.substr(0, end);
        const size_t equals = piece.find('=');
        // A piece needs a non-empty key, but its value may be empty. Example: "a=1&=2&b" yields
        // only a -> "1".
        if (equals != std::string_view::npos && equals > 0) {
            auto key = platform::replacePercentEscapes(piece.substr(0, equals));
            auto value = platform::replacePercentEscapes(piece.substr(equals + 1));
            if (key && value) arguments[*key] = *value;
        }
        if (end == std::string_view::npos) break;
        // A trailing '&' leaves one empty piece, which has no '=' and is skipped.
        rest.remove_prefix(end + 1);
    }
    return arguments;
}

std::string TapvertCanvasWebView::javaScriptStringLiteral(const std::string& text) {
    std::string out = "'";
    for (size_t i = 0; i < text.size();) {
        // nextCodePoint advances i past the bytes it read, so the loop needs no increment.
        const char32_t code = nextCodePoint(text, i);
        switch (code) {
        // Inside the switch, continue moves on to the next character and skips the general
        // escaping below.
        case '\\': out += "\\\\"; continue;
        case '\'': out += "\\'"; continue;
        case '"': out += "\\\""; continue;
        case '\n': out += "\\n"; continue;
        case '\r': out += "\\r"; continue;
        default: break;
        }
        // "<" and ">" escaped keep "</script>" and "<!--" from ever appearing in the script.
        if (code < 0x20 || code == 0x7F || code == '<' || code == '>') {
            appendUnicodeEscape(out, unsigned(code));
        } else if (code < 0x80) {
            out += char(code);
        } else if (code < 0x10000) {
            appendUnicodeEscape(out, unsigned(code));
        } else {
            // Characters above the BMP become a surrogate pair. Example: U+1F600 gives offset
            // 0xF600, high unit 0xD800 + 0x3D = D83D and low unit 0xDC00 + 0x200 = DE00.
            const char32_t offset = code - 0x10000;
            appendUnicodeEscape(out, unsigned(0xD800 + (offset >> 10)));
            appendUnicodeEscape(out, unsigned(0xDC00 + (offset & 0x3FF)));
        }
    }
    out += "'";
    return out;
}

std::string TapvertCanvasWebView::contentHandOverScript(const std::string& url, const std::string& title) {
    return "cb(" + javaScriptStringLiteral(url) + ", " + javaScriptStringLiteral(title) + ")";
}

// ---------------------------------------------------------------- loading

void TapvertCanvasWebView::setCanvasUrl(const platform::URL& url) {
    // The content page may strip "#sdk" off the end to get its address back, fragment and all.
    canvasUrl_ = platform::URL::parse(url.absoluteString() + "#sdk");
    // When "#sdk" after an existing fragment does not parse, the fragment is dropped and "#sdk" is
    // appended to what remains.
    if (!canvasUrl_) canvasUrl_ = platform::URL::parse(withoutFragment(url) + "#sdk");
}

void TapvertCanvasWebView::startLoadingCanvas() {
    const auto canvasPage = platform::URL::parse(TapvertAdServers::staticContentURL(TapvertAdServers::kCanvasPagePath));
    if (canvasPage) {
        // The request ignores local and remote caches and allows 600 seconds.
        loadRequest(platform::WebRequest{*canvasPage, platform::WebCachePolicy::ReloadIgnoringLocalAndRemoteCacheData,
                                         kCanvasPageTimeout});
    }
    auto spinner = std::make_shared<platform::ActivityIndicatorView>(platform::ActivityIndicatorViewStyle::Gray);
    const platform::Size size = frame().size;
    spinner->setFrame({(size.width - kSpinnerSize) * 0.5, (size.height - kSpinnerSize) * 0.5, kSpinnerSize, kSpinnerSize});
    // The tag is how didFinishLoad finds the spinner again to remove it.
    spinner->setTag(kSpinnerTag);
    spinner->startAnimating();
    addSubview(spinner);
}

bool TapvertCanvasWebView::webviewIsFromTapvert() {
    // Any page that lacks a global `tapvert` answers "undefined".
    return stringByEvaluatingJavaScript(kProbeScript) != "undefined";
}

void TapvertCanvasWebView::dismiss() {
    auto self = sharedAs<TapvertCanvasWebView>();
    // Nothing happens when the controller is gone or no selector is set.
    if (auto target = controller(); target && dismissSelector_) ((*target).*dismissSelector_)();
}

void TapvertCanvasWebView::didFinishLoad(platform::WebView&) {
    // initialLoad_ is cleared only after the probe passes, so later loads return here.
    if (!initialLoad_) return; // the page's own later loads change nothing
    auto self = sharedAs<TapvertCanvasWebView>();
    // The identity check keeps the lookup from removing this view itself should it answer with its
    // own tag.
    if (auto spinner = viewWithTag(kSpinnerTag); spinner && spinner.get() != this) spinner->removeFromSuperview();
    if (webviewIsFromTapvert()) {
        // The flag is cleared before cb runs, so loads cb starts can't repeat the hand-over.
        initialLoad_ = false;
        stringByEvaluatingJavaScript(
            contentHandOverScript(canvasUrl_ ? canvasUrl_->absoluteString() : std::string(), canvasTitle_));
    } else {
        dismiss(); // not our page: it is never shown for long
    }
}

void TapvertCanvasWebView::didFailLoad(platform::WebView&, const platform::Error&) {
    // Only a failure of the first load closes the canvas; later failures of the content leave it
    // open.
    if (initialLoad_) dismiss();
}

// ---------------------------------------------------------------- the bridge

bool TapvertCanvasWebView::shouldStartLoad(platform::WebView&, const platform::WebNavigation& navigation) {
    if (navigation.url.scheme() != kBridgeScheme) return true;
    auto self = sharedAs<TapvertCanvasWebView>();
    // Whichever page the canvas shows now (its own, or the ad's content it went on to, in a
    // frame or in place of it) may speak: the content is what closes the canvas.
    const std::string& command = navigation.url.host();
    const auto arguments = dictionaryWithQueryString(navigation.url.query());
    if (command == "launch") {
        launch(arguments, navigation.userInitiated);
    } else if (command == "closecanvas") {
        dismiss();
    }
    // Returning false keeps every bridge URL from loading, unknown commands included.
    return false;
}

void TapvertCanvasWebView::launch(const std::map<std::string, std::string>& arguments, bool userInitiated) {
    if (!userInitiated) {
        platform::log("Tapvert: canvas launch refused: not started by a tap");
        return;
    }
    auto found = arguments.find("url");
    // A missing "url" argument or one that does not parse leaves no target.
    std::optional<platform::URL> target = found != arguments.end() ? platform::URL::parse(found->second) : std::nullopt;
    if (!target) {
        platform::log("Tapvert: canvas launch without a usable url; nothing to open");
        return;
    }
    TapvertSystemURLPolicy::openURL(*target, kLaunchSource);
}

} // namespace tapvert

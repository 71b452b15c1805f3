/*
 * Parses and escapes URL text. A byte-level check first rejects characters outside the RFC 2396
 * kept set plus '%', '[' and ']', as well as any malformed escape. GLib's GUri parser then splits
 * the text, and URL copies out the parts together with the original text. Relative text is
 * resolved by GLib against the base's absolute string and parsed again. Escaping works byte by
 * byte over the kept set, and unescaping decodes %XX and requires the result to be valid UTF-8.
 */
#include "platform/foundation/URL.h"

#include "platform/foundation/GLibPtr.h"

#include <glib.h>

#include <cctype>

namespace platform {
namespace {

// Explicit ranges make the test independent of the C locale, unlike isalnum.
bool isAlphaNumeric(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool keptByRFC2396(unsigned char c) {
    if (isAlphaNumeric(c)) return true;
    switch (c) {
    case '-': case '_': case '.': case '!': case '~': case '*': case '\'': case '(': case ')':
    case ';': case '/': case '?': case ':': case '@': case '&': case '=': case '+': case '$': case ',': case '#':
        return true;
    default:
        return false;
    }
}

int hexValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Each byte that is not kept, or that is listed in alsoEscaped, becomes '%' followed by its high
// and low nibble in upper-case hex. A space (0x20) becomes "%20", and the UTF-8 bytes C3 A9 become
// "%C3%A9".
std::string escape(std::string_view text, std::string_view alsoEscaped = {}) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (keptByRFC2396(c) && alsoEscaped.find(static_cast<char>(c)) == std::string_view::npos) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 15]);
        }
    }
    return out;
}

// What may stand in a URL's text: the kept characters, '%' (checked separately) and the
// few that URLs carry in practice ('[' ']' for IPv6 hosts).
bool allowedInURLText(unsigned char c) { return keptByRFC2396(c) || c == '%' || c == '[' || c == ']'; }

bool wellFormedURLText(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (!allowedInURLText(c)) return false;
        // Two characters must follow the '%': "a%41" passes, while "a%4" and "a%" fail.
        if (c == '%' && (i + 2 >= text.size() ||
                         hexValue(static_cast<unsigned char>(text[i + 1])) < 0 ||
                         hexValue(static_cast<unsigned char>(text[i + 2])) < 0))
            return false;
    }
    return true;
}

std::string orEmpty(const char* s) { return s ? s : ""; }

} // namespace

std::string addPercentEscapesASCII(std::string_view text) { return escape(text); }
std::string addPercentEscapesUTF8(std::string_view text) { return escape(text); }

std::string addPercentEscapesUTF8(std::string_view text, std::string_view alsoEscaped) {
    return escape(text, alsoEscaped);
}

// "a&b=c" becomes "a%26b=c": '=' stays, since it is in the kept set.
std::string addPercentEscapesForQueryComponent(std::string_view text) { return escape(text, "&+#"); }

std::optional<std::string> replacePercentEscapes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        if (i + 2 >= text.size()) return std::nullopt;
        int high = hexValue(static_cast<unsigned char>(text[i + 1]));
        int low = hexValue(static_cast<unsigned char>(text[i + 2]));
        if (high < 0 || low < 0) return std::nullopt;
        // The byte value is high * 16 + low, so "%2F" gives 2 * 16 + 15 = 47, which is '/'.
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    // The check runs on the whole output, so raw non-ASCII bytes in the input are checked here
    // too.
    if (!g_utf8_validate(out.data(), static_cast<gssize>(out.size()), nullptr)) return std::nullopt;
    return out;
}

std::optional<URL> URL::parse(std::string_view text) {
    std::string owned(text);
    // Empty text is rejected before GLib sees it.
    if (owned.empty() || !wellFormedURLText(owned)) return std::nullopt;
    GErrorPtr error;
    // G_URI_FLAGS_ENCODED leaves escapes in the parts as written, which is why path_ stays
    // escaped.
    GUri* uri = g_uri_parse(owned.c_str(), G_URI_FLAGS_ENCODED, error.out());
    if (!uri) return std::nullopt;
    URL url;
    // The text is kept exactly as given, so equality compares the input text while scheme_ holds
    // GLib's lower-cased form.
    url.absolute_ = owned;
    url.scheme_ = orEmpty(g_uri_get_scheme(uri)); // GLib lower-cases the scheme
    url.host_ = orEmpty(g_uri_get_host(uri));
    int port = g_uri_get_port(uri);
    // GLib reports a missing port as -1, which leaves port_ empty.
    if (port > 0) url.port_ = port;
    url.path_ = orEmpty(g_uri_get_path(uri));
    if (const char* query = g_uri_get_query(uri)) url.query_ = query;
    if (const char* fragment = g_uri_get_fragment(uri)) url.fragment_ = fragment;
    // The getters return strings owned by the GUri, so every part is copied before the unref.
    g_uri_unref(uri);
    return url;
}

std::optional<URL> URL::parse(std::string_view text, const URL& base) {
    std::string owned(text);
    // Empty text is allowed here and resolves to the base itself.
    if (!wellFormedURLText(owned)) return std::nullopt;
    GErrorPtr error;
    GCharPtr resolved(g_uri_resolve_relative(base.absolute_.c_str(), owned.c_str(), G_URI_FLAGS_ENCODED, error.out()));
    if (!resolved) return std::nullopt;
    // The resolved text goes through the full check of the one-argument parse.
    return parse(resolved.get());
}

URL URL::fileURL(const std::string& path) {
    // A relative path is made absolute against the working directory, since no base is passed.
    GCharPtr absolute(g_canonicalize_filename(path.c_str(), nullptr));
    GCharPtr uri(g_filename_to_uri(absolute.get(), nullptr, nullptr));
    return *parse(uri ? uri.get() : "file:///");
}

std::optional<std::string> URL::filePath() const {
    if (!isFileURL()) return std::nullopt;
    GCharPtr path(g_filename_from_uri(absolute_.c_str(), nullptr, nullptr));
    if (!path) return std::nullopt;
    return std::string(path.get());
}

} // namespace platform

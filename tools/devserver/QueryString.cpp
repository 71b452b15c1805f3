/*
 * Parses, decodes and escapes URL query text. parse() splits on "&", splits each piece at its
 * first "=", and runs both halves through decode(), which turns each valid %XX into one byte.
 * escape() goes the other way for building URLs, and rawTail() reads a trailing parameter with no
 * decoding at all.
 */
#include "tools/devserver/QueryString.h"

namespace devserver {

namespace {

// Value of one hex digit in either case, or -1 so decode() can leave a bad escape untouched.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string QueryString::decode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A "%" needs two characters after it: "%41" becomes "A", while a "%4" at the end or "%zz"
        // is copied as it stands, one character at a time.
        if (text[i] == '%' && i + 2 < text.size()) {
            int high = hexValue(text[i + 1]);
            int low = hexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

QueryString::Map QueryString::parse(std::string_view query)
{
    Map result;
    size_t start = 0;
    // Using <= lets the text after the last "&" be read as the final piece; "a=1&" yields an empty
    // last piece, which is skipped, and an empty query yields an empty map.
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string_view::npos)
            end = query.size();
        std::string_view piece = query.substr(start, end - start);
        if (!piece.empty()) {
            // Only the first "=" splits, so "u=a=b" gives u -> "a=b".
            size_t equals = piece.find('=');
            if (equals == std::string_view::npos)
                result[decode(piece)] = "";
            else
                result[decode(piece.substr(0, equals))] = decode(piece.substr(equals + 1));
        }
        start = end + 1;
    }
    return result;
}

std::string QueryString::escape(std::string_view text)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // Each byte outside the unreserved set becomes %XX in upper-case hex: a space gives "%20", "/"
    // gives "%2F", and each byte of a multi-byte UTF-8 character is escaped on its own.
    for (unsigned char c : text) {
        bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 15]);
        }
    }
    return out;
}

std::string QueryString::rawTail(std::string_view query, std::string_view key)
{
    std::string prefix = std::string(key) + "=";
    size_t at = std::string_view::npos;
    for (size_t pos = 0; pos < query.size();) {
        if (query.compare(pos, prefix.size(), prefix) == 0) {
            at = pos;
            break; // everything after the first "to=" belongs to it
        }
        size_t next = query.find('&', pos);
        if (next == std::string_view::npos)
            break;
        pos = next + 1;
    }
    if (at == std::string_view::npos)
        return {};
    return std::string(query.substr(at + prefix.size()));
}

} // namespace devserver

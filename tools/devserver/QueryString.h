#pragma once
// Reading and writing URL query strings the lenient way a test server needs: a malformed
// escape is kept as it stands instead of failing the whole request, and "+" is a plus
// (the ad library escapes spaces as %20, never as "+"). Pure functions; any thread.

#include <map>
#include <string>
#include <string_view>

namespace devserver {

class QueryString {
public:
    using Map = std::map<std::string, std::string>;

    // "a=1&b=&c" -> {a: 1, b: "", c: ""}; keys and values percent-decoded; a later
    // piece with the same key replaces the earlier one; empty pieces are skipped.
    static Map parse(std::string_view query);
    // Percent-decodes; a "%" not followed by two hex digits stays as it is.
    static std::string decode(std::string_view text);
    // Escapes everything except unreserved characters (RFC 3986), so the result can stand
    // as one query value or one path segment.
    static std::string escape(std::string_view text);
    // The raw text after the first "key=" up to the end of the query: lets a last
    // parameter such as "to=" carry an unescaped URL with its own "?" and "&".
    static std::string rawTail(std::string_view query, std::string_view key);
};

} // namespace devserver

#pragma once
// An absolute URL, parsed once and held with its parts. Text that is not a URL (no scheme,
// characters a URL cannot hold such as spaces or raw non-ASCII, bad escapes) is rejected,
// as the phone's URL class answers nil for it. Also the percent-escape rules the ad library
// uses for query values.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

class URL {
public:
    // Parses an absolute URL ("scheme:..."). Answers nothing for anything else.
    static std::optional<URL> parse(std::string_view text);
    // Resolves `text` (absolute or relative) against `base`.
    static std::optional<URL> parse(std::string_view text, const URL& base);
    // A "file://" URL for a local path (absolute or relative to the working directory).
    static URL fileURL(const std::string& path);

    const std::string& absoluteString() const { return absolute_; }
    const std::string& scheme() const { return scheme_; } // lower case
    const std::string& host() const { return host_; }     // empty when there is none
    std::optional<int> port() const { return port_; }
    const std::string& path() const { return path_; }     // still percent-escaped
    const std::optional<std::string>& query() const { return query_; }
    const std::optional<std::string>& fragment() const { return fragment_; }
    bool isFileURL() const { return scheme_ == "file"; }
    // The local path of a file URL, unescaped.
    std::optional<std::string> filePath() const;

    bool operator==(const URL& other) const { return absolute_ == other.absolute_; }

private:
    std::string absolute_;
    std::string scheme_;
    std::string host_;
    std::optional<int> port_;
    std::string path_;
    std::optional<std::string> query_;
    std::optional<std::string> fragment_;
};

// The old RFC 2396 rule: keeps letters, digits, -_.!~*'() and ;/?:@&=+$,# and escapes every
// other byte as %XX (upper-case hex). The ASCII form and the UTF-8 form treat non-ASCII text
// alike: its UTF-8 bytes are escaped, so no character is ever lost.
std::string addPercentEscapesASCII(std::string_view text);
std::string addPercentEscapesUTF8(std::string_view text);
// The same, escaping also the kept characters named in `alsoEscaped` (those that would end the
// part of a URL the text stands in).
std::string addPercentEscapesUTF8(std::string_view text, std::string_view alsoEscaped);
// The UTF-8 escaping for one key or value of a query: "&", "+" and "#" are escaped too, since
// inside a value they would start another pair, read as a blank, or end the query.
std::string addPercentEscapesForQueryComponent(std::string_view text);

// Replaces every %XX by its byte. Fails for a "%" not followed by two hex digits and for a
// result that is not valid UTF-8.
std::optional<std::string> replacePercentEscapes(std::string_view text);

} // namespace platform

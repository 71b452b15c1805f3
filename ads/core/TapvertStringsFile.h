#pragma once
// Reader of the strings files that the static-content server serves, a dictionary from
// English text to translation in one of the property-list forms. The text form:
//
//   /* comment */  // comment to the end of the line
//   "Cancel" = "Annuler";
//
// Keys and values are quoted; inside the quotes a backslash escapes \" \\ \n \t \r \a \b
// \f \v, \Uxxxx (a UTF-16 code unit, pairs joined) and \ooo (octal). The whole may sit in
// one pair of braces. Or the XML form, a <dict> of <key> and <string> pairs (inside <plist>
// or not). Either is UTF-8 (a byte order mark is skipped) or UTF-16 with a byte order mark.
// Or the binary form ("bplist00") whose top object is a dictionary. In the XML and binary
// forms values of other kinds than strings are skipped. Anything else does not parse, and
// then no entry counts.
//
// Any thread.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tapvert {

class TapvertStringsFile {
public:
    using Entries = std::map<std::string, std::string>; // UTF-8 key text to UTF-8 translation

    // The entries, or nothing when the text does not parse. A later repeat of a key wins.
    static std::optional<Entries> parse(std::string_view bytes);
};

} // namespace tapvert

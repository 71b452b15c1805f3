#pragma once
// vCard 3.0 (RFC 2426) as both address-book stores write and read it.
//
// Writing: an organization is marked with X-ABShowAs:COMPANY; each labelled value is a
// grouped property (item1.TEL, ...) followed by item1.X-ABLabel with the label verbatim,
// plus the standard TYPE where the label names one (work, home, mobile, fax, ...); text is
// escaped (backslash, comma, semicolon, line breaks); lines are folded at 75 octets without
// splitting a UTF-8 sequence; the picture is base64 (ENCODING=b). Lines end in CRLF.
//
// Reading: a document is split into vCards and the text between them, each kept as its exact
// bytes, so a store can write back what it does not understand unchanged. A vCard's fields
// are read into an AddressBookRecord for matching; unknown properties are simply not read.
// Values; any thread.

#include "platform/contacts/AddressBookRecord.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct VCardProperty {
    std::string group;                                            // "item1", or empty
    std::string name;                                             // upper case: "TEL"
    std::vector<std::pair<std::string, std::string>> parameters;  // upper-case names, raw values
    std::string value;                                            // unfolded, still escaped

    // The parameter values of `name` (TYPE=WORK,VOICE;TYPE=PREF gives WORK, VOICE, PREF).
    std::vector<std::string> parameterValues(std::string_view name) const;
};

// One piece of a document: a vCard (BEGIN:VCARD ... END:VCARD and its line break) or the
// text between vCards, as the exact bytes read.
struct VCardChunk {
    bool isCard = false;
    std::string text;
};

class VCard {
public:
    // Splits `document` into chunks; concatenating their texts gives `document` back. Fails
    // (answers nothing, with a reason) when the document is not a sequence of vCards: a
    // BEGIN without its END, an END without a BEGIN, or a NUL byte.
    static std::optional<std::vector<VCardChunk>> split(std::string_view document, std::string& reason);
    // The properties of one vCard's text (unfolded; BEGIN, END and VERSION included).
    static std::vector<VCardProperty> properties(std::string_view card);
    // The record a vCard describes (identifier from UID).
    static AddressBookRecord read(std::string_view card);
    // The vCard 3.0 text of `record`, CRLF line ends, with `uid` as its UID.
    static std::string write(const AddressBookRecord& record, const std::string& uid);

    // Text escaping and its reverse.
    static std::string escape(std::string_view text);
    static std::string unescape(std::string_view text);
    // Splits a structured value (ADR, N, ORG) at its unescaped semicolons, unescaping each part.
    static std::vector<std::string> splitStructured(std::string_view value);
    // Folds one logical line (without its line end) into CRLF-separated physical lines.
    static std::string fold(std::string_view line);
    // Joins folded lines (CRLF or LF followed by a space or a tab).
    static std::string unfold(std::string_view text);

    static constexpr size_t kFoldOctets = 75;
};

} // namespace platform

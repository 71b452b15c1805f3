/*
 * Converts between vCard 3.0 text and AddressBookRecord. Reading works in three stages. split cuts
 * a document into card and non-card chunks by counting BEGIN/END nesting over physical lines.
 * properties unfolds one card and splits each logical line into group, name, parameters and raw
 * value. read maps the known properties onto record fields, taking each label from the X-ABLabel
 * in the same group or else from the first meaningful TYPE. Writing sends each line through fold
 * plus CRLF and puts each labelled value in its own itemN group, with TYPE values from typesFor.
 * All helpers are stateless.
 */
#include "platform/contacts/VCard.h"

#include <glib.h>

#include <algorithm>
#include <cctype>

namespace platform {

namespace {

constexpr const char* kCRLF = "\r\n";

// Bytes are cast to unsigned char before std::tolower, so bytes above 0x7F never reach it as
// negative values.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string upper(std::string_view text) {
    std::string result(text);
    for (auto& c : result) c = char(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

std::string lower(std::string_view text) {
    std::string result(text);
    for (auto& c : result) c = char(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

// Leading spaces and tabs are stripped, and trailing CR and LF as well as blanks, so a physical
// line can be passed in with its line end still on it.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
    return s;
}

// The line without its line end.
std::string_view content(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    return line;
}

// BEGIN:VCARD / END:VCARD at the start of a physical line (a folded continuation starts
// with white space, so it never matches).
bool isMarker(std::string_view line, std::string_view marker) {
    // Trailing blanks are ignored but leading ones are not: "BEGIN:VCARD  \r\n" matches, "
    // BEGIN:VCARD" does not.
    std::string_view text = content(line);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return equalsIgnoringCase(text, marker);
}

// Each piece keeps its '\n' and any '\r' before it, so joining the pieces gives the text back.
// "A\r\nB" gives "A\r\n" and "B"; empty text gives no lines.
std::vector<std::string_view> physicalLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        end = end == std::string_view::npos ? text.size() : end + 1;
        lines.push_back(text.substr(start, end - start));
        start = end;
    }
    return lines;
}

// The TYPE values a label stands for, for readers that go by TYPE; the label itself always
// travels in X-ABLabel.
std::vector<std::string> typesFor(std::string_view property, std::string_view label) {
    // Matching ignores case and surrounding blanks. For TEL, " Work Fax " gives FAX, WORK (no
    // VOICE, because FAX is present), "Mobile" gives CELL, VOICE, and "main" gives VOICE, PREF. An
    // unknown label gives VOICE for TEL, INTERNET for EMAIL and nothing for ADR and URL, in which
    // case write omits TYPE.
    std::string l = lower(trimmed(label));
    std::vector<std::string> types;
    bool work = l == "work" || l == "office" || l == "work fax" || l == "sales";
    bool home = l == "home" || l == "home fax";
    if (property == "TEL") {
        if (l == "mobile" || l == "cell" || l == "iphone") types.push_back("CELL");
        if (l == "fax" || l == "work fax" || l == "home fax") types.push_back("FAX");
        if (l == "pager") types.push_back("PAGER");
        if (work) types.push_back("WORK");
        if (home) types.push_back("HOME");
        if (std::find_if(types.begin(), types.end(), [](auto& t) { return t == "FAX" || t == "PAGER"; }) == types.end())
            types.push_back("VOICE");
        if (l == "main") types.push_back("PREF");
    } else if (property == "EMAIL") {
        types.push_back("INTERNET");
        if (work) types.push_back("WORK");
        if (home) types.push_back("HOME");
    } else {
        if (work) types.push_back("WORK");
        if (home) types.push_back("HOME");
    }
    return types;
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string result;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) result += separator;
        result += parts[i];
    }
    return result;
}

// The type is judged from the leading bytes only; for anything else the answer is nullptr, and
// write then leaves TYPE off PHOTO.
const char* pictureType(std::string_view bytes) {
    if (bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8)) return "PNG";
    if (bytes.substr(0, 3) == "\xff\xd8\xff") return "JPEG";
    if (bytes.substr(0, 4) == "GIF8") return "GIF";
    return nullptr;
}

// Which address component sits at which place of ADR (post office box, extended address,
// street, locality, region, postal code, country).
constexpr std::pair<int, const char*> kAddressPlaces[] = {
    {2, AddressKey::Street}, {3, AddressKey::City}, {4, AddressKey::State},
    {5, AddressKey::ZIP},    {6, AddressKey::Country},
};

} // namespace

std::vector<std::string> VCardProperty::parameterValues(std::string_view parameter) const {
    std::vector<std::string> values;
    // Names are compared exactly; properties() stores them in upper case, so callers must pass
    // upper case.
    for (const auto& [key, value] : parameters) {
        if (key != parameter) continue;
        size_t start = 0;
        // Using <= gives the part after a trailing comma its turn; empty parts are dropped, and
        // each part is trimmed and unquoted: "\"WORK\", VOICE," gives WORK, VOICE.
        while (start <= value.size()) {
            size_t comma = value.find(',', start);
            if (comma == std::string::npos) comma = value.size();
            std::string part(trimmed(std::string_view(value).substr(start, comma - start)));
            if (part.size() >= 2 && part.front() == '"' && part.back() == '"') part = part.substr(1, part.size() - 2);
            if (!part.empty()) values.push_back(part);
            start = comma + 1;
        }
    }
    return values;
}

std::optional<std::vector<VCardChunk>> VCard::split(std::string_view document, std::string& reason) {
    // The check runs before any splitting, so such a document yields no chunks at all.
    if (document.find('\0') != std::string_view::npos) {
        reason = "it holds a NUL byte, so it is not a vCard text file";
        return std::nullopt;
    }
    std::vector<VCardChunk> chunks;
    // depth counts nested BEGINs; only the outermost BEGIN and END open and close a chunk, and
    // nested markers stay inside the card text.
    int depth = 0;
    int lineNumber = 0;
    int cardStart = 0;
    std::string current;
    for (std::string_view line : physicalLines(document)) {
        ++lineNumber;
        if (isMarker(line, "BEGIN:VCARD")) {
            if (depth == 0) {
                // Text before the first card or between cards becomes a non-card chunk; an empty
                // gap produces none.
                if (!current.empty()) chunks.push_back({false, std::move(current)});
                current.clear();
                cardStart = lineNumber;
            }
            ++depth; // vCard 2.1 may nest an AGENT's card
        } else if (isMarker(line, "END:VCARD")) {
            if (depth == 0) {
                // Line numbers count physical lines from 1.
                reason = "line " + std::to_string(lineNumber) + " ends a vCard that never began";
                return std::nullopt;
            }
            --depth;
            if (depth == 0) {
                // The END line, with its line break, belongs to the card; continue skips the
                // append below so it is not added twice.
                current += line;
                chunks.push_back({true, std::move(current)});
                current.clear();
                continue;
            }
        }
        current += line;
    }
    if (depth > 0) {
        reason = "the vCard that begins on line " + std::to_string(cardStart) + " never ends";
        return std::nullopt;
    }
    if (!current.empty()) chunks.push_back({false, std::move(current)});
    return chunks;
}

std::string VCard::unfold(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // CRLF followed by a blank, or LF followed by a blank, is removed together with the blank
        // that fold put there: "NOTE:ab\r\n c" becomes "NOTE:abc".
        if (c == '\r' && i + 2 < text.size() + 0 && text[i + 1] == '\n' && (text[i + 2] == ' ' || text[i + 2] == '\t')) {
            i += 2;
            continue;
        }
        if (c == '\n' && i + 1 < text.size() && (text[i + 1] == ' ' || text[i + 1] == '\t')) {
            i += 1;
            continue;
        }
        result += c;
    }
    return result;
}

std::vector<VCardProperty> VCard::properties(std::string_view card) {
    std::vector<VCardProperty> result;
    // The whole card is unfolded first, so a parameter or value that spans folded lines is read as
    // one line.
    std::string text = unfold(card);
    for (std::string_view line : physicalLines(text)) {
        line = content(line);
        if (trimmed(line).empty()) continue;
        // The name part ends at the first colon outside a quoted parameter value.
        bool quoted = false;
        size_t colon = std::string_view::npos;
        // A double quote toggles quoting, so a colon inside a quoted parameter value does not end
        // the name part.
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '"') quoted = !quoted;
            else if (line[i] == ':' && !quoted) {
                colon = i;
                break;
            }
        }
        if (colon == std::string_view::npos) continue; // not a property line: not ours to read
        VCardProperty property;
        property.value = std::string(line.substr(colon + 1));
        std::string_view head = line.substr(0, colon);
        std::vector<std::string> pieces;
        quoted = false;
        size_t start = 0;
        // Reaching i == head.size() flushes the last piece, so pieces always has at least one
        // entry, even for an empty head, and pieces[0] exists.
        for (size_t i = 0; i <= head.size(); ++i) {
            if (i < head.size() && head[i] == '"') quoted = !quoted;
            if (i == head.size() || (head[i] == ';' && !quoted)) {
                pieces.emplace_back(head.substr(start, i - start));
                start = i + 1;
            }
        }
        std::string_view name = trimmed(pieces[0]);
        // The group is everything before the first dot and keeps its case: "item1.tel" gives group
        // "item1", name "TEL".
        if (auto dot = name.find('.'); dot != std::string_view::npos) {
            property.group = std::string(name.substr(0, dot));
            name = name.substr(dot + 1);
        }
        property.name = upper(name);
        for (size_t i = 1; i < pieces.size(); ++i) {
            std::string_view piece = pieces[i];
            if (auto equals = piece.find('='); equals != std::string_view::npos) {
                // The value is stored raw, neither trimmed nor unquoted; parameterValues does both
                // when it reads it.
                property.parameters.emplace_back(upper(trimmed(piece.substr(0, equals))), std::string(piece.substr(equals + 1)));
            } else {
                // Each bare parameter becomes its own TYPE entry: "TEL;WORK;VOICE" gives two.
                property.parameters.emplace_back("TYPE", std::string(trimmed(piece))); // vCard 2.1: TEL;WORK:
            }
        }
        result.push_back(std::move(property));
    }
    return result;
}

std::string VCard::escape(std::string_view text) {
    std::string result;
    result.reserve(text.size() + 8);
    // "a,b;c\" becomes "a\,b\;c\\"; a CRLF pair collapses into a single "\n".
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        switch (c) {
        case '\\': result += "\\\\"; break;
        case ',': result += "\\,"; break;
        case ';': result += "\\;"; break;
        case '\r':
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            result += "\\n";
            break;
        case '\n': result += "\\n"; break;
        default:
            // Other control characters cannot be written in a vCard line; tab can.
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t') break;
            if (c == 0x7f) break;
            result += c;
        }
    }
    return result;
}

std::string VCard::unescape(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A lone trailing backslash is kept. "\n" and "\N" become a newline, and any other escaped
        // character becomes itself, so "\," gives ",".
        if (text[i] != '\\' || i + 1 == text.size()) {
            result += text[i];
            continue;
        }
        char next = text[++i];
        result += next == 'n' || next == 'N' ? '\n' : next;
    }
    return result;
}

std::vector<std::string> VCard::splitStructured(std::string_view value) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t i = 0; i <= value.size(); ++i) {
        // The escaped character is skipped so an escaped semicolon does not split:
        // "Main\;Side;Town" gives "Main;Side" and "Town". An empty value still gives one empty
        // part.
        if (i < value.size() && value[i] == '\\') {
            ++i;
            continue;
        }
        if (i == value.size() || value[i] == ';') {
            parts.push_back(unescape(value.substr(start, i - start)));
            start = i + 1;
        }
    }
    return parts;
}

std::string VCard::fold(std::string_view line) {
    std::string result;
    result.reserve(line.size() + line.size() / kFoldOctets * 3 + 2);
    size_t limit = kFoldOctets; // the first line has 75 octets; continuations 74 after their space
    size_t position = 0;
    // A 200-octet ASCII line becomes 75 + 74 + 51 octets; each continuation's leading space makes
    // it 75 octets on its line.
    while (line.size() - position > limit) {
        size_t cut = position + limit;
        // Never inside a UTF-8 sequence: back up over continuation bytes.
        while (cut > position + 1 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
        result.append(line.substr(position, cut - position));
        // No CRLF follows the last piece; write's line adds it.
        result += "\r\n ";
        position = cut;
        limit = kFoldOctets - 1;
    }
    result.append(line.substr(position));
    return result;
}

AddressBookRecord VCard::read(std::string_view card) {
    AddressBookRecord record;
    auto properties = VCard::properties(card);
    // Labels of grouped properties, by group.
    auto groupValue = [&](const std::string& group, std::string_view name) -> std::optional<std::string> {
        if (group.empty()) return std::nullopt;
        for (const auto& p : properties) {
            if (p.group == group && p.name == name) return unescape(p.value);
        }
        return std::nullopt;
    };
    // X-ABLabel wins; otherwise the first TYPE other than VOICE, INTERNET, PREF and X400 is used,
    // lower-cased, so "TYPE=VOICE,CELL" gives "cell", and a bare VOICE gives an empty label.
    auto labelOf = [&](const VCardProperty& p) {
        if (auto label = groupValue(p.group, "X-ABLABEL")) return *label;
        for (const auto& type : p.parameterValues("TYPE")) {
            std::string t = upper(type);
            if (t != "VOICE" && t != "INTERNET" && t != "PREF" && t != "X400") return lower(t);
        }
        return std::string();
    };
    // Repeated TEL, EMAIL, URL and ADR lines are appended in file order, while a later UID, N,
    // NOTE or PHOTO overwrites the earlier one.
    for (const auto& p : properties) {
        if (p.name == "UID") {
            record.identifier = unescape(p.value);
        } else if (p.name == "X-ABSHOWAS") {
            if (equalsIgnoringCase(trimmed(p.value), "COMPANY")) record.kind = RecordKind::Organization;
        } else if (p.name == "ORG") {
            auto parts = splitStructured(p.value);
            // Only the first ORG part is kept; since splitStructured always gives at least one
            // part, an empty ORG still sets organization to an empty string.
            if (!parts.empty()) record.organization = parts[0];
        } else if (p.name == "N") {
            auto parts = splitStructured(p.value);
            // N is family;given;...; empty parts leave the name unset rather than setting it to an
            // empty string.
            if (!parts.empty() && !parts[0].empty()) record.lastName = parts[0];
            if (parts.size() > 1 && !parts[1].empty()) record.firstName = parts[1];
        } else if (p.name == "TEL") {
            record.phoneNumbers.push_back({labelOf(p), unescape(p.value)});
        } else if (p.name == "EMAIL") {
            record.emailAddresses.push_back({labelOf(p), unescape(p.value)});
        } else if (p.name == "URL") {
            record.urls.push_back({labelOf(p), unescape(p.value)});
        } else if (p.name == "ADR") {
            LabeledAddress address{labelOf(p), {}};
            auto parts = splitStructured(p.value);
            // Places 0 and 1 are not mapped and are dropped; components follow kAddressPlaces
            // order, not file order.
            for (auto [place, key] : kAddressPlaces) {
                if (place < int(parts.size()) && !parts[size_t(place)].empty()) address.components.emplace_back(key, parts[size_t(place)]);
            }
            // The country code is always added last, taken from the X-ABADR in the same group.
            if (auto code = groupValue(p.group, "X-ABADR")) address.components.emplace_back(AddressKey::CountryCode, *code);
            record.addresses.push_back(std::move(address));
        } else if (p.name == "NOTE") {
            record.note = unescape(p.value);
        } else if (p.name == "PHOTO") {
            auto encoding = p.parameterValues("ENCODING");
            bool base64 = std::any_of(encoding.begin(), encoding.end(),
                                      [](auto& e) { return equalsIgnoringCase(e, "b") || equalsIgnoringCase(e, "BASE64"); });
            // A PHOTO given by URI, or in any other encoding, is skipped, and imageData stays
            // unset.
            if (!base64) continue;
            gsize length = 0;
            std::string cleaned;
            for (char c : p.value)
                if (c != ' ' && c != '\t') cleaned += c;
            guchar* bytes = g_base64_decode(cleaned.c_str(), &length);
            record.imageData = std::string(reinterpret_cast<const char*>(bytes), length);
            g_free(bytes);
        }
    }
    return record;
}

std::string VCard::write(const AddressBookRecord& record, const std::string& uid) {
    std::string out;
    // Every line is folded first and then gets CRLF, so write's output always ends in CRLF.
    auto line = [&](std::string_view text) {
        out += fold(text);
        out += kCRLF;
    };
    bool organization = record.kind == RecordKind::Organization;
    line("BEGIN:VCARD");
    line("VERSION:3.0");
    line("PRODID:-//tollywump//Tapvert contacts//EN");
    line("UID:" + escape(uid));
    // N is always written, with empty fields when no names are set: "N:;;;;".
    line("N:" + escape(record.lastName.value_or("")) + ";" + escape(record.firstName.value_or("")) + ";;;");
    std::string fullName;
    // For an organization, FN is the organization. For a person it is first and last joined by a
    // space, or the organization when both are unset: first "A" with no last name gives "A".
    if (organization) {
        fullName = record.organization.value_or("");
    } else {
        fullName = record.firstName.value_or("");
        if (record.lastName) fullName += (fullName.empty() ? "" : " ") + *record.lastName;
        if (fullName.empty()) fullName = record.organization.value_or("");
    }
    line("FN:" + escape(fullName));
    if (record.organization) line("ORG:" + escape(*record.organization));
    if (organization) line("X-ABShowAs:COMPANY");

    // The counter is shared by all labelled values, so groups are unique within the card: two
    // phones and an e-mail address get item1, item2 and item3.
    int item = 0;
    auto labelled = [&](std::string_view name, const std::string& label, const std::string& value,
                        std::optional<std::string> extra = std::nullopt) {
        std::string group = "item" + std::to_string(++item);
        std::string head = group + "." + std::string(name);
        auto types = typesFor(name, label);
        if (!types.empty()) head += ";TYPE=" + join(types, ",");
        // The value arrives already escaped; ADR's parts are escaped one by one so that its
        // separating semicolons survive.
        line(head + ":" + value);
        // With no label, no X-ABLabel line is written, and read falls back to TYPE.
        if (!label.empty()) line(group + ".X-ABLabel:" + escape(label));
        if (extra) line(group + "." + *extra);
    };
    for (const auto& phone : record.phoneNumbers) labelled("TEL", phone.label, escape(phone.value));
    for (const auto& email : record.emailAddresses) labelled("EMAIL", email.label, escape(email.value));
    for (const auto& address : record.addresses) {
        std::string places[7];
        std::optional<std::string> countryCode;
        for (const auto& [key, value] : address.components) {
            // The country code goes into X-ABADR in the same group, never into ADR itself.
            if (key == AddressKey::CountryCode) {
                countryCode = "X-ABADR:" + escape(value);
                continue;
            }
            for (auto [place, placeKey] : kAddressPlaces) {
                // Unknown keys are dropped, and a repeated key overwrites the earlier value.
                if (key == placeKey) places[place] = escape(value);
            }
        }
        std::string value;
        // Seven parts are always written: Street and City alone give ";;Main St;Town;;;".
        for (int i = 0; i < 7; ++i) value += (i ? ";" : "") + places[i];
        labelled("ADR", address.label, value, countryCode);
    }
    for (const auto& url : record.urls) labelled("URL", url.label, escape(url.value));
    if (record.note) line("NOTE:" + escape(*record.note));
    // Empty picture bytes write no PHOTO, so on reading they come back as unset.
    if (record.imageData && !record.imageData->empty()) {
        gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(record.imageData->data()), record.imageData->size());
        std::string head = "PHOTO;ENCODING=b";
        if (const char* type = pictureType(*record.imageData)) head += std::string(";TYPE=") + type;
        // The base64 line is long; fold breaks it, and read strips the blanks before decoding.
        line(head + ":" + encoded);
        g_free(encoded);
    }
    line("END:VCARD");
    return out;
}

} // namespace platform

/*
 * Turns the bytes of a strings file into a map from key to value by picking one of three readers.
 * Input that starts with the binary magic goes straight to BinaryPropertyListReader, which reads
 * the raw bytes. All other input is first made into UTF-8 by decodedText: UTF-16 is chosen by its
 * byte order mark, a UTF-8 mark is dropped, and the result must validate. Decoded text that opens
 * with an XML declaration, doctype, plist or dict goes to XMLPropertyListReader, which GLib's
 * markup callbacks drive; the rest goes to Parser, which reads quoted key = value; pairs.
 * Malformed text or XML yields no map at all, and in every form a repeated key keeps its last
 * value.
 */
#include "ads/core/TapvertStringsFile.h"

#include "platform/foundation/GLibPtr.h"

#include <glib.h>

#include <cstdint>

namespace tapvert {

namespace {

// UTF-8 text as the parser wants it: without a byte order mark, converted from UTF-16.
std::optional<std::string> decodedText(std::string_view bytes) {
    // substr clamps to the input's length, so input shorter than the prefix simply fails the
    // comparison instead of reading past it.
    auto startsWith = [&](std::string_view prefix) { return bytes.substr(0, prefix.size()) == prefix; };
    std::string text;
    // Only a byte order mark selects UTF-16. UTF-16 without one falls to the UTF-8 branch and
    // fails validation, because its zero bytes are rejected.
    if (startsWith("\xFF\xFE") || startsWith("\xFE\xFF")) {
        const char* encoding = startsWith("\xFF\xFE") ? "UTF-16LE" : "UTF-16BE";
        std::string_view body = bytes.substr(2);
        gsize written = 0;
        platform::GErrorPtr error;
        // g_convert returns null when the body cannot be converted, for example an odd number of
        // bytes or a broken surrogate pair. `written` holds the byte count of the result.
        platform::GCharPtr converted(g_convert(body.data(), static_cast<gssize>(body.size()), "UTF-8", encoding,
                                               nullptr, &written, error.out()));
        if (!converted) return std::nullopt;
        text.assign(converted.get(), written);
    } else {
        if (startsWith("\xEF\xBB\xBF")) bytes.remove_prefix(3);
        text.assign(bytes);
    }
    // With an explicit length, g_utf8_validate also rejects any zero byte, so text with an
    // embedded NUL never reaches a reader. Empty text passes and later parses to an empty map.
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return std::nullopt;
    return text;
}

void appendCodePoint(std::string& out, gunichar c) {
    // A lone surrogate cannot be written as UTF-8.
    if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
    // g_unichar_to_utf8 writes at most six bytes and returns how many it wrote. Every caller
    // passes a value no higher than 0x10FFFF.
    char buffer[6];
    out.append(buffer, static_cast<size_t>(g_unichar_to_utf8(c, buffer)));
}

// Gives the digit's value, or -1 for anything else, so callers use one call both as the test and
// as the value.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Parses the text form by hand with a single cursor, position_, over a view. The text must outlive
// the parser. Any syntax error ends the whole parse with nothing.
class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    // Braces are optional, but a leading '{' makes a matching '}' required. Empty text traces as:
    // skip, no brace, at end, then an empty map. Without braces, a stray '}' fails in quoted().
    std::optional<TapvertStringsFile::Entries> parse() {
        TapvertStringsFile::Entries entries;
        if (!skipSpaceAndComments()) return std::nullopt;
        bool braced = consume('{');
        while (true) {
            if (!skipSpaceAndComments()) return std::nullopt;
            // When braced, only '}' ends the loop early; otherwise only the end of the text does.
            if (atEnd() || (braced && peek() == '}')) break;
            auto key = quoted();
            // Space and comments may sit on either side of '=' and before ';'. Every pair, the
            // last one included, must end in ';'.
            if (!key || !skipSpaceAndComments() || !consume('=') || !skipSpaceAndComments()) return std::nullopt;
            auto value = quoted();
            if (!value || !skipSpaceAndComments() || !consume(';')) return std::nullopt;
            entries[*key] = std::move(*value);
        }
        if (braced) {
            if (!consume('}') || !skipSpaceAndComments()) return std::nullopt;
        }
        // Anything after the closing brace other than space or comments rejects the file.
        if (!atEnd()) return std::nullopt;
        return entries;
    }

private:
    bool atEnd() const { return position_ >= text_.size(); }
    // Callers must check atEnd() first; peek() itself has no bounds check.
    char peek() const { return text_[position_]; }
    bool consume(char c) {
        if (atEnd() || peek() != c) return false;
        ++position_;
        return true;
    }

    // False for an unterminated block comment.
    bool skipSpaceAndComments() {
        while (!atEnd()) {
            char c = peek();
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
                ++position_;
            } else if (text_.substr(position_, 2) == "//") {
                size_t end = text_.find('\n', position_);
                position_ = end == std::string_view::npos ? text_.size() : end + 1;
            } else if (text_.substr(position_, 2) == "/*") {
                size_t end = text_.find("*/", position_ + 2);
                if (end == std::string_view::npos) return false;
                position_ = end + 2;
            } else {
                break;
            }
        }
        return true;
    }

    // Bytes other than a backslash are copied as they are, newlines included. Text that ends
    // inside the quotes, or right after a backslash, fails.
    std::optional<std::string> quoted() {
        if (!consume('"')) return std::nullopt;
        std::string out;
        while (!atEnd()) {
            char c = text_[position_++];
            if (c == '"') return out;
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (atEnd()) return std::nullopt;
            if (!escape(out)) return std::nullopt;
        }
        return std::nullopt; // no closing quote
    }

    // Called with position_ on the character after a backslash, which quoted() has checked is not
    // the end.
    bool escape(std::string& out) {
        char c = text_[position_++];
        switch (c) {
        case 'n': out.push_back('\n'); return true;
        case 't': out.push_back('\t'); return true;
        case 'r': out.push_back('\r'); return true;
        case 'a': out.push_back('\a'); return true;
        case 'b': out.push_back('\b'); return true;
        case 'f': out.push_back('\f'); return true;
        case 'v': out.push_back('\v'); return true;
        case 'U':
        case 'u': {
            auto unit = hexUnit();
            if (!unit) return false;
            gunichar code = *unit;
            if (code >= 0xD800 && code <= 0xDBFF &&
                (text_.substr(position_, 2) == "\\U" || text_.substr(position_, 2) == "\\u")) {
                // When the second escape is not a low surrogate, the cursor rewinds so that escape
                // is read on its own. The lone high surrogate becomes U+FFFD.
                size_t save = position_;
                position_ += 2;
                auto low = hexUnit();
                if (low && *low >= 0xDC00 && *low <= 0xDFFF)
                    code = 0x10000 + ((code - 0xD800) << 10) + (*low - 0xDC00);
                else
                    position_ = save;
            }
            appendCodePoint(out, code);
            return true;
        }
        default:
            // Takes up to three octal digits and masks the value to 0xFF as a code point. \351
            // becomes U+00E9, written as two UTF-8 bytes rather than one raw byte, and \777
            // becomes U+00FF.
            if (c >= '0' && c <= '7') {
                unsigned value = static_cast<unsigned>(c - '0');
                for (int i = 0; i < 2 && !atEnd() && peek() >= '0' && peek() <= '7'; ++i)
                    value = value * 8 + static_cast<unsigned>(text_[position_++] - '0');
                appendCodePoint(out, value & 0xFF);
                return true;
            }
            // Any other character stands for itself: \" \\ \' and the rest.
            out.push_back(c);
            return true;
        }
    }

    // One to four hex digits.
    std::optional<gunichar> hexUnit() {
        gunichar value = 0;
        int digits = 0;
        while (digits < 4 && !atEnd() && hexDigit(peek()) >= 0) {
            value = value * 16 + static_cast<gunichar>(hexDigit(text_[position_++]));
            ++digits;
        }
        if (digits == 0) return std::nullopt;
        return value;
    }

    std::string_view text_;
    size_t position_ = 0;
};

// The XML property list form: one dictionary of <key> and <string> pairs, inside <plist> or
// on its own. A value of another kind is skipped with its key; a root that is not a
// dictionary, or a second root, does not parse.
class XMLPropertyListReader {
public:
    // `this` is the user data of the callbacks. A callback that sets an error makes GLib's parse
    // return false. end_parse is what reports elements that were never closed. A document with no
    // dict root, such as a lone <plist/>, leaves rootDepth_ at zero and fails. entries_ is moved
    // out, so each reader parses once.
    std::optional<TapvertStringsFile::Entries> parse(const std::string& text) {
        // There are no passthrough or error callbacks, so comments and processing instructions are
        // ignored. The CDATA flag makes CDATA content arrive through textOf.
        static const GMarkupParser callbacks = {&XMLPropertyListReader::startElement,
                                                &XMLPropertyListReader::endElement,
                                                &XMLPropertyListReader::textOf, nullptr, nullptr};
        GMarkupParseContext* context = g_markup_parse_context_new(&callbacks, G_MARKUP_TREAT_CDATA_AS_TEXT, this, nullptr);
        bool parsed = g_markup_parse_context_parse(context, text.data(), static_cast<gssize>(text.size()), nullptr) &&
                      g_markup_parse_context_end_parse(context, nullptr);
        g_markup_parse_context_free(context);
        if (!parsed || rootDepth_ == 0) return std::nullopt;
        return std::move(entries_);
    }

    // Only these openings route to the XML reader. XML that begins with a comment goes to the text
    // Parser instead.
    static bool looksLikeXML(std::string_view text) {
        size_t start = text.find_first_not_of(" \t\r\n");
        if (start == std::string_view::npos) return false;
        text.remove_prefix(start);
        return text.starts_with("<?xml") || text.starts_with("<!DOCTYPE plist") || text.starts_with("<plist") ||
               text.starts_with("<dict");
    }

private:
    // What the current direct child of the root dict is collecting.
    enum class Reading { Nothing, Key, Value };

    // depth_ counts every open element, with the outermost at 1. <plist><dict> sets rootDepth_ to
    // 2 and a bare <dict> sets it to 1, while <plist><array> or a nested <plist> is an error.
    static void startElement(GMarkupParseContext*, const char* name, const char**, const char**, gpointer data,
                             GError** error) {
        auto& self = *static_cast<XMLPropertyListReader*>(data);
        std::string_view element(name);
        ++self.depth_;
        if (self.rootClosed_) return notADictionary(error);
        if (self.rootDepth_ == 0) {
            if (self.depth_ == 1 && element == "plist") return;
            if (element == "dict" && self.depth_ <= 2) {
                self.rootDepth_ = self.depth_;
                return;
            }
            return notADictionary(error);
        }
        // Elements nested inside a value, such as an array's items, are ignored but still counted
        // in depth_.
        if (self.depth_ != self.rootDepth_ + 1) return; // inside a value that is skipped
        self.text_.clear();
        if (element == "key") {
            self.reading_ = Reading::Key;
        } else if (element == "string" && self.key_) {
            self.reading_ = Reading::Value;
        } else {
            self.reading_ = Reading::Nothing;
            self.key_.reset();
        }
    }

    // depth_ is decremented only after the checks, so it still equals the depth of the element
    // being closed.
    static void endElement(GMarkupParseContext*, const char*, gpointer data, GError**) {
        auto& self = *static_cast<XMLPropertyListReader*>(data);
        if (self.rootDepth_ != 0 && !self.rootClosed_) {
            if (self.depth_ == self.rootDepth_ + 1) {
                if (self.reading_ == Reading::Key) {
                    // A second <key> in a row replaces the first one.
                    self.key_ = std::move(self.text_);
                } else if (self.reading_ == Reading::Value) {
                    // key_ is set here, because Value is chosen only when a key is pending.
                    self.entries_[*self.key_] = std::move(self.text_);
                    self.key_.reset();
                }
                self.reading_ = Reading::Nothing;
            } else if (self.depth_ == self.rootDepth_) {
                // After the root closes, any further element fails in startElement.
                self.rootClosed_ = true;
            }
        }
        --self.depth_;
    }

    static void textOf(GMarkupParseContext*, const char* text, gsize length, gpointer data, GError**) {
        auto& self = *static_cast<XMLPropertyListReader*>(data);
        // GLib may deliver one element's text in several pieces, which is why it is appended. Text
        // of deeper elements is excluded by the depth check.
        if (self.reading_ != Reading::Nothing && self.depth_ == self.rootDepth_ + 1) self.text_.append(text, length);
    }

    // Setting the error makes GLib stop parsing, and parse() then answers nothing.
    static void notADictionary(GError** error) {
        g_set_error_literal(error, G_MARKUP_ERROR, G_MARKUP_ERROR_INVALID_CONTENT, "not a dictionary of strings");
    }

    TapvertStringsFile::Entries entries_;
    // The key still waiting for its <string>.
    std::optional<std::string> key_;
    std::string text_;
    Reading reading_ = Reading::Nothing;
    int depth_ = 0;
    int rootDepth_ = 0; // depth of the root <dict>, once seen
    bool rootClosed_ = false;
};

// The binary property list form ("bplist00"): objects addressed through an offset table
// named by the 32-byte trailer. Only the top object is read, which must be a dictionary; its
// string values are kept and values of other kinds skipped. Every offset, count and
// reference is checked against the file, so a hostile file cannot read outside it, and the
// characters read in all are bounded by the file's size, so one that names a long string
// again and again does not parse rather than keep the reader busy.
class BinaryPropertyListReader {
public:
    // bytes_ is a view, so the caller's bytes must outlive the reader.
    explicit BinaryPropertyListReader(std::string_view bytes) : bytes_(bytes) {}

    static bool looksBinary(std::string_view bytes) { return bytes.starts_with("bplist00"); }

    // The trailer is the last 32 bytes of the file. It holds the offset size at byte 6, the
    // reference size at byte 7, then big-endian 8-byte fields: object count at 8, top object at 16
    // and offset table start at 24.
    std::optional<TapvertStringsFile::Entries> parse() {
        constexpr size_t kHeader = 8, kTrailer = 32;
        if (bytes_.size() < kHeader + kTrailer) return std::nullopt;
        size_t trailer = bytes_.size() - kTrailer;
        offsetSize_ = byteAt(trailer + 6);
        referenceSize_ = byteAt(trailer + 7);
        uint64_t objectCount = number(trailer + 8, 8);
        uint64_t topObject = number(trailer + 16, 8);
        offsetTable_ = number(trailer + 24, 8);
        // Limiting both sizes to between 1 and 8 keeps each number() within 64 bits.
        if (offsetSize_ < 1 || offsetSize_ > 8 || referenceSize_ < 1 || referenceSize_ > 8) return std::nullopt;
        // The offset table must lie between the header and the trailer and hold every object's
        // offset. The division avoids overflow: with a trailer at 68, a table at 60 and 2-byte
        // offsets, at most (68 - 60) / 2 = 4 objects fit.
        if (offsetTable_ < kHeader || offsetTable_ > trailer || objectCount == 0 ||
            objectCount > (trailer - offsetTable_) / offsetSize_ || topObject >= objectCount)
            return std::nullopt;
        objectCount_ = objectCount;
        // All strings together may hold four characters per byte of the file, so a 1,000-byte file
        // allows 4,000.
        characterBudget_ = 4 * static_cast<uint64_t>(bytes_.size());

        auto top = objectAt(topObject);
        if (!top || top->type != 0xD) return std::nullopt;
        // A dictionary stores count key references followed by count value references, so 2 ×
        // count references must fit before the offset table. objectAt keeps contents at or below
        // offsetTable_, so the subtraction cannot wrap.
        if (top->count > (offsetTable_ - top->contents) / referenceSize_ / 2) return std::nullopt;
        TapvertStringsFile::Entries entries;
        for (uint64_t i = 0; i < top->count; ++i) {
            // Key i is reference i and value i is reference count + i.
            auto key = stringAt(number(top->contents + i * referenceSize_, referenceSize_));
            auto value = stringAt(number(top->contents + (top->count + i) * referenceSize_, referenceSize_));
            // A spent budget fails the whole file. A key or value that is not a string, or whose
            // reference is bad, only skips its pair.
            if (budgetSpent_) return std::nullopt;
            if (key && value) entries[*key] = std::move(*value);
        }
        return entries;
    }

private:
    struct Object {
        unsigned type;     // the marker's high nibble
        uint64_t count;    // its length: characters, code units, entries
        uint64_t contents; // where what follows the marker (and its length) starts
    };

    // Has no bounds check: every caller first proves the position lies inside the file.
    unsigned byteAt(uint64_t position) const { return static_cast<unsigned char>(bytes_[position]); }

    // A big-endian unsigned number of `size` bytes. REQUIRES: position + size within the file.
    uint64_t number(uint64_t position, unsigned size) const {
        uint64_t value = 0;
        for (unsigned i = 0; i < size; ++i) value = value << 8 | byteAt(position + i);
        return value;
    }

    // The object that `reference` names, with its marker read; none when out of bounds.
    std::optional<Object> objectAt(uint64_t reference) const {
        if (reference >= objectCount_) return std::nullopt;
        // Because reference < objectCount_, parse()'s check keeps this entry inside the offset
        // table.
        uint64_t position = number(offsetTable_ + reference * offsetSize_, offsetSize_);
        // Objects must start between the 8-byte header and the offset table.
        if (position < 8 || position >= offsetTable_) return std::nullopt;
        unsigned marker = byteAt(position);
        // The low nibble is the count, and 0xF means the length follows in a separate integer.
        Object object{marker >> 4, marker & 0xFu, position + 1};
        if (object.count == 0xF) { // the length follows as an integer object
            if (object.contents >= offsetTable_) return std::nullopt;
            unsigned lengthMarker = byteAt(object.contents);
            // The low nibble is the power of two of the length's size, and anything above 8 is
            // rejected. For example, 0x11 is a 2-byte length.
            unsigned size = 1u << (lengthMarker & 0xFu);
            if (lengthMarker >> 4 != 0x1 || size > 8 || object.contents + 1 + size > offsetTable_) return std::nullopt;
            object.count = number(object.contents + 1, size);
            object.contents += 1 + size;
        }
        return object;
    }

    // The string that `reference` names, as UTF-8; none for another kind of object.
    std::optional<std::string> stringAt(uint64_t reference) {
        auto object = objectAt(reference);
        if (!object || (object->type != 0x5 && object->type != 0x6)) return std::nullopt;
        // The budget is charged before bounds are checked, and for every reference, even repeated
        // ones. In a 100-byte file (budget 400), a dictionary naming the same 60-character string
        // seven times spends 420 and fails.
        if (object->count > characterBudget_) {
            budgetSpent_ = true;
            return std::nullopt;
        }
        characterBudget_ -= object->count;
        uint64_t room = offsetTable_ - object->contents;
        std::string out;
        if (object->type == 0x5) { // one byte a character
            if (object->count > room) return std::nullopt;
            // Each byte is taken as a code point from 0 to 255, so bytes above 0x7F become two
            // UTF-8 bytes.
            for (uint64_t i = 0; i < object->count; ++i) appendCodePoint(out, byteAt(object->contents + i));
            return out;
        }
        if (object->type == 0x6) { // UTF-16, big-endian
            // count is in UTF-16 code units of two bytes each.
            if (object->count > room / 2) return std::nullopt;
            for (uint64_t i = 0; i < object->count; ++i) {
                gunichar unit = static_cast<gunichar>(number(object->contents + 2 * i, 2));
                // Units are joined only when the next unit exists and is a low surrogate. A lone
                // surrogate becomes U+FFFD in appendCodePoint.
                if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < object->count) {
                    gunichar low = static_cast<gunichar>(number(object->contents + 2 * (i + 1), 2));
                    if (low >= 0xDC00 && low <= 0xDFFF) {
                        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                        ++i;
                    }
                }
                appendCodePoint(out, unit);
            }
            return out;
        }
        return std::nullopt;
    }

    std::string_view bytes_;
    unsigned offsetSize_ = 0;
    unsigned referenceSize_ = 0;
    uint64_t objectCount_ = 0;
    uint64_t offsetTable_ = 0;
    // The characters still allowed across all strings. budgetSpent_ stays set once the budget runs
    // out.
    uint64_t characterBudget_ = 0;
    bool budgetSpent_ = false;
};

} // namespace

// The binary check runs on the raw bytes, because binary files are not text. The XML check runs
// after decoding, so XML in UTF-16 is recognized too.
std::optional<TapvertStringsFile::Entries> TapvertStringsFile::parse(std::string_view bytes) {
    if (BinaryPropertyListReader::looksBinary(bytes)) return BinaryPropertyListReader(bytes).parse();
    auto text = decodedText(bytes);
    if (!text) return std::nullopt;
    if (XMLPropertyListReader::looksLikeXML(*text)) return XMLPropertyListReader().parse(*text);
    return Parser(*text).parse();
}

} // namespace tapvert

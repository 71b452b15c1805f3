#include "ads/core/TapvertStringsFile.h"

#include "platform/foundation/GLibPtr.h"

#include <glib.h>

namespace tapvert {

namespace {

// UTF-8 text as the parser wants it: without a byte order mark, converted from UTF-16.
std::optional<std::string> decodedText(std::string_view bytes) {
    auto startsWith = [&](std::string_view prefix) { return bytes.substr(0, prefix.size()) == prefix; };
    std::string text;
    if (startsWith("\xFF\xFE") || startsWith("\xFE\xFF")) {
        const char* encoding = startsWith("\xFF\xFE") ? "UTF-16LE" : "UTF-16BE";
        std::string_view body = bytes.substr(2);
        gsize written = 0;
        platform::GErrorPtr error;
        platform::GCharPtr converted(g_convert(body.data(), static_cast<gssize>(body.size()), "UTF-8", encoding,
                                               nullptr, &written, error.out()));
        if (!converted) return std::nullopt;
        text.assign(converted.get(), written);
    } else {
        if (startsWith("\xEF\xBB\xBF")) bytes.remove_prefix(3);
        text.assign(bytes);
    }
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return std::nullopt;
    return text;
}

void appendCodePoint(std::string& out, gunichar c) {
    // A lone surrogate cannot be written as UTF-8.
    if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
    char buffer[6];
    out.append(buffer, static_cast<size_t>(g_unichar_to_utf8(c, buffer)));
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    std::optional<TapvertStringsFile::Entries> parse() {
        TapvertStringsFile::Entries entries;
        if (!skipSpaceAndComments()) return std::nullopt;
        bool braced = consume('{');
        while (true) {
            if (!skipSpaceAndComments()) return std::nullopt;
            if (atEnd() || (braced && peek() == '}')) break;
            auto key = quoted();
            if (!key || !skipSpaceAndComments() || !consume('=') || !skipSpaceAndComments()) return std::nullopt;
            auto value = quoted();
            if (!value || !skipSpaceAndComments() || !consume(';')) return std::nullopt;
            entries[*key] = std::move(*value);
        }
        if (braced) {
            if (!consume('}') || !skipSpaceAndComments()) return std::nullopt;
        }
        if (!atEnd()) return std::nullopt;
        return entries;
    }

private:
    bool atEnd() const { return position_ >= text_.size(); }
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

} // namespace

std::optional<TapvertStringsFile::Entries> TapvertStringsFile::parse(std::string_view bytes) {
    auto text = decodedText(bytes);
    if (!text) return std::nullopt;
    return Parser(*text).parse();
}

} // namespace tapvert

#pragma once
// DataScanner: a forward-moving cursor over a buffer of bytes holding UTF-8 text, with the
// primitive scans the JSON grammar is built from (one byte, a fixed string, a run of bytes from
// a set, everything up to a string or a set, a number, white space).
//
// It works byte by byte: a "character" here is one byte widened to 16 bits, and set membership
// is tested with the byte's own value (0x80 and above included, never a decoded sequence). Text
// is decoded as UTF-8 only when a scanned run is handed out as a string, and only when the
// caller asks for it.
//
// The scanner never copies the buffer. It views the bytes given to setData(); REQUIRES: they
// stay alive and unchanged while the scanner uses them (or until setData() gives it others).
//
// Every scan that fails returns false, leaves the position where it was and leaves its
// out-parameters untouched; any out-parameter may be null. Nothing here throws or logs.
// One instance is used by one thread at a time; instances share nothing.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "json/CharacterSet.h"

namespace json {

class DataScanner {
public:
    // No buffer: behaves as over an empty one. doubleCharacters() is "0123456789eE-.".
    DataScanner();
    // The scanner over `data` (see setData()).
    explicit DataScanner(std::string_view data);
    virtual ~DataScanner();

    DataScanner(const DataScanner&) = delete;
    DataScanner& operator=(const DataScanner&) = delete;

    // The bytes being scanned.
    std::string_view data() const { return {reinterpret_cast<const char*>(start_), length_}; }
    // Giving the very buffer already held (same address and length) changes nothing, the
    // position included; any other buffer, even one with the same bytes, starts at its first
    // byte. An empty view leaves the scanner as over an empty buffer.
    virtual void setData(std::string_view data);

    // Position as a byte offset from the start.
    std::size_t scanLocation() const { return static_cast<std::size_t>(current_ - start_); }
    // REQUIRES: a location read earlier with scanLocation() (it is clamped to the end).
    void setScanLocation(std::size_t location);
    bool isAtEnd() const { return current_ >= end_; }

    const CharacterSet& doubleCharacters() const { return doubleCharacters_; }
    void setDoubleCharacters(CharacterSet characters);

    // The byte at the position, consuming nothing. At the end: 0, which no grammar rule looks for.
    std::uint16_t currentCharacter() const { return current_ < end_ ? *current_ : 0; }
    // The byte at the position, consumed. At the end: 0, and nothing moves.
    std::uint16_t scanCharacter() { return current_ < end_ ? *current_++ : 0; }
    // True (and one byte consumed) when the byte at the position equals `c`; never for c > 255.
    bool scanCharacter(std::uint16_t c) {
        if (current_ >= end_ || c > 255 || *current_ != c) return false;
        ++current_;
        return true;
    }

    // True when the next strlen(s) bytes equal those of the NUL-terminated UTF-8 text `s`;
    // consumes them and gives `s` as a string. The empty text always matches.
    bool scanUTF8String(const char* s, std::optional<std::u16string>* into);
    // As above with the UTF-8 bytes of `s`; `into` gets `s` itself.
    bool scanString(const std::u16string& s, std::optional<std::u16string>* into);
    // The longest non-empty run of bytes the set holds; `into` gets it decoded as UTF-8
    // (none when the run is not valid UTF-8, though it is consumed all the same).
    bool scanCharactersFromSet(const CharacterSet& set, std::optional<std::u16string>* into);
    // The longest non-empty run of bytes the set does not hold; otherwise as above.
    bool scanUpToCharactersFromSet(const CharacterSet& set, std::optional<std::u16string>* into);
    // Moves to the first occurrence of the UTF-8 bytes of `s` (not consuming it) and gives the
    // bytes before it; an occurrence at the position gives an empty string. The search stops at
    // a NUL byte in the buffer, as strnstr() does, so text behind one is not found.
    bool scanUpToString(const std::u16string& s, std::optional<std::u16string>* into);
    // A non-empty run of doubleCharacters(), valued as its longest leading part that reads as
    // -digits[.digits][(e|E)[-]digits] (0.0 when there is none). The whole run is consumed.
    bool scanNumber(double* into);
    // Consumes space, tab, line feed, vertical tab, form feed and carriage return.
    void skipWhitespace() {
        while (current_ < end_ && isWhitespaceByte(*current_)) ++current_;
    }
    // The bytes from the position to the end, decoded as UTF-8; none when not valid UTF-8.
    std::optional<std::u16string> remainingString() const;

    // The value scanNumber() gives a number run (exposed for tests and for the JSON scanner).
    static double valueOfNumberRun(std::string_view run);

protected:
    static bool isWhitespaceByte(std::uint8_t byte) {
        return byte == ' ' || (byte >= 0x09 && byte <= 0x0D);
    }

    const std::uint8_t* start_ = nullptr;
    const std::uint8_t* end_ = nullptr;
    const std::uint8_t* current_ = nullptr;
    std::size_t length_ = 0;

private:
    CharacterSet doubleCharacters_;
    bool defaultDoubleCharacters_ = true;  // numbers may take the one-pass path of scanNumber()
};

} // namespace json

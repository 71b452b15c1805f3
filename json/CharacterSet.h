#pragma once
// A set of character codes as the byte scanner tests them: the scanner asks about one byte at a
// time, widened to 16 bits, so only codes 0 to 255 can ever be members. A small value type;
// immutable after construction, any thread.

#include <bitset>
#include <cstdint>
#include <string_view>

namespace json {

class CharacterSet {
public:
    CharacterSet() = default;
    // Every character of `characters` is a member (those above 255 cannot be and are dropped).
    explicit CharacterSet(std::u16string_view characters);
    // The characters of `latin1`, each byte taken as the character of that code.
    static CharacterSet fromBytes(std::string_view latin1);

    bool contains(std::uint16_t character) const {
        return character < 256 && members_.test(character);
    }
    CharacterSet inverted() const;

    bool operator==(const CharacterSet&) const = default;

private:
    std::bitset<256> members_;
};

} // namespace json

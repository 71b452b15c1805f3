/*
 * Builds 256-bit membership sets from UTF-16 text, from raw bytes, or as a complement.
 */
#include "json/CharacterSet.h"

namespace json {

CharacterSet::CharacterSet(std::u16string_view characters) {
    for (char16_t c : characters) {
        if (c < 256) members_.set(c);
    }
}

CharacterSet CharacterSet::fromBytes(std::string_view latin1) {
    CharacterSet set;
    for (char c : latin1) set.members_.set(static_cast<unsigned char>(c));
    return set;
}

CharacterSet CharacterSet::inverted() const {
    CharacterSet set;
    // Flips all 256 bits; codes above 255 still fail contains().
    set.members_ = ~members_;
    return set;
}

} // namespace json

#pragma once
// Text from a script or a server on its way to a terminal: control characters could move the
// cursor, rewrite earlier lines or change the terminal's settings, so they are shown as
// escapes instead. Any thread.

#include <string>
#include <string_view>

namespace platform {

// `text` with every control character escaped: \n, \r and \t as such, other C0 controls, DEL
// and bytes that are not UTF-8 as \xNN, the C1 controls (U+0080 to U+009F) and the invisible
// marks that hide or reorder text (zero-width characters, direction overrides, the byte-order
// mark) as \uXXXX. Printable text, UTF-8 included, passes unchanged.
std::string escapeControlCharacters(std::string_view text);

} // namespace platform

#pragma once
// Trimming of white space and line breaks (Unicode separators, tabs, CR, LF, VT, FF, NEL)
// from both ends of UTF-8 text, as the library does with URLs and server texts. Any thread.

#include <string>
#include <string_view>

namespace tapvert {

std::string trimmingWhitespaceAndNewlines(std::string_view text);

} // namespace tapvert

#pragma once
// Fills a localized format ("Call %@?", "Appeler %@ ?") with one text: the first "%@" (or
// "%1$@", as translators may write it) becomes `value`, taken as plain text (a "%@" inside
// `value` is not expanded again). A format without a placeholder is answered unchanged.

#include <string>
#include <string_view>

namespace tapvert {

inline std::string localizedFormat(std::string_view format, std::string_view value) {
    for (std::string_view placeholder : {std::string_view("%1$@"), std::string_view("%@")}) {
        size_t at = format.find(placeholder);
        if (at == std::string_view::npos) continue;
        std::string result(format.substr(0, at));
        result += value;
        result += format.substr(at + placeholder.size());
        return result;
    }
    return std::string(format);
}

} // namespace tapvert

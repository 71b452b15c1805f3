/*
 * Formats the four components as text with three decimals each.
 */
#include "platform/graphics/Color.h"

#include <cstdio>

namespace platform {

std::string Color::description() const {
    char text[96];
    snprintf(text, sizeof text, "RGBA(%.3f, %.3f, %.3f, %.3f)", red, green, blue, alpha);
    return text;
}

} // namespace platform

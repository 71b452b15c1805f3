/*
 * Implements Rect's set operations, insets, rounding and text forms. Every edge test goes through
 * minX/maxX/minY/maxY, so a rect with a negative width or height is treated as its standardized
 * area.
 */
#include "platform/graphics/Geometry.h"

#include <algorithm>
#include <cstdio>

namespace platform {

bool Rect::contains(const Rect& other) const {
    // Shared edges count as inside, so every rect contains itself.
    return other.minX() >= minX() && other.maxX() <= maxX() && other.minY() >= minY() && other.maxY() <= maxY();
}

bool Rect::intersects(const Rect& other) const {
    // Rects that only touch do not intersect. For example, {0,0,10,10} and {10,0,5,5} give right
    // == left, so the intersection is empty.
    return !intersection(other).isEmpty();
}

Rect Rect::intersection(const Rect& other) const {
    double left = std::max(minX(), other.minX());
    double top = std::max(minY(), other.minY());
    double right = std::min(maxX(), other.maxX());
    double bottom = std::min(maxY(), other.maxY());
    // With no overlap, the result is an empty rect at (0, 0), never a negative size.
    if (right <= left || bottom <= top)
        return {};
    return {left, top, right - left, bottom - top};
}

Rect Rect::unionWith(const Rect& other) const {
    // An empty rect adds nothing wherever it lies. The union of {50,50,0,10} and {0,0,10,10} is
    // {0,0,10,10}.
    if (isEmpty())
        return other.standardized();
    if (other.isEmpty())
        return standardized();
    double left = std::min(minX(), other.minX());
    double top = std::min(minY(), other.minY());
    double right = std::max(maxX(), other.maxX());
    double bottom = std::max(maxY(), other.maxY());
    return {left, top, right - left, bottom - top};
}

Rect Rect::insetBy(double dx, double dy) const {
    Rect r = standardized();
    double width = r.size.width - 2 * dx;
    double height = r.size.height - 2 * dy;
    // Insetting past the middle gives an empty rect at (0, 0). For example, {0,0,10,10} inset by 6
    // leaves a width of -2, so the result is {}.
    if (width < 0 || height < 0)
        return {};
    return {r.origin.x + dx, r.origin.y + dy, width, height};
}

Rect Rect::inset(const EdgeInsets& insets) const {
    Rect r = standardized();
    double width = r.size.width - insets.left - insets.right;
    double height = r.size.height - insets.top - insets.bottom;
    if (width < 0 || height < 0)
        return {};
    return {r.origin.x + insets.left, r.origin.y + insets.top, width, height};
}

Rect Rect::integral() const {
    // Min edges are floored and max edges ceiled: {0.5,0.5,1,1} becomes {0,0,2,2}.
    if (isEmpty())
        return {};
    double left = std::floor(minX());
    double top = std::floor(minY());
    return {left, top, std::ceil(maxX()) - left, std::ceil(maxY()) - top};
}

std::string Rect::description() const {
    char text[128];
    // %g drops trailing zeros, so 10.0 prints as 10.
    snprintf(text, sizeof text, "{{%g, %g}, {%g, %g}}", origin.x, origin.y, size.width, size.height);
    return text;
}

std::string describe(Point p) {
    char text[64];
    snprintf(text, sizeof text, "{%g, %g}", p.x, p.y);
    return text;
}

std::string describe(Size s) {
    char text[64];
    snprintf(text, sizeof text, "{%g, %g}", s.width, s.height);
    return text;
}

} // namespace platform

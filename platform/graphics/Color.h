#pragma once
// A colour as red, green, blue and alpha, each 0.0-1.0, not premultiplied. A value; any
// thread may use it.

#include <string>

namespace platform {

struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 0;

    static Color rgba(double r, double g, double b, double a = 1.0) { return {r, g, b, a}; }
    // A grey of brightness `white`.
    static Color white(double white, double alpha) { return {white, white, white, alpha}; }

    static Color black() { return {0, 0, 0, 1}; }
    static Color white() { return {1, 1, 1, 1}; }
    static Color clear() { return {0, 0, 0, 0}; }
    static Color gray() { return {0.5, 0.5, 0.5, 1}; }
    static Color lightGray() { return {2.0 / 3, 2.0 / 3, 2.0 / 3, 1}; }
    static Color darkGray() { return {1.0 / 3, 1.0 / 3, 1.0 / 3, 1}; }
    // The pale blue-grey behind grouped tables and plain screens.
    static Color groupTableViewBackground() { return {0.773, 0.8, 0.831, 1}; }

    Color withAlpha(double a) const { return {red, green, blue, a}; }
    friend bool operator==(const Color&, const Color&) = default;
    std::string description() const;
};

} // namespace platform

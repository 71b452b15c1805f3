#pragma once
// Plain geometry values in points: Point, Size, Rect and EdgeInsets. The y axis grows
// downwards (origin at the top-left corner). Values only; any thread may use them.

#include <cmath>
#include <string>

namespace platform {

struct Point {
    double x = 0;
    double y = 0;

    friend bool operator==(const Point&, const Point&) = default;
    Point operator+(const Point& o) const { return {x + o.x, y + o.y}; }
    Point operator-(const Point& o) const { return {x - o.x, y - o.y}; }
};

struct Size {
    double width = 0;
    double height = 0;

    friend bool operator==(const Size&, const Size&) = default;
};

struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;

    friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(Point o, Size s) : origin(o), size(s) {}
    constexpr Rect(double x, double y, double width, double height) : origin{x, y}, size{width, height} {}

    friend bool operator==(const Rect&, const Rect&) = default;

    // Edges of the standardized rect (a negative width or height counts from the other side).
    double minX() const { return size.width < 0 ? origin.x + size.width : origin.x; }
    double minY() const { return size.height < 0 ? origin.y + size.height : origin.y; }
    double maxX() const { return size.width < 0 ? origin.x : origin.x + size.width; }
    double maxY() const { return size.height < 0 ? origin.y : origin.y + size.height; }
    double midX() const { return (minX() + maxX()) / 2; }
    double midY() const { return (minY() + maxY()) / 2; }
    double width() const { return std::fabs(size.width); }
    double height() const { return std::fabs(size.height); }
    Point center() const { return {midX(), midY()}; }

    // Same area with a non-negative size.
    Rect standardized() const { return {minX(), minY(), width(), height()}; }
    // No area: a width or a height of zero.
    bool isEmpty() const { return size.width == 0 || size.height == 0; }

    // The minimum edges are inside, the maximum edges outside, so that adjacent rects never
    // both contain a point.
    bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    // Whether `other` lies entirely within this rect (edges may touch).
    bool contains(const Rect& other) const;
    // Whether the two share some area.
    bool intersects(const Rect& other) const;

    // The common area; an empty rect at (0, 0) when there is none.
    Rect intersection(const Rect& other) const;
    // The smallest rect holding both; an empty rect does not contribute.
    Rect unionWith(const Rect& other) const;
    // Moves every edge inwards by dx (left and right) and dy (top and bottom); negative grows.
    Rect insetBy(double dx, double dy) const;
    Rect inset(const EdgeInsets& insets) const;
    Rect offsetBy(double dx, double dy) const { return {origin.x + dx, origin.y + dy, size.width, size.height}; }
    // The smallest rect with whole-number edges that holds this one.
    Rect integral() const;

    std::string description() const;
};

std::string describe(Point p);
std::string describe(Size s);

} // namespace platform

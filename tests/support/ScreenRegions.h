#pragma once
// What the program-level tests read from a run: rectangles of a screenshot compared pixel by
// pixel, and whole files the program wrote. Header only; any test may include it.

#include "platform/graphics/Image.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace testsupport {

// A rectangle of the screen in points (screenshots are taken at scale 1).
struct Box {
    int x, y, width, height;
};

// Mean absolute difference (0-1) of the red, green and blue of `a` and `b` within `box`.
inline double difference(const platform::Image& a, const platform::Image& b, Box box) {
    double total = 0;
    for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = box.x; x < box.x + box.width; ++x) {
            platform::Color p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            total += std::fabs(p.red - q.red) + std::fabs(p.green - q.green) + std::fabs(p.blue - q.blue);
        }
    return total / (3.0 * box.width * box.height);
}

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace testsupport

#pragma once
// Helpers for tests that draw into an image and look at its pixels.

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace pixels {

inline ::testing::AssertionResult colorNear(const platform::Color& actual, const platform::Color& expected,
                                            double tolerance = 0.02) {
    bool near = std::fabs(actual.alpha - expected.alpha) <= tolerance &&
                (expected.alpha == 0 || (std::fabs(actual.red - expected.red) <= tolerance &&
                                         std::fabs(actual.green - expected.green) <= tolerance &&
                                         std::fabs(actual.blue - expected.blue) <= tolerance));
    if (near)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.description() << " is not " << expected.description();
}

// Draws with `draw` into a fresh transparent image of `size` points.
inline platform::Image render(platform::Size size, const std::function<void(platform::GraphicsContext&)>& draw,
                              double scale = 1.0) {
    platform::GraphicsContext context(size, scale);
    draw(context);
    return context.makeImage();
}

// Whether any pixel of row y (or column x) is noticeably opaque.
inline bool rowHasInk(const platform::Image& image, int y) {
    for (int x = 0; x < image.pixelWidth(); ++x)
        if (image.pixelColor(x, y).alpha > 0.3)
            return true;
    return false;
}

inline bool columnHasInk(const platform::Image& image, int x) {
    for (int y = 0; y < image.pixelHeight(); ++y)
        if (image.pixelColor(x, y).alpha > 0.3)
            return true;
    return false;
}

} // namespace pixels

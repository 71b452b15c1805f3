#pragma once
// Image: an immutable picture held as premultiplied ARGB pixels in a cairo image surface.
// Copies share the pixels (the surface is reference counted), so an Image is cheap to pass
// around by value. A default-constructed Image is null: it has no pixels, size (0, 0), and
// drawing it draws nothing. Its size is in points: pixels divided by `scale()`.
//
// Decoding (PNG, JPEG, GIF: the first frame) goes through gdk-pixbuf; undecodable bytes give
// a null image, never a crash. Create and use images on one thread at a time.

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace platform {

class Image {
public:
    Image() = default;

    // Decodes PNG, JPEG or GIF bytes. Null when the bytes are not a picture, or a picture
    // larger than maxPixelDimension on a side.
    static Image decode(std::span<const uint8_t> bytes, double scale = 1.0);
    static Image decode(const std::string& bytes, double scale = 1.0);
    // Reads and decodes a file; null when it is missing or undecodable.
    static Image fromFile(const std::string& path, double scale = 1.0);
    // Takes a reference on an ARGB32 image surface (the caller keeps its own). The surface
    // must not be drawn into afterwards.
    static Image fromSurface(cairo_surface_t* surface, double scale = 1.0);

    static constexpr int maxPixelDimension = 8192;

    bool isNull() const { return !surface_; }
    explicit operator bool() const { return !isNull(); }

    Size size() const;          // in points
    double scale() const { return scale_; }
    int pixelWidth() const;
    int pixelHeight() const;

    // The part within `rect` (points, in the image's own coordinates, clipped to the image;
    // edges rounded outwards to whole pixels). Null when nothing is left.
    Image cropped(const Rect& rect) const;

    // PNG encoding; empty / false on failure (a null image has nothing to write).
    std::vector<uint8_t> pngData() const;
    bool writePNG(const std::string& path) const;

    // The colour of one pixel (pixel coordinates), un-premultiplied; clear outside the image.
    Color pixelColor(int x, int y) const;

    // The surface for drawing code in this layer and the shells. Null for a null image.
    cairo_surface_t* surface() const { return surface_.get(); }

    // Whether both share the same pixels.
    bool isSameImage(const Image& other) const { return surface_ == other.surface_; }

private:
    std::shared_ptr<cairo_surface_t> surface_;
    double scale_ = 1.0;
};

} // namespace platform

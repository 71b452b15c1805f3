/*
 * Turns encoded bytes, files and cairo surfaces into Images, and Images back into crops, PNG bytes
 * and pixel colours. Every raw surface passes through adoptSurface, which checks its status and
 * hands ownership to a shared_ptr, so an Image holds either a working ARGB32 surface or nothing.
 * Decoding checks the leading bytes for a known format, feeds them to a gdk-pixbuf loader that
 * refuses oversized pictures while it reads the header, and then repacks the decoded pixbuf into
 * premultiplied ARGB32.
 */
#include "platform/graphics/Image.h"

#include "platform/foundation/GLibPtr.h"

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {
namespace {

std::shared_ptr<cairo_surface_t> adoptSurface(cairo_surface_t* surface) {
    if (!surface)
        return {};
    // cairo constructors report failure with an error surface rather than null, so the status is
    // checked here and the error surface is released instead of being wrapped.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return {};
    }
    return std::shared_ptr<cairo_surface_t>(surface, cairo_surface_destroy);
}

// Only the three formats pictures arrive in; anything else is not handed to a decoder.
const char* formatOf(std::span<const uint8_t> bytes) {
    auto startsWith = [&](const char* magic, size_t length) {
        return bytes.size() >= length && std::memcmp(bytes.data(), magic, length) == 0;
    };
    if (startsWith("\x89PNG\r\n\x1a\n", 8))
        return "png";
    if (startsWith("\xff\xd8\xff", 3))
        return "jpeg";
    if (startsWith("GIF87a", 6) || startsWith("GIF89a", 6))
        return "gif";
    return nullptr;
}

// Connected to the loader's "size-prepared" signal, which reports the picture's dimensions before
// its pixels are allocated; the result goes back through the `tooLarge` flag passed as user data.
// Zero or negative sizes count as too large as well.
void refuseOversizedPicture(GdkPixbufLoader* loader, int width, int height, gpointer tooLarge) {
    if (width <= 0 || height <= 0 || width > Image::maxPixelDimension || height > Image::maxPixelDimension) {
        *static_cast<bool*>(tooLarge) = true;
        // A zero size makes every decoder stop before it allocates the picture.
        gdk_pixbuf_loader_set_size(loader, 0, 0);
    }
}

// Premultiplied native-endian ARGB32, as cairo wants it.
std::shared_ptr<cairo_surface_t> surfaceFromPixbuf(GdkPixbuf* pixbuf) {
    int width = gdk_pixbuf_get_width(pixbuf), height = gdk_pixbuf_get_height(pixbuf);
    int channels = gdk_pixbuf_get_n_channels(pixbuf);
    bool hasAlpha = gdk_pixbuf_get_has_alpha(pixbuf);
    // Only 8-bit samples with at least three colour channels are repacked; other layouts give a
    // null surface, and so a null Image.
    if (gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || channels < 3)
        return {};
    auto surface = adoptSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    if (!surface)
        return {};
    const guint8* source = gdk_pixbuf_read_pixels(pixbuf);
    int sourceStride = gdk_pixbuf_get_rowstride(pixbuf);
    unsigned char* target = cairo_image_surface_get_data(surface.get());
    int targetStride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < height; ++y) {
        const guint8* in = source + static_cast<size_t>(y) * sourceStride;
        // Rows are found by each side's own stride rather than width times channels, since either
        // buffer may pad its rows.
        auto* out = reinterpret_cast<uint32_t*>(target + static_cast<size_t>(y) * targetStride);
        for (int x = 0; x < width; ++x, in += channels) {
            uint32_t a = hasAlpha ? in[3] : 255;
            // Rounded premultiplication, for example a colour value of 200 at alpha 128 gives (200
            // × 128 + 127) / 255 = 100.
            auto premultiply = [a](uint32_t c) { return (c * a + 127) / 255; };
            // Packed as a native 32-bit word with alpha in the top byte, then red, green and blue,
            // which is how cairo lays out ARGB32.
            out[x] = (a << 24) | (premultiply(in[0]) << 16) | (premultiply(in[1]) << 8) | premultiply(in[2]);
        }
    }
    // The pixels were written straight into the surface's memory, so cairo has to be told before
    // it draws from them.
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

// cairo's PNG stream callback: each chunk of encoded bytes is appended to the vector passed as the
// closure, and success is always reported.
cairo_status_t appendToVector(void* closure, const unsigned char* data, unsigned int length) {
    auto* bytes = static_cast<std::vector<uint8_t>*>(closure);
    bytes->insert(bytes->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

Image Image::decode(std::span<const uint8_t> bytes, double scale) {
    const char* format = formatOf(bytes);
    // Bytes without a recognised signature never reach gdk-pixbuf, and a scale of zero or less is
    // refused, since size() divides by it.
    if (!format || scale <= 0)
        return {};
    GErrorPtr error;
    auto loader = adoptGObject(gdk_pixbuf_loader_new_with_type(format, error.out()));
    if (!loader)
        return {};
    bool tooLarge = false;
    // Connected before the write, because the size is reported while the bytes are being written.
    g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(refuseOversizedPicture), &tooLarge);
    bool written = gdk_pixbuf_loader_write(loader.get(), bytes.data(), bytes.size(), error.out());
    // Always closed, even after a failed write, so the loader finishes cleanly.
    GErrorPtr closeError;
    bool closed = gdk_pixbuf_loader_close(loader.get(), closeError.out());
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
    // Any failure, including a refused size, gives a null image even if the loader produced a
    // partial pixbuf.
    if (!written || !closed || tooLarge || !pixbuf)
        return {};
    Image image;
    image.surface_ = surfaceFromPixbuf(pixbuf);
    // When repacking fails, the null image keeps the default scale of 1.0.
    image.scale_ = image.surface_ ? scale : 1.0;
    return image;
}

Image Image::decode(const std::string& bytes, double scale) {
    return decode(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), scale);
}

Image Image::fromFile(const std::string& path, double scale) {
    char* contents = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(path.c_str(), &contents, &length, nullptr))
        return {};
    // Takes ownership of the buffer from g_file_get_contents so that it is freed once decoding
    // returns.
    GCharPtr owned(contents);
    return decode(std::span(reinterpret_cast<const uint8_t*>(contents), length), scale);
}

Image Image::fromSurface(cairo_surface_t* surface, double scale) {
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS || scale <= 0 ||
        cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return {};
    Image image;
    image.scale_ = scale;
    if (cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32) {
        // Takes an extra reference, because the shared_ptr's deleter releases one when the last
        // Image copy goes away, which leaves the caller's own reference untouched.
        image.surface_ = adoptSurface(cairo_surface_reference(surface));
        return image;
    }
    // Other formats are copied into ARGB32 so that every Image reads the same way.
    int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
    auto copy = adoptSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    if (!copy)
        return {};
    cairo_t* cr = cairo_create(copy.get());
    // Painting the source onto the new transparent ARGB32 surface converts its pixels to that
    // format.
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(copy.get());
    image.surface_ = copy;
    return image;
}

int Image::pixelWidth() const {
    return surface_ ? cairo_image_surface_get_width(surface_.get()) : 0;
}

int Image::pixelHeight() const {
    return surface_ ? cairo_image_surface_get_height(surface_.get()) : 0;
}

// Pixels divided by scale: for example, 200 × 100 pixels at scale 2 are 100 × 50 points. A null
// image gives 0 × 0.
Size Image::size() const {
    return {pixelWidth() / scale_, pixelHeight() / scale_};
}

Image Image::cropped(const Rect& rect) const {
    if (!surface_)
        return {};
    // Points become pixels rounded outwards and are then clipped to the image. At scale 2, a rect
    // from x 0.3 to 1.5 gives pixels floor(0.6) = 0 to ceil(3.0) = 3, so the crop is 3 pixels
    // wide.
    int left = std::max(0, static_cast<int>(std::floor(rect.minX() * scale_)));
    int top = std::max(0, static_cast<int>(std::floor(rect.minY() * scale_)));
    int right = std::min(pixelWidth(), static_cast<int>(std::ceil(rect.maxX() * scale_)));
    int bottom = std::min(pixelHeight(), static_cast<int>(std::ceil(rect.maxY() * scale_)));
    if (right <= left || bottom <= top)
        return {};
    auto part = adoptSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, right - left, bottom - top));
    if (!part)
        return {};
    cairo_t* cr = cairo_create(part.get());
    // SOURCE copies the pixels, alpha included, instead of blending them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    // The source is offset by the crop's top-left corner, so that pixel lands at the new surface's
    // origin.
    cairo_set_source_surface(cr, surface_.get(), -left, -top);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(part.get());
    Image image;
    image.surface_ = part;
    image.scale_ = scale_;
    return image;
}

std::vector<uint8_t> Image::pngData() const {
    std::vector<uint8_t> bytes;
    if (!surface_)
        return bytes;
    if (cairo_surface_write_to_png_stream(surface_.get(), appendToVector, &bytes) != CAIRO_STATUS_SUCCESS)
        bytes.clear();
    return bytes;
}

bool Image::writePNG(const std::string& path) const {
    std::vector<uint8_t> bytes = pngData();
    if (bytes.empty())
        return false;
    return g_file_set_contents(path.c_str(), reinterpret_cast<const char*>(bytes.data()),
                               static_cast<gssize>(bytes.size()), nullptr);
}

Color Image::pixelColor(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= pixelWidth() || y >= pixelHeight())
        return Color::clear();
    // Any pending drawing is written to memory before the raw pixels are read.
    cairo_surface_flush(surface_.get());
    const unsigned char* data = cairo_image_surface_get_data(surface_.get());
    int stride = cairo_image_surface_get_stride(surface_.get());
    uint32_t pixel = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride)[x];
    double a = (pixel >> 24) & 0xff;
    // A fully transparent pixel has no recoverable colour, and returning clear here avoids
    // dividing by zero below.
    if (a == 0)
        return Color::clear();
    // Un-premultiplies by dividing the stored value by the alpha byte: 100 at alpha 128 gives
    // 0.78. The clamp to 1.0 absorbs rounding overshoot from premultiplication.
    auto channel = [&](int shift) { return std::min(1.0, ((pixel >> shift) & 0xff) / a); };
    return {channel(16), channel(8), channel(0), a / 255.0};
}

} // namespace platform

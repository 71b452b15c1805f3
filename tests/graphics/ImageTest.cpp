/*
 * Checks platform::Image end to end: decoding PNG, JPEG and GIF bytes, rejecting bytes it cannot
 * or will not decode, PNG round trips through memory and files, cropping in points, and loading
 * the two bundled pictures. Reference bytes come either from gdk-pixbuf encoding a small picture
 * in memory or from fixture files, so the decoder is checked against an independent encoder. Drawn
 * inputs come from pixels::render at a chosen scale, and pixel checks go through colorNear with a
 * per-case tolerance. The tests share no state.
 */
#include "platform/graphics/Image.h"

#include "Pixels.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <glib/gstdio.h>

#include <cmath>
#include <string>
#include <utility>

using platform::Color;
using platform::GraphicsContext;
using platform::Image;
using platform::Rect;
using platform::Size;
using pixels::colorNear;

namespace {

// String-literal concatenation with the build-supplied source directory, ending in a slash so
// callers append only a file name.
const std::string kFixtures = TOLLYWUMP_SOURCE_DIR "/tests/graphics/fixtures/";

// A 4 x 2 picture encoded by gdk-pixbuf itself: left half red, right half blue.
std::string encodeWithPixbuf(const char* type) {
    // FALSE means no alpha channel, so each pixel is three bytes, which the x * 3 offset below
    // relies on.
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 4, 2);
    guchar* data = gdk_pixbuf_get_pixels(pixbuf);
    // Rows may be padded beyond 4 * 3 bytes, so each row is found by the row stride rather than by
    // width times three.
    int stride = gdk_pixbuf_get_rowstride(pixbuf);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            guchar* p = data + y * stride + x * 3;
            // Columns 0 and 1 are pure red and columns 2 and 3 pure blue; the test samples x = 0
            // and x = 3, away from the seam between them.
            p[0] = x < 2 ? 255 : 0;
            p[1] = 0;
            p[2] = x < 2 ? 0 : 255;
        }
    gchar* buffer = nullptr;
    gsize size = 0;
    // JPEG is saved at quality 100 to stay within its looser tolerance; the option list is
    // key/value strings ending in nullptr, and other types pass none.
    gboolean saved = std::string(type) == "jpeg"
                         ? gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, type, nullptr, "quality", "100", nullptr)
                         : gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, type, nullptr, nullptr);
    g_object_unref(pixbuf);
    // A failed save gives an empty string, which the decode test asserts against first, so an
    // encoder failure is not mistaken for a decode failure.
    std::string bytes = saved ? std::string(buffer, size) : std::string();
    // buffer stays nullptr when saving fails, and g_free accepts null.
    g_free(buffer);
    return bytes;
}

std::string readFile(const std::string& path) {
    gchar* contents = nullptr;
    gsize length = 0;
    // A missing or unreadable file gives an empty string rather than an error.
    if (!g_file_get_contents(path.c_str(), &contents, &length, nullptr))
        return {};
    std::string bytes(contents, length);
    g_free(contents);
    return bytes;
}

} // namespace

TEST(ImageTest, DecodesPngJpegAndGif) {
    struct Case {
        const char* name;
        std::string bytes;
        double tolerance;
    } cases[] = {
        {"png", encodeWithPixbuf("png"), 0.01},
        {"jpeg", encodeWithPixbuf("jpeg"), 0.2},  // lossy
        {"gif", readFile(kFixtures + "two-colours.gif"), 0.01},
    };
    for (const Case& c : cases) {
        // An ASSERT inside the loop ends the whole test at the first failing case; the streamed
        // name tells which format it was.
        ASSERT_FALSE(c.bytes.empty()) << c.name;
        Image image = Image::decode(c.bytes);
        ASSERT_FALSE(image.isNull()) << c.name;
        // With no scale passed, the size in points matches the 4 x 2 pixels encoded above.
        EXPECT_EQ(image.size(), (Size{4, 2})) << c.name;
        EXPECT_TRUE(colorNear(image.pixelColor(0, 0), Color::rgba(1, 0, 0), c.tolerance)) << c.name;
        EXPECT_TRUE(colorNear(image.pixelColor(3, 0), Color::rgba(0, 0, 1), c.tolerance)) << c.name;
    }
    // The GIF's transparent index comes through as transparency.
    Image gif = Image::fromFile(kFixtures + "two-colours.gif");
    // Compared exactly with 0, so the transparent pixel must be fully clear, not merely faint.
    EXPECT_EQ(gif.pixelColor(3, 1).alpha, 0);
    // operator== rather than colorNear, so the fixture's opaque blue must come through exactly.
    EXPECT_EQ(gif.pixelColor(2, 1), Color::rgba(0, 0, 1));
}

TEST(ImageTest, UndecodableBytesGiveANullImage) {
    // A valid PNG whose first half is reused below as truncated input.
    std::string png = encodeWithPixbuf("png");
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"text", "<html>not a picture</html>"},
        {"png signature, then rubbish", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(200, '\x7f')},
        {"truncated png", png.substr(0, png.size() / 2)},
        {"gif header only", "GIF89a"},
        {"jpeg marker only", "\xff\xd8\xff"},
        {"a format we do not take (bmp)", encodeWithPixbuf("bmp")},
        {"a header claiming 20000 x 20000 pixels", readFile(kFixtures + "huge-header.png")},
    };
    for (const Case& c : cases) {
        Image image = Image::decode(c.bytes);
        EXPECT_TRUE(image.isNull()) << c.name;
        // A null image also reports zero size, so callers may test either.
        EXPECT_EQ(image.size(), (Size{0, 0})) << c.name;
    }
    EXPECT_TRUE(Image::fromFile(kFixtures + "no-such-picture.png").isNull());

    // A null image draws nothing and writes nothing.
    Image null;
    EXPECT_TRUE(null.pngData().empty());
    // Failure is reported through the bool result.
    EXPECT_FALSE(null.writePNG("/tmp/never-written.png"));
    EXPECT_TRUE(null.cropped({0, 0, 1, 1}).isNull());
    GraphicsContext context(Size{4, 4});
    context.drawImage(null, Rect{0, 0, 4, 4});
    // A fresh context is transparent, so alpha 0 at (1, 1) after drawImage shows the null image
    // drew nothing.
    EXPECT_EQ(context.makeImage().pixelColor(1, 1).alpha, 0);
}

TEST(ImageTest, PngRoundTripThroughBytesAndFiles) {
    // 8 x 6 points at scale 2.0 gives 16 x 12 pixels; the right half is red at alpha 0.5, so the
    // PNG must keep partial alpha.
    Image drawn = pixels::render({8, 6}, [](GraphicsContext& c) {
        c.setFillColor(Color::rgba(0.2, 0.6, 0.4, 1));
        c.fillRect({0, 0, 4, 6});
        c.setFillColor(Color::rgba(1, 0, 0, 0.5));
        c.fillRect({4, 0, 4, 6});
    }, 2.0);

    // Passing the same scale back makes size() report points again: 16 pixels / 2.0 = 8 points
    // wide.
    Image decoded = Image::decode(drawn.pngData(), 2.0);
    ASSERT_FALSE(decoded.isNull());
    EXPECT_EQ(decoded.size(), (Size{8, 6}));
    EXPECT_EQ(decoded.pixelWidth(), 16);
    // Pixel (1, 1) is in the left fill; pixel (12, 3) is at point x = 6, in the right fill.
    EXPECT_TRUE(colorNear(decoded.pixelColor(1, 1), Color::rgba(0.2, 0.6, 0.4, 1)));
    EXPECT_TRUE(colorNear(decoded.pixelColor(12, 3), Color::rgba(1, 0, 0, 0.5)));

    // g_mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable char array.
    char pattern[] = "/tmp/image-test.XXXXXX";
    std::string directory = g_mkdtemp(pattern);
    std::string path = directory + "/picture.png";
    ASSERT_TRUE(drawn.writePNG(path));
    Image fromFile = Image::fromFile(path);
    EXPECT_EQ(fromFile.pixelWidth(), 16);
    // (15, 11) is the bottom-right pixel of the 16 x 12 image, inside the half-transparent red.
    EXPECT_TRUE(colorNear(fromFile.pixelColor(15, 11), Color::rgba(1, 0, 0, 0.5)));
    // The file goes first because g_rmdir removes only empty directories.
    g_remove(path.c_str());
    g_rmdir(directory.c_str());
    // The parent directory no longer exists, so writing there must fail rather than create
    // directories.
    EXPECT_FALSE(drawn.writePNG(directory + "/gone/picture.png"));
}

TEST(ImageTest, CropCutsARectInPoints) {
    // 10 x 10 points at scale 2 is 20 x 20 pixels: pixel columns 0 and 1 are red, the rest blue.
    Image image = pixels::render({10, 10}, [](GraphicsContext& c) {
        c.setFillColor(Color::rgba(1, 0, 0));
        c.fillRect({0, 0, 1, 10});  // the leftmost column
        c.setFillColor(Color::rgba(0, 0, 1));
        c.fillRect({1, 0, 9, 10});
    }, 2.0);

    // The crop rect is in points: one point wide becomes two pixels at scale 2, and the cropped
    // image keeps that scale.
    Image column = image.cropped({0, 0, 1, 10});
    EXPECT_EQ(column.size(), (Size{1, 10}));
    EXPECT_EQ(column.pixelWidth(), 2);
    // (1, 19) is the last pixel row of the 2 x 20 pixel column.
    EXPECT_TRUE(colorNear(column.pixelColor(1, 19), Color::rgba(1, 0, 0)));

    // Clipped to the picture; nothing left gives a null image.
    Image corner = image.cropped({8, 8, 5, 5});
    // {8, 8, 5, 5} reaches 13 but the picture ends at 10, so it is clipped to 2 x 2 points.
    EXPECT_EQ(corner.size(), (Size{2, 2}));
    EXPECT_TRUE(colorNear(corner.pixelColor(0, 0), Color::rgba(0, 0, 1)));
    // Starting at x = 20, past the 10-point width, leaves no overlap; a zero-width rect likewise
    // gives a null image.
    EXPECT_TRUE(image.cropped({20, 0, 5, 5}).isNull());
    EXPECT_TRUE(image.cropped({2, 2, 0, 5}).isNull());
}

TEST(ImageTest, TheApplicationsPicturesDecodeAtTheScreensWidth) {
    Image normal = Image::fromFile(TOLLYWUMP_SOURCE_DIR "/resources/Tollywump.jpg");
    Image weird = Image::fromFile(TOLLYWUMP_SOURCE_DIR "/resources/Weird Tollywump.png");
    ASSERT_FALSE(normal.isNull());
    ASSERT_FALSE(weird.isNull());
    EXPECT_EQ(normal.size(), (Size{320, 412}));
    EXPECT_EQ(weird.size(), (Size{320, 412}));
    // Opaque everywhere, and plainly different on the belly, where presses land.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{319, 411}, std::pair{238, 334}}) {
        EXPECT_EQ(normal.pixelColor(x, y).alpha, 1);
        EXPECT_EQ(weird.pixelColor(x, y).alpha, 1);
    }
    Color a = normal.pixelColor(238, 334), b = weird.pixelColor(238, 334);
    // Sum of absolute channel differences, each in 0 to 1, so the total ranges 0 to 3; above 0.3
    // is a visible difference at that spot.
    EXPECT_GT(std::fabs(a.red - b.red) + std::fabs(a.green - b.green) + std::fabs(a.blue - b.blue), 0.3);
}

// The image cache: PNG files by name, their age on the manual clock, and names that are refused.

#include "ads/core/TapvertImageCache.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "tests/adscore/AdCoreFixture.h"

#include <cairo.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <filesystem>

using platform::Color;
using platform::Image;
using tapvert::TapvertImageCache;

namespace adscoretest {
namespace {

// Paints a 4x3 ARGB32 surface a single colour and builds an Image from it; the surface is released
// once the image has been made.
Image solidImage(double red, double green, double blue) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 3);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, red, green, blue);
    cairo_paint(cr);
    cairo_destroy(cr);
    Image image = Image::fromSurface(surface);
    cairo_surface_destroy(surface);
    return image;
}

class ImageCacheTest : public AdCoreTest {
protected:
    // The shared singleton; the fixture resets it before and after each test.
    static std::shared_ptr<TapvertImageCache> cache() { return TapvertImageCache::sharedCache(); }
    static std::string pathOf(const std::string& name) {
        return TapvertImageCache::imageCacheDirectory() + "/" + name;
    }
    // Sets both the access and the modification time to whole seconds; an ASSERT failure here
    // returns only from this helper.
    static void setFileDate(const std::string& path, double seconds) {
        timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
    // The manual clock on a whole second of real time, so file dates and the clock compare exactly.
    static double startClockAtRealTime() {
        // Rounded down because setFileDate writes no nanoseconds; with the clock on the same whole
        // second, the file's age equals exactly how far the clock has been advanced.
        double now = std::floor(std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count());
        platform::RunLoop::main().useManualClock(now);
        return now;
    }
};

TEST_F(ImageCacheTest, StoresPNGFilesByNameAndReplacesThem) {
    // The cache lives under the documents override that the fixture set.
    EXPECT_EQ(TapvertImageCache::imageCacheDirectory(), documents_ + "/tapvert/image_cache");
    EXPECT_FALSE(cache()->imageIsInCache("back"));
    EXPECT_TRUE(cache()->fetchImageNamed("back").isNull());

    cache()->storeImage(solidImage(1, 0, 0), "back");
    auto bytes = platform::FileSystem::readFile(pathOf("back"));
    ASSERT_TRUE(bytes);
    // The stored file begins with the 8-byte PNG signature.
    EXPECT_EQ(bytes->substr(0, 8), "\x89PNG\r\n\x1A\n");
    EXPECT_TRUE(cache()->imageIsInCache("back"));
    Image red = cache()->fetchImageNamed("back");
    ASSERT_FALSE(red.isNull());
    EXPECT_EQ(red.pixelWidth(), 4);
    EXPECT_EQ(red.pixelColor(1, 1), Color::rgba(1, 0, 0));

    // Storing under an existing name replaces the earlier image.
    cache()->storeImage(solidImage(0, 0, 1), "back");
    EXPECT_EQ(cache()->fetchImageNamed("back").pixelColor(1, 1), Color::rgba(0, 0, 1));
}

TEST_F(ImageCacheTest, FileIsFreshUntilItsMaximumAgeOnTheClock) {
    double now = startClockAtRealTime();
    cache()->storeImage(solidImage(0, 1, 0), "forward");
    // Dating the file at the clock's start makes its age exactly the amount the clock is later
    // advanced.
    setFileDate(pathOf("forward"), now);

    // 3141592 s after the file date the image still counts as cached; one second more and it is
    // stale, so the limit is inclusive.
    platform::RunLoop::main().advance(3141592);
    EXPECT_TRUE(cache()->imageIsInCache("forward"));
    platform::RunLoop::main().advance(1);
    EXPECT_FALSE(cache()->imageIsInCache("forward"));
    // Expired is not deleted: the image is still there to show.
    EXPECT_EQ(cache()->fetchImageNamed("forward").pixelColor(0, 0), Color::rgba(0, 1, 0));
}

// A file dated a day ahead counts as fresh; a file dated 3141593 s back is one second past the
// limit until it is stored again.
TEST_F(ImageCacheTest, FutureDateIsFreshAndStoringAgainRefreshes) {
    double now = startClockAtRealTime();
    cache()->storeImage(solidImage(0, 1, 0), "future");
    setFileDate(pathOf("future"), now + 86400);
    EXPECT_TRUE(cache()->imageIsInCache("future"));

    cache()->storeImage(solidImage(0, 1, 0), "old");
    setFileDate(pathOf("old"), now - 3141593);
    EXPECT_FALSE(cache()->imageIsInCache("old"));
    // Storing again rewrites the file, which gives it a fresh date.
    cache()->storeImage(solidImage(1, 1, 0), "old");
    EXPECT_TRUE(cache()->imageIsInCache("old"));
}

// Covers empty, "." and "..", parent and subfolder paths, an absolute path, and a 14-character
// name with an embedded NUL before "../outside".
TEST_F(ImageCacheTest, NamesThatLeaveTheCacheDirectoryAreRefusedAndLoggedOnce) {
    // A picture just outside the cache: a refused name must not reach it.
    std::string outside = documents_ + "/tapvert/outside";
    ASSERT_TRUE(platform::FileSystem::isDirectory(TapvertImageCache::imageCacheDirectory()));
    // A real picture just outside the cache, so a fetch through "../outside" would find something
    // if the refused name got through.
    ASSERT_TRUE(solidImage(1, 1, 1).writePNG(outside));
    const std::string names[] = {"", ".", "..", "../outside", "../escaped", "sub/name", "/tmp/absolute",
                                 std::string("nul\0../outside", 14)};
    platform::LogCapture log;
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        cache()->storeImage(solidImage(1, 0, 0), name);
        EXPECT_FALSE(cache()->imageIsInCache(name));
        EXPECT_TRUE(cache()->fetchImageNamed(name).isNull());
        // Each name is stored twice, yet the log must hold one message per name.
        cache()->storeImage(solidImage(1, 0, 0), name);
    }
    EXPECT_FALSE(platform::FileSystem::fileExists(documents_ + "/tapvert/escaped"));
    EXPECT_FALSE(platform::FileSystem::fileExists("/tmp/absolute"));
    // No refused name may leave a file inside the cache either.
    EXPECT_TRUE(platform::FileSystem::listDirectory(TapvertImageCache::imageCacheDirectory()).empty());
    EXPECT_EQ(log.messages().size(), std::size(names));
    EXPECT_TRUE(log.contains("TapvertImageCache: refusing image name \"../outside\""));

    // An ordinary name still works.
    cache()->storeImage(solidImage(1, 0, 0), "back_disable");
    EXPECT_TRUE(cache()->imageIsInCache("back_disable"));
}

} // namespace
} // namespace adscoretest

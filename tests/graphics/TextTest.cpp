/*
 * Tests fonts and text: font names resolve through fontconfig to a sans family of the right
 * weight, Font::sizeOf measures a single line or wraps within a bounding size,
 * GraphicsContext::drawText puts ink only inside its rect and in the fill colour, and Pango
 * layouts find faces for CJK scripts and emoji. Drawing and measuring are tied together: sizes
 * returned by drawText are compared with sizeOf, and ink positions are checked against multiples
 * of lineHeight. Pixels count as ink through rowHasInk and columnHasInk, which need alpha above
 * 0.3.
 */
#include "platform/graphics/Font.h"
#include "platform/graphics/GraphicsContext.h"

#include "Pixels.h"

#include "platform/graphics/TextLayout.h"

#include <gtest/gtest.h>

#include <cmath>

using platform::Color;
using platform::Font;
using platform::GraphicsContext;
using platform::LineBreakMode;
using platform::Rect;
using platform::Size;

namespace {

// Short words, so wrapping at two thirds of its one-line width breaks at a space.
const std::string kText = "Ads by Tapvert today";

// Accepts either of the two families fontconfig may choose on a given machine.
bool isHelveticaSubstitute(const std::string& family) {
    return family == "Nimbus Sans" || family == "Liberation Sans";
}

} // namespace

TEST(FontTest, NamesResolveThroughFontconfig) {
    // helveticaLike says whether the resolved family must be one of the two substitutes; bold
    // marks names whose suffix asks for bold.
    struct Case {
        const char* name;
        bool helveticaLike;
        bool bold;
    } cases[] = {
        {"Helvetica", true, false},
        {"Helvetica-Bold", true, true},
        {"Arial-BoldMT", true, true},
        {"ArialMT", true, false},
    };
    for (const Case& c : cases) {
        Font font(c.name, 13);
        EXPECT_EQ(isHelveticaSubstitute(font.resolvedFamily()), c.helveticaLike) << c.name << ": " << font.resolvedFamily();
        EXPECT_EQ(font.isBold(), c.bold) << c.name;
        // pointSize stays the requested 13 whatever family is resolved.
        EXPECT_EQ(font.pointSize(), 13);
    }
    EXPECT_TRUE(isHelveticaSubstitute(Font::systemFont(12).resolvedFamily()));
    EXPECT_TRUE(Font::boldSystemFont(12).isBold());
    // An unknown family still gives a usable face.
    Font unknown("NoSuchFamily-Bold", 10);
    EXPECT_FALSE(unknown.resolvedFamily().empty());
    EXPECT_GT(unknown.sizeOf("abc").width, 0);
}

TEST(FontTest, MeasuresOneLineAndWrapsAtWordsWithinAWidth) {
    Font font("Helvetica-Bold", 13);
    // Between 13 and 20 for a 13-point font, leaving room for ascent, descent and spacing.
    double line = font.lineHeight();
    EXPECT_GT(line, 13);
    EXPECT_LT(line, 20);

    Size oneLine = font.sizeOf(kText);
    // A single line's height is the line height rounded up to whole points.
    EXPECT_EQ(oneLine.height, std::ceil(line));
    // More than three times its first word's width, so the text was measured unwrapped.
    EXPECT_GT(oneLine.width, font.sizeOf("Ads").width * 3);

    // Roomy enough: the same single line. Two thirds of the width: two lines.
    EXPECT_EQ(font.sizeOf(kText, Size{oneLine.width + 10, 48}), oneLine);
    // Two thirds of the one-line width forces one break; the height is ceil(2 * line), not 2 *
    // ceil(line).
    Size wrapped = font.sizeOf(kText, Size{oneLine.width * 2 / 3, 48});
    EXPECT_EQ(wrapped.height, std::ceil(2 * line));
    EXPECT_LE(wrapped.width, oneLine.width * 2 / 3);
    EXPECT_GT(wrapped.width, 24);  // 24 is the height threshold a single line stays under

    // Only the lines that fit the height count, but never fewer than one.
    EXPECT_EQ(font.sizeOf(kText, Size{oneLine.width * 2 / 3, line * 1.5}).height, std::ceil(line));
    EXPECT_EQ(font.sizeOf(kText, Size{oneLine.width * 2 / 3, 1}).height, std::ceil(line));
    // A word longer than the width breaks between letters.
    EXPECT_GE(font.sizeOf("Tollywumptollywump", Size{30, 200}).height, std::ceil(3 * line));
    // Empty text measures zero in both directions, not one empty line.
    EXPECT_EQ(font.sizeOf("", Size{100, 100}), (Size{0, 0}));

    // TruncateTail keeps one line and shortens it to fit 60 points.
    Size truncated = font.sizeOf(kText, 60, LineBreakMode::TruncateTail);
    EXPECT_LE(truncated.width, 60);
    EXPECT_EQ(truncated.height, std::ceil(line));
}

TEST(TextDrawingTest, WrapsIntoTheRectInTheFillColour) {
    Font font("Helvetica", 13);
    const double line = font.lineHeight();
    // Two thirds of the one-line width makes the text wrap onto two lines.
    const double width = font.sizeOf(kText).width * 2 / 3;
    // 100 points tall, more than the 60-point image, so only the width limits the layout.
    const Rect box(10, 5, width, 100);

    Size drawnSize;
    platform::Image image = pixels::render({200, 60}, [&](GraphicsContext& c) {
        c.setFillColor(Color::rgba(1, 0, 0));
        drawnSize = c.drawText(kText, box, font);
    });
    // drawText returns the laid-out size, which must match sizeOf bounded by the rect's size.
    EXPECT_EQ(drawnSize, font.sizeOf(kText, box.size));

    // Half-open range of rows; both ends are rounded down.
    auto inkInRows = [&](double from, double to) {
        for (int y = static_cast<int>(from); y < static_cast<int>(to); ++y)
            if (pixels::rowHasInk(image, y))
                return true;
        return false;
    };
    EXPECT_FALSE(inkInRows(0, box.minY()));
    EXPECT_TRUE(inkInRows(box.minY(), box.minY() + line));            // first line
    EXPECT_TRUE(inkInRows(box.minY() + line, box.minY() + 2 * line)); // second line
    // The +1 allows one row of slack below the second line.
    EXPECT_FALSE(inkInRows(box.minY() + 2 * line + 1, 60));
    // From one past the rect's right edge rounded up to the image's edge; column ceil(maxX) itself
    // is left as slack for antialiasing.
    for (int x = static_cast<int>(std::ceil(box.maxX())) + 1; x < 200; ++x)
        ASSERT_FALSE(pixels::columnHasInk(image, x)) << "ink right of the rect at x " << x;
    // Columns 0 to 8; column 9, next to the rect at x = 10, is slack.
    for (int x = 0; x < 9; ++x)
        ASSERT_FALSE(pixels::columnHasInk(image, x)) << "ink left of the rect at x " << x;

    // The ink is the fill colour.
    bool sawSolidRed = false;
    // Only nearly opaque pixels are tested, since edge pixels blend toward transparency; one solid
    // red pixel ends both loops.
    for (int y = 0; y < 60 && !sawSolidRed; ++y)
        for (int x = 0; x < 200 && !sawSolidRed; ++x)
            if (image.pixelColor(x, y).alpha > 0.95)
                sawSolidRed = pixels::colorNear(image.pixelColor(x, y), Color::rgba(1, 0, 0), 0.05);
    EXPECT_TRUE(sawSolidRed);
}

TEST(TextDrawingTest, DrawsOnlyTheLinesThatFitAndOneLineAtAPoint) {
    Font font("Helvetica", 13);
    const double line = font.lineHeight();
    const double width = font.sizeOf(kText).width * 2 / 3;

    platform::Image clipped = pixels::render({200, 60}, [&](GraphicsContext& c) {
        // One line plus 2 points tall, so the second line must be left out entirely, not drawn in
        // part.
        c.drawText(kText, Rect{0, 0, width, line + 2}, font);
    });
    bool secondLine = false;
    // Starts at line + 1, past the last row the first line can reach.
    for (int y = static_cast<int>(line) + 1; y < 60; ++y)
        secondLine |= pixels::rowHasInk(clipped, y);
    EXPECT_FALSE(secondLine);

    platform::Image atPoint = pixels::render({300, 60}, [&](GraphicsContext& c) {
        // Drawing at a point has no width bound, so the size equals the unconstrained one-line
        // measure.
        Size size = c.drawText(kText, platform::Point{20, 30}, font);
        EXPECT_EQ(size, font.sizeOf(kText));
    });
    // The point is the text's top-left: row 29 above it is empty and the middle of the line has
    // ink.
    EXPECT_FALSE(pixels::rowHasInk(atPoint, 29));
    EXPECT_TRUE(pixels::rowHasInk(atPoint, 30 + static_cast<int>(line / 2)));
    EXPECT_FALSE(pixels::rowHasInk(atPoint, 30 + static_cast<int>(std::ceil(line)) + 1));
    // Ink at x = 20 + width, past where the wrapped text would end, shows the text ran on as one
    // line.
    EXPECT_TRUE(pixels::columnHasInk(atPoint, 20 + static_cast<int>(width)));  // not wrapped
}

// Chinese, Japanese, Korean and emoji have faces (no hex boxes), and emoji draw in colour.
TEST(TextDrawingTest, OtherScriptsAndEmojiHaveFacesAndEmojiDrawInColour) {
    const char* texts[] = {"\u4e2d\u6587\u5e7f\u544a", "\u65e5\u672c\u8a9e\u306e\u30c6\u30ad\u30b9\u30c8",
                           "\ud55c\uad6d\uc5b4 \uad11\uace0", "\U0001F600\U0001F355\U0001F3B5"};
    for (const char* text : texts) {
        auto layout = platform::text::makeLayout(platform::text::measuringContext(), text, Font("Helvetica", 13), -1,
                                                 LineBreakMode::WordWrap, platform::TextAlignment::Left);
        // Pango counts glyphs no face could supply; zero means a face was found for every
        // character.
        EXPECT_EQ(pango_layout_get_unknown_glyphs_count(layout.get()), 0) << text;
    }

    // Scale 2 makes the 60 x 30 point canvas 120 x 60 pixels.
    GraphicsContext context(Size{60, 30}, 2.0);
    context.setFillColor(Color::white());
    context.fillRect(Rect(0, 0, 60, 30));
    // A black fill on white means any yellow must come from the glyph's own colours.
    context.setFillColor(Color::black());
    context.drawText("\U0001F600", Rect(0, 0, 60, 30), Font("Helvetica", 20));
    platform::Image image = context.makeImage();
    int yellow = 0;
    for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = 0; x < image.pixelWidth(); ++x) {
            Color c = image.pixelColor(x, y);
            // Strong red and green with little blue reads as yellow; the test needs more than 100
            // of the 7200 pixels.
            yellow += c.red > 0.8 && c.green > 0.6 && c.blue < 0.4;
        }
    EXPECT_GT(yellow, 100) << "the face is drawn in its own colours, not in the fill colour";
}

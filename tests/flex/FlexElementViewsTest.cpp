// The flex element views' drawing, read at probe pixels: the gradient over white and the
// two-tone bevel around a clipped picture.

#include "ads/flex/TapvertGradientView.h"
#include "ads/flex/TapvertImageView.h"
#include "ads/flex/TapvertLabelView.h"
#include "platform/graphics/Font.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/GraphicsContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace platform;
using tapvert::TapvertGradientView;
using tapvert::TapvertImageView;

namespace {

::testing::AssertionResult near(const Color& actual, const Color& expected, double tolerance = 0.03) {
    if (std::fabs(actual.red - expected.red) <= tolerance && std::fabs(actual.green - expected.green) <= tolerance &&
        std::fabs(actual.blue - expected.blue) <= tolerance && std::fabs(actual.alpha - expected.alpha) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << actual.description() << ", expected " << expected.description();
}

Image picture(const std::shared_ptr<View>& view) { return view->snapshot(1.0, RunLoop::main().now()); }

const Color kRed = Color::rgba(1, 0, 0, 1);
const Color kWhite = Color::white();

struct GradientCase {
    float initialAlpha;
    float endPointY;
    int y;          // probe row of a 10 x 100 view
    Color expected; // red over white at that row
};

std::ostream& operator<<(std::ostream& out, const GradientCase& c) {
    return out << "alpha " << c.initialAlpha << " end " << c.endPointY << " row " << c.y;
}

class GradientViewDrawing : public ::testing::TestWithParam<GradientCase> {};

TEST_P(GradientViewDrawing, FadesFromTheTopEdgeToTheFullColourAtTheEndPoint) {
    const GradientCase& c = GetParam();
    auto view = std::make_shared<TapvertGradientView>(Rect(0, 0, 10, 100), kRed, c.initialAlpha, c.endPointY);
    EXPECT_TRUE(near(picture(view).pixelColor(5, c.y), c.expected))
        << "alpha " << c.initialAlpha << ", end " << c.endPointY << ", row " << c.y;
}

// Red at alpha a over white is (1, 1 - a, 1 - a).
Color redAt(double alpha) { return Color::rgba(1, 1 - alpha, 1 - alpha, 1); }

INSTANTIATE_TEST_SUITE_P(
    ProbePixels, GradientViewDrawing,
    ::testing::Values(GradientCase{0.0f, 0.5f, 0, redAt(0.005)},   // white at the top edge
                      GradientCase{0.0f, 0.5f, 25, redAt(0.51)},   // half way to the end point
                      GradientCase{0.0f, 0.5f, 50, kRed},          // the full colour from the end point
                      GradientCase{0.0f, 0.5f, 99, kRed},          // and below it
                      GradientCase{0.0f, 1.0f, 50, redAt(0.505)},  // an end point of 1 fades over the height
                      GradientCase{0.0f, 0.0f, 1, kRed},           // 0: the colour right below the top
                      GradientCase{0.5f, 0.4375f, 0, redAt(0.5)},  // the defaults start half faded
                      GradientCase{0.5f, 0.4375f, 60, kRed}));

class BevelledImage : public ::testing::Test {
protected:
    // A 40 x 40 bevelled image view of a blue picture, bevel width 2 and radius 6, black
    // dark and white light strokes, meeting at `m`, drawn over green so that what is left
    // transparent shows.
    Image draw(float m) {
        GraphicsContext pictureContext({40, 40}, 1.0);
        pictureContext.setFillColor(kBlue);
        pictureContext.fillRect(Rect(0, 0, 40, 40));
        auto view = std::make_shared<TapvertImageView>(Rect(0, 0, 40, 40));
        view->setImage(pictureContext.makeImage());
        view->setBeveled(true);
        view->setBevelWidth(2);
        view->setBevelRadius(6);
        view->setBevelCornerMeetingPoint(m);
        view->setBevelDarkColor(Color::black());
        view->setBevelLightColor(kWhite);
        auto backdrop = std::make_shared<View>(Rect(0, 0, 40, 40));
        backdrop->setBackgroundColor(kGreen);
        backdrop->addSubview(view);
        image = backdrop->snapshot(kScale, RunLoop::main().now());
        return image;
    }
    // The colour at a point, read at four pixels per point so that edges fall between probes.
    Color at(double x, double y) const { return image.pixelColor(int(x * kScale), int(y * kScale)); }
    static constexpr double kScale = 4;
    Image image;
    const Color kBlue = Color::rgba(0, 0, 1, 1);
    const Color kGreen = Color::rgba(0, 1, 0, 1);
};

TEST_F(BevelledImage, DarkAboveAndLeftLightBelowAndRightPictureClippedToRoundedInnerRect) {
    draw(0.5f);
    EXPECT_TRUE(near(at(20, 0.5), Color::black())) << "top edge: the stroke's outer edge is the bounds'";
    EXPECT_TRUE(near(at(0.5, 20), Color::black())) << "left edge";
    EXPECT_TRUE(near(at(20, 39.5), kWhite)) << "bottom edge";
    EXPECT_TRUE(near(at(39.5, 20), kWhite)) << "right edge";
    EXPECT_TRUE(near(at(20, 2.5), kBlue)) << "the picture starts right inside the 2-point stroke";
    EXPECT_TRUE(near(at(20, 20), kBlue));
    // (3.9, 3.9) lies inside the inset rect but outside its corner of radius 8, and inside the
    // stroke's corner: neither picture nor bevel covers it.
    EXPECT_TRUE(near(at(3.9, 3.9), kGreen));
    EXPECT_TRUE(near(at(36.1, 36.1), kGreen));
    // The top-right corner turns from dark to light on its diagonal.
    EXPECT_TRUE(near(at(34.8, 1.3), Color::black(), 0.3)) << "near the top";
    EXPECT_TRUE(near(at(38.7, 5.2), kWhite, 0.3)) << "near the right";
    // And the bottom-left corner from light to dark.
    EXPECT_TRUE(near(at(5.2, 38.7), kWhite, 0.3)) << "near the bottom";
    EXPECT_TRUE(near(at(1.3, 34.8), Color::black(), 0.3)) << "near the left";
}

TEST_F(BevelledImage, MeetingPointZeroMakesTheTopRightCornerLightAndTheBottomLeftDark) {
    draw(0.0f);
    EXPECT_TRUE(near(at(34.8, 1.3), kWhite, 0.3));
    EXPECT_TRUE(near(at(38.7, 5.2), kWhite, 0.3));
    EXPECT_TRUE(near(at(5.2, 38.7), Color::black(), 0.3));
    EXPECT_TRUE(near(at(1.3, 34.8), Color::black(), 0.3));
}

TEST(PlainImage, FillsItsBoundsWithThePicture) {
    GraphicsContext pictureContext({4, 4}, 1.0);
    pictureContext.setFillColor(kRed);
    pictureContext.fillRect(Rect(0, 0, 4, 2));
    pictureContext.setFillColor(Color::rgba(0, 0, 1, 1));
    pictureContext.fillRect(Rect(0, 2, 4, 2));
    auto view = std::make_shared<TapvertImageView>(Rect(0, 0, 40, 40));
    view->setImage(pictureContext.makeImage());
    Image image = picture(view);
    EXPECT_TRUE(near(image.pixelColor(20, 5), kRed)) << "upright: the picture's top at the top";
    EXPECT_TRUE(near(image.pixelColor(20, 35), Color::rgba(0, 0, 1, 1)));
    EXPECT_TRUE(near(image.pixelColor(0, 0), kRed)) << "no bevel";
}

} // namespace

// A label of two lines wraps its text onto the second line and truncates what the two cannot
// hold; a label of one line keeps to one.
TEST(LabelLines, TwoLinesWrapTheTextWhereOneLineTruncatesIt) {
    // The lines of ink: runs of rows with a dark pixel, as [first, last] rows.
    auto inkLines = [](int lines, const std::string& text) {
        auto label = std::make_shared<tapvert::TapvertLabelView>(Rect(0, 0, 230, 36));
        label->setFont(Font::boldSystemFont(13));
        label->setText(text);
        label->setNumberOfLines(lines);
        label->setAdjustsFontSizeToFitWidth(true);
        Image image = picture(label);
        std::vector<std::pair<int, int>> runs;
        for (int y = 0; y < 36; ++y) {
            bool ink = false;
            for (int x = 0; x < 230 && !ink; ++x) ink = image.pixelColor(x, y).red < 0.5;
            if (!ink) continue;
            if (!runs.empty() && runs.back().second == y - 1) runs.back().second = y;
            else runs.push_back({y, y});
        }
        return runs;
    };
    const std::string twoLines = "Tollywump Pro: twice the noise! Tap to read more.";
    EXPECT_EQ(inkLines(2, twoLines).size(), 2u);
    EXPECT_EQ(inkLines(2, twoLines + " " + twoLines + " " + twoLines).size(), 2u) << "the rest is cut off";
    EXPECT_EQ(inkLines(1, twoLines).size(), 1u);
    EXPECT_EQ(inkLines(0, twoLines).size(), 2u) << "0: as many lines as the text needs";
}

// Markup written to hurt: every case ends in an ad built from what could be read, or one clean
// failure, and draws; the bounds on views, nesting and sizes hold.

#include "tests/ads/AdTestEnvironment.h"
#include "tests/flex/FlexTestSupport.h"

#include "ads/flex/TapvertFlexAd.h"
#include "ads/flex/TapvertFlexAdContainerView.h"
#include "ads/flex/TapvertLabelView.h"
#include "ads/flex/TapvertPagingScrollView.h"

#include <cmath>

using namespace adtest;
using namespace platform;
using namespace tapvert;

namespace {

// Counts each delegate report, whether success or failure. buildAndDraw checks that the two counts
// together reach exactly one.
class CountingOwner : public TapvertFlexAdDelegate {
public:
    int loaded = 0;
    int failed = 0;
    void flexAdDidLoad(TapvertFlexAd&) override { ++loaded; }
    void flexAd(TapvertFlexAd&, const platform::Error&) override { ++failed; }
};

// Counts the view itself plus every view below it, recursively.
size_t countViews(const View& view) {
    size_t count = 1;
    for (const auto& subview : view.subviews()) count += countViews(*subview);
    return count;
}

// Gives the number of paging scroll views along the deepest path, counting the view itself if it
// is one.
int pageDepth(const View& view) {
    int deepest = 0;
    for (const auto& subview : view.subviews()) deepest = std::max(deepest, pageDepth(*subview));
    return deepest + (dynamic_cast<const TapvertPagingScrollView*>(&view) ? 1 : 0);
}

// Fixture in which each test builds an ad against the local server and checks that it still
// renders.
class FlexAdHostileMarkupTest : public AdTest {
protected:
    // Builds `markup`, waits for its one report, and draws it at scale 2 at its first draw and
    // two seconds later.
    std::shared_ptr<TapvertFlexAd> buildAndDraw(std::string markup) {
        // Every "BASE" placeholder in the markup becomes the test server's base URL, so asset URLs
        // point at the local server.
        for (size_t at = markup.find("BASE"); at != std::string::npos; at = markup.find("BASE"))
            markup.replace(at, 4, server().baseURL());
        auto flexAd = TapvertFlexAd::create(flextest::parseDictionary(markup), owner, {}, Rect(0, 0, 320, 48));
        // Waits for the first report of either kind. The settle() that follows gives any second
        // report time to arrive, so the count check can catch it.
        waitFor([&] { return owner->loaded + owner->failed > 0; });
        settle();
        EXPECT_EQ(owner->loaded + owner->failed, 1) << "one report, whatever the markup";
        auto container = flexAd->containerView();
        // Snapshots at scale 2 taken now and again two seconds later. They show the ad draws both
        // at its start and with its animations under way.
        EXPECT_FALSE(container->snapshot(2.0, loop().now()).isNull());
        loop().advance(2);
        EXPECT_FALSE(container->snapshot(2.0, loop().now()).isNull());
        return flexAd;
    }
    std::shared_ptr<CountingOwner> owner = std::make_shared<CountingOwner>();
};

// Every key holds the wrong type. Five views are listed, but the image's "$" is 3 and names no
// asset, so four are built.
TEST_F(FlexAdHostileMarkupTest, WrongTypesEverywhereBuildWhatCanBeRead) {
    auto flexAd = buildAndDraw(R"({"$": {"x": [1], "y": {"u": {}}}, "ta": "all", "itid": [1], "ucat": {},
        "v": [{"t": "l", "f": "big", "x": 5, "fs": "huge", "fn": 7, "fco": "red", "fc": [], "afstfw": {}, "mfs": null,
               "nol": "many", "a": {"t": "B"}, "ag": 5, "ut": [], "bgc": "blue"},
              {"t": "i", "$": 3}, {"t": "bg", "bc": 1, "ia": {}}, {"t": "p", "ip": "x", "pr": 1, "p": [1, {"v": 2}]},
              {"t": "P", "a": [1, {"t": 1}, {"t": "K", "kp": "opacity", "vt": "F", "vs": [0, 1], "kt": [0, "1"]}]}],
        "extra": "ignored"})");
    EXPECT_EQ(owner->loaded, 1);
    EXPECT_EQ(flexAd->containerView()->subviews().size(), 4u) << "all but the image without an asset";
    auto label = std::dynamic_pointer_cast<TapvertLabelView>(flexAd->containerView()->subviews()[0]);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->numberOfLines(), 0) << "\"many\" reads as 0";
    EXPECT_EQ(label->font().pointSize(), Font::systemFontSize) << "\"huge\" reads as 0: the system size";
}

// Each view's frame values are clamped on their own: 1e30 becomes kMaximumCoordinate, −1e30
// becomes its negative, "1e999" (infinity) becomes the maximum, and the height −5 becomes 0.
TEST_F(FlexAdHostileMarkupTest, HugeNegativeAndInfiniteNumbersAreHeldWithinReach) {
    auto flexAd = buildAndDraw(R"({"itid": "1e999", "v": [
        {"t": "P", "f": [1e30, -1e30, "1e999", -5], "bgc": [1e38, -1e38, "1e999", 1]},
        {"t": "P", "f": [0, 0, 320, 48], "bgc": [1, 0, 0, 1], "a": [
            {"t": "B", "kp": "position", "vt": "P", "fv": ["1e999", 0], "tv": [0, "-1e999"], "d": "1e999"},
            {"t": "B", "kp": "transform", "vt": "T3", "tv": ["1e999",0,0,0, 0,"1e999",0,0, 0,0,1,0, 0,0,0,1], "s": 0},
            {"t": "K", "kp": "bounds", "vt": "R", "vs": [[0, 0, 1e38, 1e38], [0, 0, -1e38, 1]], "rc": "1e999"},
            {"t": "B", "kp": "opacity", "vt": "F", "bt": "-1e999", "to": "1e999", "d": -3}],
         "ag": {"d": -1, "s": -2, "rc": -1}},
        {"t": "l", "x": "big", "fs": "1e999", "mfs": -3, "nol": -7},
        {"t": "i", "$": "a", "b": 1, "bw": "1e999", "br": -5, "bcmp": "1e999"},
        {"t": "bg", "ia": "1e999"}]})");
    EXPECT_EQ(owner->loaded, 1);
    const auto& views = flexAd->containerView()->subviews();
    // The image names asset "a", which the markup never lists, so it is left out. This is why the
    // label sits at index 2.
    ASSERT_EQ(views.size(), 4u);
    Rect frame = views[0]->frame();
    EXPECT_EQ(frame, Rect(TapvertFlexAd::kMaximumCoordinate, -TapvertFlexAd::kMaximumCoordinate,
                          TapvertFlexAd::kMaximumCoordinate, 0));
    auto label = std::dynamic_pointer_cast<TapvertLabelView>(views[2]);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->font().pointSize(), TapvertFlexAd::kMaximumFontSize);
    EXPECT_EQ(label->numberOfLines(), 0);
    // "itid" "1e999" reads as infinity, and the duration is kept infinite rather than clamped.
    EXPECT_TRUE(std::isinf(flexAd->containerView()->initialTouchIgnoreDuration()))
        << "no touch ever counts, as the markup asks";
}

// Builds 10,000 small plain views; only the first kMaximumViewCount become subviews.
TEST_F(FlexAdHostileMarkupTest, TenThousandViewsAreCutAtTheBound) {
    std::string views;
    for (int i = 0; i < 10000; ++i) views += std::string(i ? "," : "") + R"({"t": "P", "f": [1, 1, 2, 2]})";
    auto flexAd = buildAndDraw(R"({"v": [)" + views + "]}");
    EXPECT_EQ(owner->loaded, 1);
    EXPECT_EQ(flexAd->containerView()->subviews().size(), TapvertFlexAd::kMaximumViewCount);
}

TEST_F(FlexAdHostileMarkupTest, DeepPageNestingStopsAtTheBound) {
    std::string pages = R"({"t": "P"})";
    // Each pass wraps the previous markup in one more pages view, giving 50 levels around a plain
    // view at the centre.
    for (int level = 0; level < 50; ++level) pages = R"({"t": "p", "f": [0, 0, 100, 40], "p": [{"v": [)" + pages + "]}]}";
    auto flexAd = buildAndDraw(R"({"v": [)" + pages + "]}");
    EXPECT_EQ(owner->loaded, 1);
    EXPECT_EQ(pageDepth(*flexAd->containerView()), TapvertFlexAd::kMaximumPageNesting);
    // The small view count shows that the levels past the bound, and what they hold, are not
    // built.
    EXPECT_LT(countViews(*flexAd->containerView()), 100u);
}

TEST_F(FlexAdHostileMarkupTest, SixteenMegabyteLabelKeepsItsBeginning) {
    // Builds 16 MiB of 'w' with "Start" in front, so the check below shows truncation keeps the
    // head of the text.
    std::string text(16 * 1024 * 1024, 'w');
    text.replace(0, 5, "Start");
    auto flexAd = buildAndDraw(R"({"v": [{"t": "l", "f": [0, 0, 320, 48], "nol": 0, "x": ")" + text + "\"}]}");
    EXPECT_EQ(owner->loaded, 1);
    auto label = std::dynamic_pointer_cast<TapvertLabelView>(flexAd->containerView()->subviews()[0]);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text().size(), TapvertFlexAd::kMaximumLabelLength);
    EXPECT_EQ(label->text().substr(0, 5), "Start");
}

// One asset is an HTML page and the other is an empty image response. Neither decodes as an image,
// so both image views are dropped and only the plain view remains.
TEST_F(FlexAdHostileMarkupTest, AssetsThatAreNotImagesLeaveTheirViewsOut) {
    auto flexAd = buildAndDraw(R"({"$": {"page": {"u": "BASE/static/pages/landing.html"},
                                         "empty": {"u": "BASE/static/iphone/img/ad_icon.png?empty=1"}},
        "v": [{"t": "i", "$": "page"}, {"t": "i", "$": "empty", "b": true}, {"t": "P"}]})");
    EXPECT_EQ(owner->loaded, 1);
    EXPECT_EQ(flexAd->containerView()->subviews().size(), 1u);
}

} // namespace

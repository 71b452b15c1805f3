// The search banner and the search bar: the banner's composition (the worked example to the
// point, the tile's strip cut from the field's own background, the tint, the caption), a tap
// that opens the search screen without any click, and the live bar with and without a tile.

#include "AdViewTestFixture.h"

#include "ads/core/TapvertAdDelegate.h"
#include "ads/views/TapvertSearchAdView.h"
#include "ads/views/TapvertSearchBar.h"

#include <vector>

using namespace adviewtest;
using namespace platform;
using tapvert::TapvertSearchAdView;
using tapvert::TapvertSearchBar;

namespace {

// The ad colour the composition test has the publisher report; it is also the tint passed to the
// search bars.
const Color kTint = Color::rgba(0.1, 0.6, 0.3);

// An owner that records which search screens its ads ask for, and any click result.
class SearchOwner : public tapvert::TapvertAdDelegate {
public:
    struct Request {
        std::string placeholder, webpageURL;
    };
    std::vector<Request> searches;
    // Both click callbacks increment this count, so any click outcome at all makes it nonzero.
    int clickResults = 0;

    void adDidLoad(const std::shared_ptr<tapvert::TapvertAd>&) override {}
    void adDidFailToLoad(const std::shared_ptr<tapvert::TapvertAd>&) override {}
    void clickDidSucceed(const std::shared_ptr<tapvert::TapvertAd>&, const json::JSONDictionary&) override { ++clickResults; }
    void clickDidFail(const std::shared_ptr<tapvert::TapvertAd>&) override { ++clickResults; }
    Size adSize() override { return {320, 48}; }
    void displaySearchWithAd(const std::shared_ptr<tapvert::TapvertAd>&, const std::string& placeholderText,
                             const std::string& webpageURL) override {
        searches.push_back({placeholderText, webpageURL});
    }
};

class SearchAdViewTest : public AdViewTest {
protected:
    // `placeholder` is the response's "21", left out when null.
    std::shared_ptr<tapvert::TapvertAd> searchAd(
        std::optional<json::JSONValue> placeholder = json::JSONValue::fromUTF8("Pizza, sounds, anything")) {
        // Keys as in textAd, with search ones added; the placeholder under "21" is added below
        // only when given.
        json::JSONDictionary response{{"text", json::JSONValue::fromUTF8("Search Tollywump")},
                                      {"6", json::JSONValue::fromUTF8("url")},
                                      {"204", json::JSONValue::fromUTF8("/static/iphone/img/search_icon.png")},
                                      {"18", json::JSONValue::fromUTF8("search")},
                                      {"20", json::JSONValue::fromNumber(1)},
                                      {"suggestion_url", json::JSONValue::fromUTF8("http://127.0.0.1:9/suggest?ad=1")},
                                      {"22", json::JSONValue::fromUTF8("http://127.0.0.1:9/help.html")},
                                      {"jsonp_url", json::JSONValue::fromUTF8("http://127.0.0.1:9/click")}};
        // The dictionary is rebuilt from its entries plus the "21" pair, because whether to add it
        // is known only at call time.
        if (placeholder) {
            auto entries = response.entries();
            entries.emplace_back(u"21", *placeholder);
            response = json::JSONDictionary(std::move(entries));
        }
        // The empty action image leaves the banner without an action icon. The owner is made the
        // ad's delegate so it records the search request.
        auto ad = tapvert::TapvertAd::loadedAdForTesting(response, solidImage({38, 38}, kIconColor), Image(), publisher);
        ad->setAdDelegate(owner);
        return ad;
    }
    std::shared_ptr<TapvertSearchAdView> banner(const std::shared_ptr<tapvert::TapvertAd>& ad) {
        auto view = TapvertSearchAdView::create(Rect(0, 0, 320, 48));
        view->setAd(ad);
        return view;
    }
    // A tap at (x, y) of a 320 x 480 window whose bottom holds `view`.
    void tap(const std::shared_ptr<View>& view, Point point) {
        // Each tap makes a new window with the view at its bottom; the point's y is shifted by 432
        // into window coordinates.
        auto window = showWindow();
        view->setFrame(Rect(0, 432, 320, 48));
        window->addSubview(view);
        app().sendTouch(TouchPhase::Began, {point.x, 432 + point.y});
        app().sendTouch(TouchPhase::Ended, {point.x, 432 + point.y});
    }

    std::shared_ptr<SearchOwner> owner = std::make_shared<SearchOwner>();
};

TEST_F(SearchAdViewTest, LayoutOfTheWorkedExample) {
    // The tile's y 4.5 = (48 - 39) / 2. The search bar runs from 6 + 39 = 45 to the caption at 280
    // = 320 - 4 - 36, so it is 235 wide, and the caption's y 12 centres its height 24 in 48.
    auto layout = TapvertSearchAdView::layout({320, 48}, {38, 38}, {36, 24});
    EXPECT_EQ(layout.tile, Rect(6, 4.5, 39, 39));
    EXPECT_EQ(layout.searchBar, Rect(45, 0, 235, 48));
    EXPECT_EQ(layout.caption.origin, (Point{280, 12}));
    EXPECT_EQ(layout.caption.size.width, 36);
    EXPECT_EQ(layout.caption.size.height, double(float(24 * 2.2))) << "52.8 narrowed to float";
}

TEST_F(SearchAdViewTest, ComposesTileOnTheFieldsOwnBackgroundTintedFieldAndCaption) {
    publisher->background = kTint;
    publisher->text = Color::rgba(1, 1, 1);
    auto view = banner(searchAd());
    Image image = view->snapshot(1.0, loop().now());
    image.writePNG(std::string(TOLLYWUMP_BINARY_DIR) + "/tests/adviews-search-banner.png");
    auto pixel = [&](double x, double y) { return image.pixelColor(int(x), int(y)); };

    // (25.5, 24) is the tile's centre, 19.5 into its 39-point square.
    EXPECT_TRUE(colorNear(pixel(6 + 19.5, 4.5 + 19.5), kIconColor)) << "the ad's picture as the tile";
    // The strip behind the tile is the search field's leftmost column repeated: every row left
    // of the tile and between it and the field matches the field's first column.
    for (double y : {1.0, 3.0, 24.0, 45.0, 47.0}) {
        SCOPED_TRACE(y);
        EXPECT_TRUE(colorNear(pixel(2, y), pixel(45, y), 0.01));
        EXPECT_TRUE(colorNear(pixel(2, y), pixel(5, y), 0.01));
    }
    EXPECT_TRUE(colorNear(pixel(46, 40), kTint, 0.05)) << "the field's bar in the ad's colour";
    EXPECT_TRUE(colorNear(pixel(250, 24), Color::white(), 0.01)) << "the white field, past the placeholder";

    // The placeholder is drawn in the field, the caption in white right of it.
    int placeholderInk = 0, captionInk = 0;
    // Placeholder ink is anything with red below 0.8 on the white field; caption ink needs red
    // above 0.5, which the tint's red 0.1 never reaches.
    for (int y = 10; y < 38; ++y) {
        for (int x = 80; x < 200; ++x) placeholderInk += pixel(x, y).red < 0.8;
        for (int x = 280; x < 316; ++x) captionInk += pixel(x, y).red > 0.5; // white ink on the green bar
    }
    EXPECT_GT(placeholderInk, 20);
    EXPECT_GT(captionInk, 10);
    EXPECT_TRUE(view->dateOfFirstRender());
    EXPECT_EQ(view->clickAnimationView(), nullptr) << "no action icon, so nothing to pulse";
}

TEST_F(SearchAdViewTest, TapOpensTheSearchScreenAtOnceWithoutAClick) {
    struct Case {
        std::optional<json::JSONValue> placeholder;
        std::string expected;
    } cases[] = {{json::JSONValue::fromUTF8("Pizza, sounds, anything"), "Pizza, sounds, anything"},
                 {std::nullopt, "Search Tollywump"},
                 // A placeholder that is no text counts as none.
                 {json::JSONValue::fromNumber(21), "Search Tollywump"},
                 {json::JSONValue::null(), "Search Tollywump"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        owner->searches.clear();
        // Without a usable "21" the placeholder falls back to the ad's text.
        auto ad = searchAd(c.placeholder);
        auto view = banner(ad);
        tap(view, {160, 24});

        ASSERT_EQ(owner->searches.size(), 1u);
        EXPECT_EQ(owner->searches[0].placeholder, c.expected);
        EXPECT_EQ(owner->searches[0].webpageURL, "http://127.0.0.1:9/help.html");
        EXPECT_EQ(ad->state(), tapvert::TapvertAd::kStateReady) << "no click request";
        EXPECT_FALSE(app().firstResponder()) << "the banner's field is only a picture";

        // A second of the manual clock passes so that any delayed click feedback or click result
        // would have shown.
        loop().advance(1.0);
        EXPECT_EQ(owner->clickResults, 0);
        EXPECT_TRUE(view->isUserInteractionEnabled());
        EXPECT_FALSE(view->spinner()) << "no click feedback";
        EXPECT_FALSE(view->touched());
    }
}

TEST_F(SearchAdViewTest, SearchBarWithoutTileIsAPlainFieldFillingTheFrame) {
    // An empty image means no tile, so the field fills the whole frame.
    auto bar = TapvertSearchBar::create(Rect(0, 0, 320, 48), Image(), kTint);
    EXPECT_FALSE(bar->tileImageView());
    const auto& field = bar->searchBar();
    EXPECT_EQ(field->frame(), Rect(0, 0, 320, 48));
    EXPECT_TRUE(field->showsCancelButton());
    EXPECT_EQ(field->autocorrectionType(), TextAutocorrectionType::No);
    EXPECT_EQ(field->autocapitalizationType(), TextAutocapitalizationType::None);
    EXPECT_EQ(field->tintColor(), kTint);
}

TEST_F(SearchAdViewTest, SearchBarWithTileStartsTheFieldAtTheTilesRightAndPassesTheFocusOn) {
    auto bar = TapvertSearchBar::create(Rect(0, 0, 320, 48), solidImage({38, 38}, kIconColor), kTint);
    ASSERT_TRUE(bar->tileImageView());
    // The whole tile shows: the field draws nothing outside its own frame.
    Image picture = bar->snapshot(1.0, loop().now());
    for (Point p : {Point{25, 6}, Point{8, 24}, Point{25, 41}})
        EXPECT_TRUE(colorNear(picture.pixelColor(int(p.x), int(p.y)), kIconColor)) << p.x << "," << p.y;
    // The tile view spans the whole bar, while the field starts at 45, is 320 - 45 = 275 wide and
    // grows with the bar's width.
    EXPECT_EQ(bar->tileImageView()->frame(), Rect(0, 0, 320, 48));
    EXPECT_EQ(bar->searchBar()->frame(), Rect(45, 0, 275, 48));
    EXPECT_EQ(bar->subviews().back(), bar->searchBar()) << "the field above the tile picture";
    EXPECT_EQ(bar->searchBar()->autoresizingMask(), AutoresizingFlexibleWidth);

    // Placeholder and text pass through to the field, and first-responder status is handed to it.
    bar->setPlaceholder("Type here");
    bar->setText("pizza");
    EXPECT_EQ(bar->searchBar()->placeholder(), "Type here");
    EXPECT_EQ(bar->searchBar()->text(), "pizza");
    EXPECT_TRUE(bar->becomeFirstResponder());
    EXPECT_EQ(app().firstResponder(), bar->searchBar()) << "the field, not the bar, takes the keys";
    EXPECT_TRUE(bar->resignFirstResponder());
    EXPECT_FALSE(app().firstResponder());
}

} // namespace

// The flex ad builder against the local ad server on loopback, on the manual clock: assets,
// every element kind and its keys, the animations and their checks, the group length, the
// three colours, and the two failures.

#include "tests/ads/AdTestEnvironment.h"
#include "tests/flex/FlexTestSupport.h"

#include "ads/flex/TapvertFlexAd.h"
#include "ads/flex/TapvertFlexAdContainerView.h"
#include "ads/flex/TapvertGradientView.h"
#include "ads/flex/TapvertImageView.h"
#include "ads/flex/TapvertLabelView.h"
#include "ads/flex/TapvertPagingScrollView.h"
#include "ads/flex/TapvertPlainView.h"

#include <gmock/gmock.h>

using namespace adtest;
using namespace platform;
using namespace tapvert;
using flextest::parseDictionary;

namespace {

// Counts load reports and keeps failure errors. results() adds the two, so a wait can end on
// either outcome.
class RecordingFlexAdOwner : public TapvertFlexAdDelegate {
public:
    int loaded = 0;
    std::vector<platform::Error> failures;
    void flexAdDidLoad(TapvertFlexAd&) override { ++loaded; }
    void flexAd(TapvertFlexAd&, const platform::Error& error) override { failures.push_back(error); }
    int results() const { return loaded + int(failures.size()); }
};

class FlexAdBuilderTest : public AdTest {
protected:
    void SetUp() override {
        AdTest::SetUp();
        TapvertFlexAd::resetCachedColorsForTesting();
    }
    void TearDown() override {
        TapvertFlexAd::resetCachedColorsForTesting();
        AdTest::TearDown();
    }

    // A flex ad of `markup` (JSON text; "BASE" stands for the local server), once it has
    // loaded or failed.
    std::shared_ptr<TapvertFlexAd> build(std::string markup) {
        // Searches from the start after each replacement, so the base URL must not itself contain
        // "BASE".
        for (size_t at = markup.find("BASE"); at != std::string::npos; at = markup.find("BASE"))
            markup.replace(at, 4, server().baseURL());
        // Every ad gets 320×48 bounds. The wait below runs until the shared owner has any result.
        // If the owner already holds one, it returns at once.
        auto flexAd = TapvertFlexAd::create(parseDictionary(markup), owner, publisher, Rect(0, 0, 320, 48));
        waitFor([&] { return owner->results() > 0; });
        return flexAd;
    }
    // The views of an ad whose markup holds only `views` (a JSON array), with the two test
    // pictures as assets "logo" and "page".
    std::vector<std::shared_ptr<View>> viewsOf(const std::string& views) {
        // "$" is the asset table and "v" the element list. The HTML page is an asset that cannot
        // be decoded as an image.
        flexAd = build(R"({"$": {"logo": {"u": "BASE/static/iphone/img/ad_icon.png"},
                                 "page": {"u": "BASE/static/pages/landing.html"}}, "v": )" + views + "}");
        EXPECT_EQ(owner->loaded, 1);
        return flexAd->containerView()->subviews();
    }
    template <typename T>
    std::shared_ptr<T> onlyView(const std::string& element) {
        auto views = viewsOf("[" + element + "]");
        EXPECT_EQ(views.size(), 1u) << element;
        // Returns null when the count is wrong or the view has another type, so callers
        // ASSERT_TRUE the result.
        return views.empty() ? nullptr : std::dynamic_pointer_cast<T>(views[0]);
    }
    static std::shared_ptr<AnimationGroup> groupOf(const std::string& animations, const char* properties = nullptr) {
        json::JSONValue list = flextest::parse(animations);
        json::JSONDictionary props = properties ? parseDictionary(properties) : json::JSONDictionary{};
        // Passing null properties makes the group work out its own timing, as tested at 846.
        return TapvertFlexAd::animationGroupFromArray(list.array(), properties ? &props : nullptr);
    }

    std::shared_ptr<RecordingFlexAdOwner> owner = std::make_shared<RecordingFlexAdOwner>();
    std::shared_ptr<TestPublisher> publisher = std::make_shared<TestPublisher>();
    std::shared_ptr<TapvertFlexAd> flexAd;
};

TEST_F(FlexAdBuilderTest, MarkupWithoutAssetsOrViewsLoadsAtOnceWithTheWholeBoundsTouchable) {
    auto ad = TapvertFlexAd::create(json::JSONDictionary{}, owner, publisher, Rect(0, 0, 320, 48));
    // With nothing to download, the load is reported synchronously, inside create().
    EXPECT_EQ(owner->loaded, 1) << "before create() returned";
    EXPECT_TRUE(ad->containerView()->subviews().empty());
    EXPECT_EQ(ad->containerView()->touchableArea(), Rect(0, 0, 320, 48));
    EXPECT_EQ(ad->containerView()->initialTouchIgnoreDuration(), 0.0f);
    EXPECT_TRUE(ad->containerView()->useCATransaction());
    EXPECT_EQ(ad->containerView()->uiTag(), "container");
    EXPECT_FALSE(ad->decodedMarkup()) << "released once built";
}

TEST_F(FlexAdBuilderTest, AssetTableThatIsNotAnObjectFailsBeforeAnyDownload) {
    // An array is not accepted as the asset table. The error domain is reported with code -1, and
    // settle() confirms that no download was ever started.
    build(R"({"$": [{"u": "BASE/static/iphone/img/ad_icon.png"}], "v": []})");
    ASSERT_EQ(owner->failures.size(), 1u);
    EXPECT_EQ(owner->failures[0], platform::Error::make("kTapvertFlexAdErrorDomain", -1));
    EXPECT_EQ(owner->loaded, 0);
    settle();
    EXPECT_TRUE(requestsTo("/static/iphone/img/ad_icon.png").empty());
}

TEST_F(FlexAdBuilderTest, FailedAssetDownloadFailsWithItsOwnErrorAndCancelsTheOthers) {
    // Asset a is delayed by 5 s and asset b answers 404, so b fails first and decides the error.
    build(R"({"$": {"a": {"u": "BASE/static/iphone/img/ad_icon.png?delay=5"},
                   "b": {"u": "BASE/static/iphone/img/ad_icon.png?status=404"}}, "v": []})");
    ASSERT_EQ(owner->failures.size(), 1u);
    EXPECT_EQ(owner->failures[0].domain, "kTapvertURLDownloadErrorDomain");
    EXPECT_EQ(owner->failures[0].code, -3);
    // Running the manual clock past a's 5-second delay shows that a adds no second report.
    loop().advance(6);
    EXPECT_EQ(owner->results(), 1) << "one report only";
}

TEST_F(FlexAdBuilderTest, AssetEntriesThatStartNoDownloadCompleteAtOnce) {
    // Each of the three entries starts no download: not an object, a "u" that is not a string, and
    // no "u" at all. Each counts as done, so the ad loads with its one view.
    auto ad = build(R"({"$": {"a": "not an object", "b": {"u": 7}, "c": {}}, "v": [{"t": "P"}]})");
    EXPECT_EQ(owner->loaded, 1);
    EXPECT_EQ(ad->containerView()->subviews().size(), 1u);
}

TEST_F(FlexAdBuilderTest, TouchableAreaUnder44PointsEitherWayIsTheWholeBounds) {
    struct Case {
        const char* ta;
        Rect expected;
    };
    // Width 43 or 43.9 falls under 44, so the whole bounds are used. Exactly 44×44 is kept. A
    // value that is not an array also gives the whole bounds.
    for (const Case& c : {Case{"[0, 0, 100, 43]", Rect(0, 0, 320, 48)}, Case{"[0, 0, 43.9, 48]", Rect(0, 0, 320, 48)},
                          Case{"[0, 0, 44, 44]", Rect(0, 0, 44, 44)}, Case{"[10, 2, 300, 46]", Rect(10, 2, 300, 46)},
                          Case{"\"wide\"", Rect(0, 0, 320, 48)}}) {
        // "itid" is given as a string and still read as 1.5, and "ucat": 0 reads as false.
        auto ad = build(std::string(R"({"ta": )") + c.ta + R"(, "itid": "1.5", "ucat": 0})");
        EXPECT_EQ(ad->containerView()->touchableArea(), c.expected) << c.ta;
        EXPECT_EQ(ad->containerView()->initialTouchIgnoreDuration(), 1.5f);
        EXPECT_FALSE(ad->containerView()->useCATransaction());
    }
}

TEST_F(FlexAdBuilderTest, ElementsBuildTheirViewsInOrderAndSkipWhatCannotBeRead) {
    auto views = viewsOf(R"([
        {"t": "bg", "f": [0, 0, 320, 48]},
        {"t": "i", "f": [5, 5, 38, 38], "$": "logo"},
        {"t": "i", "f": [5, 5, 38, 38], "$": "page"},
        {"t": "i", "f": [5, 5, 38, 38], "$": "missing"},
        {"t": "l", "f": [50, 4, 200, 40], "x": "Hello"},
        {"t": "q"}, {"f": [1, 1, 1, 1]}, {"t": 3}, "label", null,
        {"t": "p", "pr": "v"},
        {"t": "P", "f": [290, 14, 20, 20], "bgc": [0, 0, 1, 1]},
        {"t": "p", "f": [0, 0, 320, 48], "p": [{"v": []}, {"v": []}]}])");
    // Of the 13 entries, 5 build views: the background, the logo image, the label, the plain view
    // and the paging view. The HTML asset, the missing asset, the unknown or missing types, the
    // non-objects and the "pr" element are all skipped.
    ASSERT_EQ(views.size(), 5u) << "undecodable and missing assets, unknown types and presentations are left out";
    EXPECT_TRUE(std::dynamic_pointer_cast<TapvertGradientView>(views[0]));
    auto image = std::dynamic_pointer_cast<TapvertImageView>(views[1]);
    ASSERT_TRUE(image);
    EXPECT_FALSE(image->image().isNull());
    EXPECT_EQ(image->frame(), Rect(5, 5, 38, 38));
    EXPECT_EQ(image->backgroundColor(), Color::clear());
    EXPECT_TRUE(std::dynamic_pointer_cast<TapvertLabelView>(views[2]));
    auto plain = std::dynamic_pointer_cast<TapvertPlainView>(views[3]);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->backgroundColor(), Color::rgba(0, 0, 1, 1));
    EXPECT_EQ(plain->frame(), Rect(290, 14, 20, 20));
    EXPECT_TRUE(std::dynamic_pointer_cast<TapvertPagingScrollView>(views[4]));
}

TEST_F(FlexAdBuilderTest, LabelKeysAndTheirDefaults) {
    publisher->background = Color::rgba(0.1, 0.2, 0.3, 1);
    auto plainLabel = onlyView<TapvertLabelView>(R"({"t": "l", "x": "Plain"})");
    ASSERT_TRUE(plainLabel);
    EXPECT_EQ(plainLabel->text(), "Plain");
    EXPECT_EQ(plainLabel->font().pointSize(), Font::systemFontSize);
    EXPECT_EQ(plainLabel->font().name(), Font::systemFont(1).name());
    EXPECT_EQ(plainLabel->textColor(), Color::white()) << "the primary text colour";
    EXPECT_TRUE(plainLabel->adjustsFontSizeToFitWidth());
    EXPECT_EQ(plainLabel->minimumFontSize(), 8.0);
    EXPECT_EQ(plainLabel->numberOfLines(), 1);
    EXPECT_EQ(plainLabel->backgroundColor(), Color::clear());
    EXPECT_TRUE(plainLabel->isUserInteractionEnabled());

    // A fresh owner is needed so that build() waits for the new ad rather than returning at once
    // on the old result, and so that loaded starts from 0 again.
    owner = std::make_shared<RecordingFlexAdOwner>();
    auto label = onlyView<TapvertLabelView>(
        R"({"t": "l", "x": "Set", "fs": 13, "fn": "Helvetica-Bold", "fco": [1, 0, 0, 1], "fc": 1,
            "afstfw": false, "mfs": 10, "nol": 2})");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->font().name(), "Helvetica-Bold");
    EXPECT_EQ(label->font().pointSize(), 13);
    // Both "fco" and "fc" are present, and the explicit colour is the one used.
    EXPECT_EQ(label->textColor(), Color::rgba(1, 0, 0, 1)) << "\"fco\" wins over \"fc\"";
    EXPECT_FALSE(label->adjustsFontSizeToFitWidth());
    EXPECT_EQ(label->minimumFontSize(), 10);
    EXPECT_EQ(label->numberOfLines(), 2);

    owner = std::make_shared<RecordingFlexAdOwner>();
    auto unknownFont = onlyView<TapvertLabelView>(R"({"t": "l", "fs": 20, "fn": "NoSuchFaceAnywhere", "fc": 1})");
    ASSERT_TRUE(unknownFont);
    // An unknown face falls back to the system font at the requested size of 20. "fc": 1 selects
    // the secondary text colour.
    EXPECT_EQ(unknownFont->font().name(), Font::systemFont(20).name()) << "not installed: the system font";
    EXPECT_EQ(unknownFont->font().pointSize(), 20);
    EXPECT_EQ(unknownFont->textColor(), Color::white()) << "the secondary text colour";
}

TEST_F(FlexAdBuilderTest, ImageBevelKeysAreReadOnlyForABevelledImage) {
    // The bevel keys are read only when "b" is true. "br" is given as the string "6" and read as
    // 6. The light colour was not given, so it keeps its default.
    auto bevelled = onlyView<TapvertImageView>(R"({"t": "i", "$": "logo", "b": true, "bw": 2, "br": "6",
                                                   "bcmp": 0, "bdc": [0, 0, 0, 1]})");
    ASSERT_TRUE(bevelled);
    EXPECT_TRUE(bevelled->beveled());
    EXPECT_EQ(bevelled->bevelWidth(), 2);
    EXPECT_EQ(bevelled->bevelRadius(), 6);
    EXPECT_EQ(bevelled->bevelCornerMeetingPoint(), 0);
    EXPECT_EQ(bevelled->bevelDarkColor(), Color::rgba(0, 0, 0, 1));
    EXPECT_EQ(bevelled->bevelLightColor(), Color::white(0.937, 1.0));

    owner = std::make_shared<RecordingFlexAdOwner>();
    // Without "b", "bw" and "bdc" are ignored and the defaults of 0.5 and white 0.4 remain.
    auto flat = onlyView<TapvertImageView>(R"({"t": "i", "$": "logo", "bw": 9, "bdc": [0, 0, 0, 1]})");
    ASSERT_TRUE(flat);
    EXPECT_FALSE(flat->beveled());
    EXPECT_EQ(flat->bevelWidth(), 0.5f);
    EXPECT_EQ(flat->bevelDarkColor(), Color::white(0.4, 1.0));
}

TEST_F(FlexAdBuilderTest, GradientReadsOneKeyForAlphaAndEndPointAndTheCachedBackground) {
    publisher->background = Color::rgba(0.1, 0.2, 0.3, 1);
    // The single key "ia" sets both the initial alpha and the end point's y, here 0.8 for each.
    auto set = onlyView<TapvertGradientView>(R"({"t": "bg", "ia": 0.8, "bc": [1, 0, 0, 1]})");
    ASSERT_TRUE(set);
    EXPECT_EQ(set->initialAlpha(), 0.8f);
    EXPECT_EQ(set->endPointY(), 0.8f);
    EXPECT_EQ(set->baseGradientColor(), Color::rgba(1, 0, 0, 1));

    owner = std::make_shared<RecordingFlexAdOwner>();
    auto defaults = onlyView<TapvertGradientView>(R"({"t": "bg"})");
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->initialAlpha(), 0.5f);
    // The defaults are 0.5 for alpha and 0.4375 for y, and the base colour comes from the
    // publisher.
    EXPECT_EQ(defaults->endPointY(), 0.4375f);
    EXPECT_EQ(defaults->baseGradientColor(), Color::rgba(0.1, 0.2, 0.3, 1)) << "the publisher's colour";

    // Changing the publisher's colour after the first gradient has no effect, because the cached
    // colour is kept until resetCachedColorsForTesting.
    publisher->background = Color::rgba(0.9, 0.9, 0.9, 1);
    owner = std::make_shared<RecordingFlexAdOwner>();
    auto later = onlyView<TapvertGradientView>(R"({"t": "bg"})");
    ASSERT_TRUE(later);
    EXPECT_EQ(later->baseGradientColor(), Color::rgba(0.1, 0.2, 0.3, 1)) << "fixed by the first ad that asked";
}

TEST_F(FlexAdBuilderTest, CommonKeysTagClickAnimationViewAndAnimation) {
    // "cav" marks a view when the key is present, whatever its value, even false or null. "a" must
    // be an array for an animation to be built. A paging view without "ut" gets the tag "scroll".
    auto views = viewsOf(R"([
        {"t": "P", "ut": "first", "cav": false},
        {"t": "P", "ut": 12, "cav": null, "a": [{"t": "B", "kp": "opacity", "vt": "F"}]},
        {"t": "P", "a": "fade", "ag": {"d": 3}},
        {"t": "p", "ut": "pages"}, {"t": "p"}])");
    ASSERT_EQ(views.size(), 5u);
    auto* first = dynamic_cast<TapvertFlexAdViewProtocol*>(views[0].get());
    auto* second = dynamic_cast<TapvertFlexAdViewProtocol*>(views[1].get());
    auto* third = dynamic_cast<TapvertFlexAdViewProtocol*>(views[2].get());
    EXPECT_EQ(first->uiTag(), "first");
    EXPECT_EQ(second->uiTag(), std::nullopt) << "a tag that is not a string is ignored";
    EXPECT_EQ(flexAd->containerView()->clickAnimationView(), views[1]) << "\"cav\": null counts; the later one wins";
    EXPECT_EQ(first->animation(), nullptr);
    EXPECT_TRUE(std::dynamic_pointer_cast<AnimationGroup>(second->animation()));
    EXPECT_EQ(third->animation(), nullptr);
    EXPECT_EQ(dynamic_cast<TapvertFlexAdViewProtocol*>(views[3].get())->uiTag(), "pages");
    EXPECT_EQ(dynamic_cast<TapvertFlexAdViewProtocol*>(views[4].get())->uiTag(), "scroll");
}

TEST_F(FlexAdBuilderTest, PagesPlaceTheirViewsOnTheirPagesAndNonArraysAreEmpty) {
    // Pages are 300 wide, the frame's width. A view's x is shifted by page index × 300, so page
    // 2's view at 10 lands at 610 and page 3's at 910. Page 1's "nothing" adds no views, and four
    // pages give a content width of 1200.
    auto pages = onlyView<TapvertPagingScrollView>(R"({"t": "p", "f": [0, 0, 300, 48], "ip": 1, "p": [
        {"v": [{"t": "P", "f": [10, 5, 100, 20]}]},
        {"v": "nothing"},
        {"v": [{"t": "P", "f": [10, 5, 100, 20]}, {"t": "l", "x": "third"}]},
        {"v": [{"t": "P", "f": [10, 5, 100, 20]}]}]})");
    ASSERT_TRUE(pages);
    EXPECT_EQ(pages->initialPage(), 1u);
    EXPECT_EQ(pages->scrollView()->contentSize(), (Size{1200, 48}));
    const auto& content = pages->touchForwardingView()->subviews();
    ASSERT_EQ(content.size(), 4u);
    EXPECT_EQ(content[0]->frame(), Rect(10, 5, 100, 20));
    EXPECT_EQ(content[1]->frame(), Rect(610, 5, 100, 20));
    EXPECT_EQ(content[3]->frame(), Rect(910, 5, 100, 20));
    EXPECT_EQ(pages->touchForwardingView()->delegate(), flexAd->containerView());

    owner = std::make_shared<RecordingFlexAdOwner>();
    // When "p" is not an array, there are no pages and the content width is 0.
    auto none = onlyView<TapvertPagingScrollView>(R"({"t": "p", "p": {"v": []}})");
    ASSERT_TRUE(none);
    EXPECT_EQ(none->scrollView()->contentSize().width, 0);
}

TEST_F(FlexAdBuilderTest, BasicAnimationReadsItsValuesAndTiming) {
    auto group = groupOf(R"([{"t": "B", "kp": "position", "vt": "P", "fv": [1, 2], "tv": [3, 4], "tf": "io",
                              "bt": 0.5, "to": 0.1, "rc": 2, "d": 1.5, "ar": true, "roc": false, "fm": "fb", "s": 2}])");
    ASSERT_TRUE(group);
    ASSERT_EQ(group->animations.size(), 1u);
    auto basic = std::dynamic_pointer_cast<BasicAnimation>(group->animations[0]);
    ASSERT_TRUE(basic);
    EXPECT_EQ(basic->keyPath, "position");
    EXPECT_EQ(basic->fromValue, AnimationValue(Point{1, 2}));
    EXPECT_EQ(basic->toValue, AnimationValue(Point{3, 4}));
    EXPECT_EQ(basic->timingFunction, MediaTimingFunction::easeInEaseOut());
    EXPECT_EQ(basic->beginTime, 0.5);
    // timeOffset is compared with float tolerance, unlike the other fields.
    EXPECT_FLOAT_EQ(basic->timeOffset, 0.1);
    EXPECT_EQ(basic->repeatCount, 2);
    EXPECT_EQ(basic->duration, 1.5);
    EXPECT_TRUE(basic->autoreverses);
    EXPECT_FALSE(basic->removedOnCompletion);
    EXPECT_EQ(basic->fillMode, FillMode::Both);
    EXPECT_EQ(basic->speed, 2);

    // Only the key path and the value type are given, so every other field takes its default: from
    // 0 to 1, linear, 0.25 s, repeated once, fill removed, removed on completion.
    auto defaults = groupOf(R"([{"t": "B", "kp": "opacity", "vt": "F"}])");
    ASSERT_TRUE(defaults);
    auto plain = std::dynamic_pointer_cast<BasicAnimation>(defaults->animations[0]);
    EXPECT_EQ(plain->fromValue, AnimationValue(0.0));
    EXPECT_EQ(plain->toValue, AnimationValue(1.0));
    EXPECT_EQ(plain->timingFunction, MediaTimingFunction::linear());
    EXPECT_EQ(plain->duration, 0.25);
    EXPECT_EQ(plain->repeatCount, 1);
    EXPECT_EQ(plain->fillMode, FillMode::Removed);
    EXPECT_TRUE(plain->removedOnCompletion);

    // Each entry is dropped: a key path that is not a string, no value type, an unknown type, no
    // type, and a non-object. With no animation left, no group is made.
    EXPECT_EQ(groupOf(R"([{"t": "B", "kp": 1, "vt": "F"}, {"t": "B", "kp": "opacity"}, {"t": "X", "kp": "opacity",
                          "vt": "F"}, {"kp": "opacity", "vt": "F"}, 7])"),
              nullptr)
        << "nothing built: no group";
}

TEST_F(FlexAdBuilderTest, KeyframeChecksLeaveOutMalformedAnimations) {
    struct Case {
        const char* extra;
        bool built;
    };
    // The valid keyframe animation has three values. Key times must be an array of numbers of the
    // same length that starts at 0 and ends at 1. Timing functions must be an array of strings one
    // shorter than the values.
    const char* base = R"({"t": "K", "kp": "opacity", "vt": "F", "vs": [0, 0.5, 1])";
    for (const Case& c : {Case{R"(, "kt": [0, 0.5, 1], "tfs": ["l", "io"]})", true},
                          Case{"}", true},
                          Case{R"(, "kt": [0.1, 0.5, 1]})", false},
                          Case{R"(, "kt": [0, 0.5, 0.9]})", false},
                          Case{R"(, "kt": []})", false},
                          Case{R"(, "kt": [0, "0.5", 1]})", false},
                          Case{R"(, "kt": [false, 0.5, true]})", true}, // booleans are the numbers 0 and 1
                          Case{R"(, "kt": [0, 0.5, false]})", false},
                          Case{R"(, "kt": null})", false}, // present, and not an array
                          Case{R"(, "tfs": null})", false},
                          Case{R"(, "kt": [0, 1]})", false},
                          Case{R"(, "kt": "0 0.5 1"})", false},
                          Case{R"(, "tfs": ["l", "io", "o"]})", false},
                          Case{R"(, "tfs": ["l", 1]})", false},
                          Case{R"(, "tfs": ["l", "nonsense"]})", true}}) {
        // Each case appends a valid basic animation so that a group always exists. Two animations
        // then means the keyframe animation was built, and one means it was left out.
        auto group = groupOf(std::string("[") + base + c.extra + R"(, {"t": "B", "kp": "opacity", "vt": "F"}])");
        ASSERT_TRUE(group) << c.extra;
        EXPECT_EQ(group->animations.size(), c.built ? 2u : 1u) << c.extra;
    }
    // "x" cannot be read as a rect, so Rect() stands in its place.
    auto group = groupOf(R"([{"t": "K", "kp": "bounds", "vt": "R", "vs": [[0, 0, 1, 1], "x", [0, 0, 2, 2]],
                              "kt": [0, 0.5, 1], "tfs": ["l", "io"]}])");
    ASSERT_TRUE(group);
    auto keyframes = std::dynamic_pointer_cast<KeyframeAnimation>(group->animations[0]);
    ASSERT_TRUE(keyframes);
    EXPECT_EQ(keyframes->values,
              (std::vector<AnimationValue>{Rect(0, 0, 1, 1), Rect(), Rect(0, 0, 2, 2)}))
        << "an unreadable value is the type's default";
    EXPECT_EQ(keyframes->keyTimes, (std::vector<double>{0, 0.5, 1}));
    EXPECT_EQ(keyframes->timingFunctions,
              (std::vector<MediaTimingFunction>{MediaTimingFunction::linear(), MediaTimingFunction::easeInEaseOut()}));
    // "vs" is not an array, so nothing is built and there is no group.
    EXPECT_EQ(groupOf(R"([{"t": "K", "kp": "opacity", "vt": "F", "vs": 1}])"), nullptr);
}

TEST_F(FlexAdBuilderTest, GroupLastsAsLongAsItsLongestAnimationUnlessGiven) {
    const char* one = R"([{"t": "B", "kp": "opacity", "vt": "F", "bt": 1, "d": 2, "rc": 3, "s": 2}])";
    // Computed length = (begin time + time offset + duration × repeat count) / speed = (1 + 0 + 2
    // × 3) / 2 = 3.5.
    auto computed = groupOf(one);
    ASSERT_TRUE(computed);
    EXPECT_EQ(computed->duration, 3.5) << "(1 + 0 + 2 x 3) / 2";
    EXPECT_EQ(computed->beginTime, 0);
    EXPECT_EQ(computed->repeatCount, 1);
    EXPECT_EQ(computed->speed, 1);
    EXPECT_EQ(computed->fillMode, FillMode::Removed);

    // Given properties replace the computed values, and "ar": 1 and "roc": 0 are read as booleans.
    auto given = groupOf(one, R"({"d": 5, "rc": 2, "ar": 1, "fm": "f", "roc": 0, "bt": 0.5, "s": 3, "to": 1})");
    ASSERT_TRUE(given);
    EXPECT_EQ(given->duration, 5);
    EXPECT_EQ(given->repeatCount, 2);
    EXPECT_TRUE(given->autoreverses);
    EXPECT_EQ(given->fillMode, FillMode::Forwards);
    EXPECT_FALSE(given->removedOnCompletion);
    EXPECT_EQ(given->beginTime, 0.5);
    EXPECT_EQ(given->speed, 3);
    EXPECT_EQ(given->timeOffset, 1);

    auto longest = groupOf(R"([{"t": "B", "kp": "opacity", "vt": "F", "d": 4},
                               {"t": "B", "kp": "opacity", "vt": "F", "d": 1, "bt": 0.5}])");
    ASSERT_TRUE(longest);
    // The group takes the longest animation: max(4, 0.5 + 1) = 4.
    EXPECT_EQ(longest->duration, 4);
}

} // namespace

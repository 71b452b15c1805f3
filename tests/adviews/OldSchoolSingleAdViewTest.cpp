// The classic banner: the text ad's layout (a standard banner to the point), its drawing,
// image banners, the action icon, and touches turned into clicks whose body the local ad
// server receives.

#include "AdViewTestFixture.h"

#include "ads/core/TapvertController.h"
#include "ads/core/TapvertViewInternal.h"
#include "ads/views/TapvertOldSchoolSingleAdView.h"
#include "ads/views/TapvertTextAdLayout.h"
#include "json/JSONDeserializer.h"
#include "platform/foundation/FileSystem.h"
#include "platform/ui/core/Compositor.h"
#include "tests/support/DevServerProcess.h"

using namespace adviewtest;
using namespace platform;
using tapvert::TapvertOldSchoolSingleAdView;
using tapvert::TapvertTextAdLayout;

namespace {

// The colour the drawing test expects as the banner's fill when the publisher sets no background.
const Color kBase = Color::rgba(0.443, 0.514, 0.631, 1.0);

class OldSchoolSingleAdViewTest : public AdViewTest {
protected:
    // One local ad server process serves the whole suite: it is created before the first test and
    // deleted after the last.
    static void SetUpTestSuite() { server_ = new testsupport::DevServerProcess(); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        AdViewTest::SetUp();
        // A server that failed to start fails each test with its start error. The log is cleared
        // so request counts cover this test alone, and the ad library is pointed at the server.
        ASSERT_TRUE(server_->isRunning()) << server_->startError();
        server_->clearRequestLog();
        tapvert::TapvertAdServers::useAdServer(server_->baseURL());
    }

    // A 320 x 48 banner at the origin holding `ad`; tests that need touches move it into a window.
    std::shared_ptr<TapvertOldSchoolSingleAdView> banner(const std::shared_ptr<tapvert::TapvertAd>& ad) {
        auto view = TapvertOldSchoolSingleAdView::create(Rect(0, 0, 320, 48));
        view->setAd(ad);
        return view;
    }
    // Coordinates are truncated to whole pixels, so (4.5, 5) reads pixel (4, 5).
    static Color pixel(const Image& image, double x, double y) { return image.pixelColor(int(x), int(y)); }
    static std::vector<testsupport::LoggedRequest> requestsTo(const std::string& path) {
        std::vector<testsupport::LoggedRequest> found;
        for (auto& request : server_->requestLog())
            if (request.path == path) found.push_back(request);
        return found;
    }
    // Lets loopback requests arrive and be logged.
    static void settle() {
        // Five 0.1 s steps of the manual clock give loopback requests turns of the run loop to be
        // served and logged.
        for (int i = 0; i < 5; ++i) loop().advance(0.1);
    }

    static inline testsupport::DevServerProcess* server_ = nullptr;
};

TEST_F(OldSchoolSingleAdViewTest, TextAdLayoutOfAStandardBannerToThePoint) {
    Size constraint, captionConstraint;
    auto layout = TapvertTextAdLayout::compute(
        {320, 48}, {38, 38}, {20, 20},
        [&](Size given) {
            constraint = given;
            return Size{200, 16};
        },
        [&](Size given) {
            captionConstraint = given;
            return Size{60, 12};
        });
    EXPECT_EQ(layout.iconOuterSize, (Size{39, 39}));
    // The 38-point icon gets a 39-point outer square, centred in 48: (48 - 39) / 2 = 4.5.
    EXPECT_EQ(layout.iconOrigin, (Point{4, 4.5}));
    // 51 is the icon's left 4 plus 39 plus 8, and 288 is the action icon's left 296 minus 8, so
    // the text area is 288 - 51 = 237 wide.
    EXPECT_EQ(layout.textAreaLeft, 51);
    EXPECT_EQ(layout.textAreaRight, 288);
    EXPECT_EQ(constraint, (Size{237, 48})) << "measured in the text area's width and the view's height";
    EXPECT_EQ(captionConstraint, (Size{237, 28})) << "the caption in the text area, under the text";
    // Text, a 4-point gap and caption form one block centred in 48: 16 + 4 + 12 = 32, so the text
    // starts at 8 and the caption at 28. The caption's x 228 is 288 minus its width 60, aligned
    // right.
    EXPECT_EQ(layout.textRect, Rect(51, 8, 200, 16));
    ASSERT_TRUE(layout.captionRect);
    EXPECT_EQ(*layout.captionRect, Rect(228, 28, 60, 12));
    // 296 is 320 minus a 4-point margin minus the icon's 20, and 14 centres 20 in 48.
    EXPECT_EQ(TapvertTextAdLayout::actionIconFrame({320, 48}, {20, 20}), Rect(296, 14, 20, 20));
}

TEST_F(OldSchoolSingleAdViewTest, CaptionOnlyUnderTextOfAtMost24PointsAlignedRight) {
    // Text 24 tall keeps the caption: 24 + 4 + 12 = 40, centred, gives text top 4 and caption y
    // 32. Heights 25 and 32 drop the caption and centre the text alone, for example (48 - 25) / 2
    // = 11.5. The last case aligns a 75-wide caption right at 288.
    struct Case {
        Size text, caption;
        std::optional<Rect> captionRect;
        double textTop;
    } cases[] = {
        {{120, 24}, {60, 12}, Rect(228, 32, 60, 12), 4},
        {{200, 25}, {60, 12}, std::nullopt, 11.5},
        {{237, 32}, {60, 12}, std::nullopt, 8},
        {{30, 16}, {75, 12}, Rect(288 - 75, 28, 75, 12), 8},
    };
    for (const auto& c : cases) {
        auto layout = TapvertTextAdLayout::compute({320, 48}, {38, 38}, {20, 20}, [&](Size) { return c.text; },
                                                   [&](Size) { return c.caption; });
        SCOPED_TRACE(c.text.height);
        EXPECT_EQ(layout.captionRect, c.captionRect);
        EXPECT_EQ(layout.textRect.origin.y, c.textTop);
    }

    // With the real fonts: one line keeps the caption, a text that wraps loses it.
    auto shortText = banner(textAd("Fresh pizza sounds"))->textAdLayout();
    EXPECT_LE(shortText.textRect.height(), 24);
    EXPECT_TRUE(shortText.captionRect);
    auto longText = banner(textAd("Fresh pizza sounds for every occasion, delivered hot to your phone"))->textAdLayout();
    EXPECT_GT(longText.textRect.height(), 24);
    EXPECT_FALSE(longText.captionRect);
    EXPECT_LE(longText.textRect.width(), longText.maximumTextWidth());
}

TEST_F(OldSchoolSingleAdViewTest, DrawsShineIconTextCaptionAndActionIcon) {
    publisher->text = Color::rgba(1, 1, 1);
    auto view = banner(textAd("Fresh pizza sounds"));
    // At scale 1.0, layout points index the image's pixels directly.
    Image image = view->snapshot(1.0, loop().now());
    // The picture is written into the build tree for inspection; the checks below use the image in
    // memory.
    std::string png = std::string(TOLLYWUMP_BINARY_DIR) + "/tests/adviews-text-banner.png";
    image.writePNG(png);
    auto layout = view->textAdLayout();

    // The shine: the colour at half alpha over white at the top, the colour itself below 43.75 %.
    EXPECT_TRUE(colorNear(pixel(image, 160, 0), Color::rgba((1 + kBase.red) / 2, (1 + kBase.green) / 2, (1 + kBase.blue) / 2)));
    EXPECT_TRUE(colorNear(pixel(image, 160, 30), kBase));
    EXPECT_TRUE(colorNear(pixel(image, 160, 47), kBase));
    // The icon inside its rounded clip, the corner outside it left to the background.
    EXPECT_TRUE(colorNear(pixel(image, 4 + 19, 4.5 + 19), kIconColor));
    EXPECT_FALSE(colorNear(pixel(image, 4.5, 5), kIconColor, 0.1));
    // The action icon at (296, 14), 20 x 20.
    EXPECT_TRUE(colorNear(pixel(image, 306, 24), kActionColor));
    EXPECT_EQ(view->actionIconView()->frame(), Rect(296, 14, 20, 20));

    // White ink only inside the text and the caption rectangles.
    auto inkIn = [&](const Rect& r) {
        // Counts pixels whose blue exceeds 0.9: the white text qualifies, while the base's blue
        // 0.631 and both icons' blue 0 do not.
        int ink = 0;
        for (int y = int(r.minY()); y < int(r.maxY()); ++y)
            for (int x = int(r.minX()); x < int(r.maxX()); ++x) ink += pixel(image, x, y).blue > 0.9;
        return ink;
    };
    ASSERT_TRUE(layout.captionRect);
    EXPECT_GT(inkIn(layout.textRect), 20);
    EXPECT_GT(inkIn(*layout.captionRect), 10);
    // The strip between the text and the caption, kept 2 points clear of each and of the banner's
    // top and bottom, must hold no ink.
    EXPECT_EQ(inkIn(Rect(layout.textRect.maxX() + 2, 2, layout.captionRect->minX() - layout.textRect.maxX() - 4, 44)), 0);
    EXPECT_TRUE(view->dateOfFirstRender());
}

TEST_F(OldSchoolSingleAdViewTest, ImageBannerDrawsUnscaledAndFiresEachPixelOnce) {
    // The assertion below confirms that this response, with a "banner" picture and no text, makes
    // an image banner; both pixel URLs point at the local server.
    json::JSONDictionary response{
        {"banner", json::JSONValue::fromUTF8(server_->baseURL() + "/static/iphone/img/banner.png")},
        {"6", json::JSONValue::fromUTF8("url")},
        {"jsonp_url", json::JSONValue::fromUTF8(server_->baseURL() + "/click?ad=1&kind=banner&action=url")},
        {"cpm_url", json::JSONValue::fromUTF8(server_->baseURL() + "/pixel/accounting?ad=1")},
        {"tracking_pixel", json::JSONValue::fromUTF8(server_->baseURL() + "/pixel/tracking?ad=1")}};
    const Color bannerColor = Color::rgba(0.2, 0.2, 0.8);
    auto ad = tapvert::TapvertAd::loadedAdForTesting(response, solidImage({100, 20}, bannerColor),
                                                     solidImage({20, 20}, kActionColor), publisher);
    ASSERT_EQ(ad->medium(), tapvert::TapvertAd::kMediumImageBanner);
    auto view = banner(ad);

    Image image = view->snapshot(1.0, loop().now());
    // A second draw before the pixels arrive, and a third after them, must not send either pixel
    // again.
    view->snapshot(1.0, loop().now());
    // The 100 x 20 picture reaches (99, 19) but not (101, 21), so it is drawn at its own size from
    // the origin.
    EXPECT_TRUE(colorNear(pixel(image, 99, 19), bannerColor)) << "at its own size";
    EXPECT_FALSE(colorNear(pixel(image, 101, 21), bannerColor)) << "not stretched to the banner";
    EXPECT_TRUE(colorNear(pixel(image, 306, 24), kActionColor)) << "the action icon still shows";

    // The run loop turns until both pixel requests are logged; the assertion fails if runUntil
    // reports they never arrived.
    ASSERT_TRUE(loop().runUntil([] { return requestsTo("/pixel/tracking").size() >= 1 && requestsTo("/pixel/accounting").size() >= 1; }));
    view->snapshot(1.0, loop().now());
    settle();
    EXPECT_EQ(requestsTo("/pixel/accounting").size(), 1u);
    EXPECT_EQ(requestsTo("/pixel/tracking").size(), 1u);
}

TEST_F(OldSchoolSingleAdViewTest, ReplacingTheAdReplacesTheActionIcon) {
    auto view = banner(textAd());
    auto first = view->actionIconView();
    json::JSONDictionary response{{"text", json::JSONValue::fromUTF8("Call now")},
                                  {"6", json::JSONValue::fromUTF8("call")},
                                  {"204", json::JSONValue::fromUTF8("/x.png")},
                                  {"jsonp_url", json::JSONValue::fromUTF8("http://127.0.0.1:9/click")}};
    view->setAd(tapvert::TapvertAd::loadedAdForTesting(response, solidImage({38, 38}, kIconColor),
                                                       solidImage({24, 30}, kActionColor), publisher));
    EXPECT_EQ(first->superview(), nullptr);
    auto second = view->actionIconView();
    EXPECT_EQ(second->superview(), view);
    // 292 is 320 minus a 4-point margin minus the new icon's width 24, and 9 centres its height 30
    // in 48.
    EXPECT_EQ(second->frame(), Rect(320 - 4 - 24, 9, 24, 30));
    // The click pulse now animates the new icon.
    EXPECT_EQ(view->clickAnimationView(), second);
}

// Hostile or unusual texts drawn on the screen: the banner's own ink (its text in pure red)
// stays where the layout puts it, and what the text holds is drawn without additions.
TEST_F(OldSchoolSingleAdViewTest, UnusualTextsAreDrawnInsideTheirPlaces) {
    const Color kInk = Color::rgba(1, 0, 0);
    // Ink must be clearly red. The white window fails on green and blue, and the banner's base
    // fails on red (0.443).
    auto isInk = [](const Color& c) { return c.red > 0.6 && c.green < 0.35 && c.blue < 0.35; };
    std::string marks = "Pizza";
    // 500 passes stack 1000 combining marks on the final letter.
    for (int i = 0; i < 500; ++i) marks += "\xcc\x81\xcc\x96"; // combining acute above, grave below
    std::string tenMegabytes;
    // Numbered words are appended until the string reaches ten million bytes, far more than the
    // banner can show.
    for (int i = 0; tenMegabytes.size() < 10'000'000; ++i) tenMegabytes += "pizza sounds " + std::to_string(i) + " ";

    struct Case {
        const char* name;
        std::string text;
        std::string caption; // a translation of "Ads by Tapvert"; empty: none
        // Ink found at screen points; the banner lies at (0, 432) and its layout is given.
        std::function<void(const std::function<bool(double, double)>& inkAt, const TapvertTextAdLayout&)> check;
    };
    // Scans the window below its top 20 rows at pixel centres and counts inked points outside
    // `area`.
    auto inkOutside = [](const std::function<bool(double, double)>& inkAt, const Rect& area) {
        int found = 0;
        for (int y = 20; y < 480; ++y)
            for (int x = 0; x < 320; ++x)
                if (!area.contains(Point{x + 0.5, y + 0.5}) && inkAt(x + 0.5, y + 0.5)) ++found;
        return found;
    };
    const Case cases[] = {
        {"500 stacked combining marks stay in the banner", marks, "",
         [&](auto inkAt, auto&) { EXPECT_EQ(inkOutside(inkAt, Rect(0, 432, 320, 48)), 0); }},
        {"the text after a NUL is drawn", std::string("Pizza\0sounds, fresh every day", 29), "",
         [&](auto inkAt, auto& layout) {
             // Ink is counted from 12 points past the width of "Pizza" to the text area's right,
             // where only the words after the NUL can appear; more than 50 inked points shows they
             // were drawn.
             double pizza = TapvertOldSchoolSingleAdView::textFont().sizeOf("Pizza").width;
             int after = 0;
             for (double y = layout.textRect.minY(); y < layout.textRect.maxY(); ++y)
                 for (double x = layout.textAreaLeft + pizza + 12; x < layout.textAreaRight; ++x)
                     after += inkAt(x, 432 + y);
             EXPECT_GT(after, 50);
         }},
        {"a long word breaks without an added hyphen", std::string(120, 'l'), "",
         [&](auto inkAt, auto& layout) {
             // The first line ends in an l's stem (tall), not in a hyphen (short and wide).
             double lineTop = 432 + layout.textRect.minY(), lineBottom = lineTop + 16;
             // Counts the inked rows of one column within the first 16-point line.
             auto column = [&](double x) {
                 int rows = 0;
                 for (double y = lineTop; y < lineBottom; ++y) rows += inkAt(x + 0.5, y + 0.5);
                 return rows;
             };
             // Walks left from the text area's right edge to the last inked column.
             double last = layout.textAreaRight;
             while (last > layout.textAreaLeft && column(last) == 0) --last;
             ASSERT_GT(last, layout.textAreaLeft + 100);
             // One of the last three columns must ink at least 6 of the line's 16 rows. A stem
             // does; a hyphen would ink only a few.
             EXPECT_GE(std::max({column(last), column(last - 1), column(last - 2)}), 6) << "at x " << last;
         }},
        {"a long caption wraps, then shortens, inside the text area", "Fresh pizza sounds",
         "Annonces proposées par Tapvert, la régie publicitaire des applications de divertissement sonore",
         [&](auto inkAt, auto& layout) {
             // The caption comes from the English strings file written in the loop below. It must
             // stay in the text area, take more than one 12-point line and end by the banner's
             // bottom.
             ASSERT_TRUE(layout.captionRect);
             EXPECT_GE(layout.captionRect->minX(), layout.textAreaLeft);
             EXPECT_LE(layout.captionRect->maxX(), layout.textAreaRight);
             EXPECT_GT(layout.captionRect->height(), 12) << "on two lines";
             EXPECT_LE(layout.captionRect->maxY(), 48);
             Rect textArea(layout.textAreaLeft, 432, layout.textAreaRight - layout.textAreaLeft, 48);
             EXPECT_EQ(inkOutside(inkAt, textArea), 0);
         }},
        {"ten megabytes of words: the first lines, in the text area", tenMegabytes, "",
         [&](auto inkAt, auto& layout) {
             Rect textArea(layout.textAreaLeft, 432, layout.textAreaRight - layout.textAreaLeft, 48);
             EXPECT_EQ(inkOutside(inkAt, textArea), 0);
             int firstLetters = 0;
             // The first 30 points of the first line must hold letters.
             for (double y = 432 + layout.textRect.minY(); y < 432 + layout.textRect.minY() + 16; ++y)
                 for (double x = layout.textAreaLeft; x < layout.textAreaLeft + 30; ++x) firstLetters += inkAt(x, y);
             EXPECT_GT(firstLetters, 20) << "starts at the left of the text area";
             EXPECT_GT(layout.textRect.height(), 24) << "wrapped onto the lines that fit";
         }},
    };

    // All text, caption included, is drawn in pure red so isInk can find it.
    publisher->text = kInk;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh localizer. When a case has a caption, the English strings
        // file is written to map "Ads by Tapvert" to it.
        tapvert::TapvertLocalizer::resetForTesting();
        if (!c.caption.empty()) {
            auto localizer = tapvert::TapvertLocalizer::sharedLocalizer();
            ASSERT_TRUE(FileSystem::writeFileAtomically(localizer->stringsPathForLanguage("en"),
                                                        "\"Ads by Tapvert\" = \"" + c.caption + "\";\n"));
        }
        app().resetForTesting();
        auto window = showWindow();
        window->setBackgroundColor(Color::white());
        auto view = banner(textAd(c.text));
        // Placed at the window's bottom, 480 - 48 = 432, which the checks add to layout y values.
        view->setFrame(Rect(0, 432, 320, 48));
        window->addSubview(view);
        // The compositor renders the whole window at scale 1, so the checks read screen points.
        Compositor compositor(1.0);
        const Image& frame = compositor.frame();
        c.check([&](double x, double y) { return isInk(frame.pixelColor(int(x), int(y))); }, view->textAdLayout());
        // The strings file is removed so the next case finds no caption.
        if (!c.caption.empty()) std::filesystem::remove(tapvert::TapvertLocalizer::sharedLocalizer()->stringsPathForLanguage("en"));
    }
}

// Taps through the application's touch delivery on a banner at the bottom of the window.
class BannerTouchTest : public OldSchoolSingleAdViewTest {
protected:
    // Each touch test gets a window, a controller and a text banner placed across the window's
    // bottom, with its click URL on the local server.
    void SetUp() override {
        OldSchoolSingleAdViewTest::SetUp();
        window = showWindow();
        controller = tapvert::TapvertController::create();
        view = banner(textAd("Fresh pizza sounds", server_->baseURL() + "/click?ad=1&kind=text&action=url"));
        view->setFrame(Rect(0, 432, 320, 48));
        view->setController(controller);
        window->addSubview(view);
    }
    void touch(TouchPhase phase, double x, double y) { app().sendTouch(phase, {x, y}); }
    // The "interactions" of every click the server received.
    static std::vector<std::vector<std::string>> clicksReceived() {
        std::vector<std::vector<std::string>> clicks;
        for (const auto& request : requestsTo("/click")) {
            // Each click body is JSON whose "interactions" array holds the touch records as
            // strings.
            json::JSONValue body = json::JSONDeserializer::deserialize(request.body, nullptr);
            std::vector<std::string> records;
            for (const auto& record : body["interactions"].array()) records.push_back(record.stringUTF8());
            clicks.push_back(records);
        }
        return clicks;
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<tapvert::TapvertController> controller;
    std::shared_ptr<TapvertOldSchoolSingleAdView> view;
};

TEST_F(BannerTouchTest, TouchesBeforeTheFirstDrawAreAtTimeZeroThenCountFromIt) {
    touch(TouchPhase::Began, 100.4, 450);
    touch(TouchPhase::Cancelled, 100.4, 450);
    // (100.4, 450) is stored as x 100 and y 450 - 432 = 18, with time 0 because nothing has been
    // drawn yet; only the Began touch is recorded.
    EXPECT_EQ(*view->storedTouches(), (tapvert::TouchHistory{"0,100,18,0.000000"}));
    EXPECT_FALSE(view->touched());

    view->snapshot(1.0, loop().now()); // the first draw
    // The first draw happened at `start`, so moving to 4.25 s makes the next touch's time 4.25.
    at(4.25);
    view->snapshot(1.0, loop().now()); // later draws change nothing
    touch(TouchPhase::Began, 211.6, 462.2);
    EXPECT_TRUE(view->touched());
    // 211.6 rounds to 212, and 462.2 - 432 = 30.2 is stored as 30.
    EXPECT_EQ(view->storedTouches()->back(), "0,212,30,4.250000");
}

TEST_F(BannerTouchTest, TouchEndingOutsideIsKeptAndGoesWithTheNextClick) {
    touch(TouchPhase::Began, 50, 450);
    // Moving to y 400, above the banner's top at 432, drops the highlight; moving back inside
    // restores it.
    touch(TouchPhase::Moved, 50, 400);
    EXPECT_FALSE(view->touched()) << "the highlight follows the finger out";
    touch(TouchPhase::Moved, 50, 440);
    EXPECT_TRUE(view->touched());
    touch(TouchPhase::Ended, 50, 400);
    EXPECT_FALSE(view->touched());
    // Only Began and Ended are recorded, not the moves, and the end at y 400 is stored as 400 -
    // 432 = -32.
    ASSERT_EQ(view->storedTouches()->size(), 2u);
    EXPECT_EQ((*view->storedTouches())[1], "1,50,-32,0.000000");
    settle();
    EXPECT_TRUE(clicksReceived().empty());
    EXPECT_TRUE(view->isUserInteractionEnabled());

    touch(TouchPhase::Began, 300, 460);
    touch(TouchPhase::Ended, 300, 460);
    EXPECT_EQ(view->storedTouches(), nullptr) << "a new history starts after the click";
    EXPECT_FALSE(view->isUserInteractionEnabled()) << "the click feedback has begun";
    ASSERT_TRUE(loop().runUntil([] { return !requestsTo("/click").empty(); }));
    auto clicks = clicksReceived();
    ASSERT_EQ(clicks.size(), 1u);
    // The click's body carries the two records kept from the earlier gesture followed by its own
    // two, and it is sent as a POST.
    EXPECT_EQ(clicks[0], (std::vector<std::string>{"0,50,18,0.000000", "1,50,-32,0.000000", "0,300,28,0.000000",
                                                   "1,300,28,0.000000"}));
    EXPECT_EQ(requestsTo("/click")[0].method, "POST");
}

// A click whose URL cannot even be started fails at once; the banner still gets its full
// feedback cycle and comes back, instead of keeping the spinner that arrives after the failure.
TEST_F(OldSchoolSingleAdViewTest, ClickThatCannotStartShowsTheSpinnerThenRestoresTheBanner) {
    // The URLs are empty, relative, of a non-HTTP scheme, with a space in the path, and with
    // non-ASCII bytes in the path; none may reach the server.
    const std::string unusable[] = {"", "/click?ad=1", "ftp://127.0.0.1/click", "http://127.0.0.1/cl ick",
                                    "http://127.0.0.1/cl\xc3\xad" "ck"};
    auto window = showWindow();
    for (const auto& clickURL : unusable) {
        SCOPED_TRACE("click URL \"" + clickURL + "\"");
        auto controller = tapvert::TapvertController::create();
        // The banner sits in a container that is wired to the same controller in both directions,
        // and it carries the controller's kCurrentAdViewTag.
        auto bannerView = std::make_shared<tapvert::TapvertViewInternal>(Rect(0, 432, 320, 48));
        bannerView->setController(controller);
        controller->setView(std::static_pointer_cast<tapvert::TapvertView>(bannerView));
        window->addSubview(bannerView);
        auto view = banner(textAd("Fresh pizza sounds", clickURL));
        view->setTag(tapvert::TapvertController::kCurrentAdViewTag);
        view->setController(controller);
        bannerView->addSubview(view);
        // The times below are measured from the tap.
        const double clicked = loop().now();

        app().sendTouch(TouchPhase::Began, {160, 456});
        app().sendTouch(TouchPhase::Ended, {160, 456});
        EXPECT_FALSE(view->isUserInteractionEnabled());
        // At 0.8 s after the tap the spinner is up. At 1.1 s it is gone and touches are accepted
        // again. Five more seconds bring back neither a spinner nor a click request.
        loop().advance(clicked + 0.8 - loop().now());
        EXPECT_TRUE(view->spinner()) << "the spinner comes after the pulse";
        loop().advance(clicked + 1.1 - loop().now());
        EXPECT_FALSE(view->spinner()) << "and leaves 0.3 s later";
        EXPECT_TRUE(view->isUserInteractionEnabled());
        loop().advance(5);
        EXPECT_FALSE(view->spinner());
        EXPECT_TRUE(requestsTo("/click").empty());
        // Removing the container leaves the window empty for the next URL.
        bannerView->removeFromSuperview();
    }
}

} // namespace

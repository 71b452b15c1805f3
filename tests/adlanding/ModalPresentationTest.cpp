// The modal presentation on the manual clock: both transitions with their durations, the fades,
// a chain of two destinations and the way back to the host's window.

#include "ads/landing/TapvertModalViewController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/core/Window.h"

#include <gtest/gtest.h>

using namespace tapvert;
using platform::Rect;

namespace {

// A destination that records its hooks.
class TestDestination : public TapvertModalViewController {
public:
    TestDestination() = default;
    int appeared = 0;
    int disappeared = 0;
    // Records the bounds given to loadViewWithBounds; the first test compares them with the
    // application frame's size.
    Rect loadedBounds;
    void loadViewWithBounds(const Rect& bounds) override { loadedBounds = bounds; }
    void landingPageDidAppear() override { ++appeared; }
    void landingPageDidDisappear() override { ++disappeared; }
};

class ModalPresentationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With the manual clock, animations move only through loop().advance(). This lets the
        // tests check durations to within milliseconds.
        loop().useManualClock();
        app().resetForTesting();
        app().setLaunchesURLs(false);
        // The host: a window with one full-screen view, the banner at its bottom.
        hostWindow = std::make_shared<platform::Window>(Rect{0, 0, 320, 480});
        hostContent = std::make_shared<platform::View>(Rect{0, 0, 320, 480});
        hostWindow->addSubview(hostContent);
        hostWindow->makeKeyAndVisible();
        // The banner ends at 432 + 48 = 480, the bottom of the screen.
        placeBanner(432);
    }
    void TearDown() override {
        // Lets work still pending from the test run before the application is reset.
        loop().runUntilIdle();
        app().resetForTesting();
    }
    static platform::RunLoop& loop() { return platform::RunLoop::main(); }
    static platform::Application& app() { return platform::Application::shared(); }

    void placeBanner(double y) {
        // Replaces any earlier banner, so the host content holds only one banner at a time.
        if (banner) banner->removeFromSuperview();
        banner = std::make_shared<platform::View>(Rect{0, y, 320, 48});
        banner->setBackgroundColor(platform::Color{1, 0, 0, 1});
        hostContent->addSubview(banner);
    }
    std::shared_ptr<TestDestination> present(int transition) {
        auto destination = std::make_shared<TestDestination>();
        destination->commandeerScreenFromAdView(banner, transition);
        return destination;
    }
    // Moves the clock to just before and just after `seconds` from now; answers whether
    // `happened` turned true only after the whole interval.
    ::testing::AssertionResult takes(double seconds, const std::function<bool()>& happened) {
        loop().advance(seconds - 0.005);
        if (happened()) return ::testing::AssertionFailure() << "happened before " << seconds << " s";
        loop().advance(0.01);
        if (!happened()) return ::testing::AssertionFailure() << "had not happened after " << seconds << " s";
        return ::testing::AssertionSuccess();
    }
    static bool isShown(const std::shared_ptr<TestDestination>& d) {
        // A destination becomes the on-screen controller only when its fade-in ends.
        return TapvertModalViewController::onScreenModalViewController() == d;
    }

    std::shared_ptr<platform::Window> hostWindow;
    std::shared_ptr<platform::View> hostContent;
    std::shared_ptr<platform::View> banner;
};

} // namespace

TEST_F(ModalPresentationTest, BackgroundExpandGrowsTheBackdropThenFadesTheDestinationIn) {
    auto destination = present(TapvertModalViewController::kTransitionBackgroundExpand);
    EXPECT_EQ(destination->transitionAnimation(), 1);
    EXPECT_EQ(destination->previousKeyWindow(), hostWindow);
    // The height is 460, the 480-high screen less the 20 above the application frame, whose origin
    // is at y 20.
    EXPECT_EQ(destination->loadedBounds, (Rect{0, 0, 320, 460}));

    auto backdrop = destination->background();
    ASSERT_TRUE(backdrop);
    EXPECT_EQ(backdrop->superview(), hostWindow) << "the backdrop lies over the host's views";
    EXPECT_EQ(backdrop->backgroundColor(), (platform::Color{0.2, 0.2, 0.2, 0.9}));
    EXPECT_EQ(backdrop->frame(), (Rect{0, 20, 320, 460})) << "model value: the application frame";
    const double start = loop().now();
    // The backdrop's model frame already holds its final value, but what is drawn starts at the
    // banner's rectangle. Centre y 456 is 432 plus half of the banner's 48.
    EXPECT_EQ(backdrop->presentationState(start).center.y, 432 + 24) << "shown: still the banner's rectangle";

    // The expansion takes 0.4 s and ends with the modal window key but still transparent. The
    // fade-in then takes another 0.4 s, 0.8 s in all, and calls landingPageDidAppear once.
    EXPECT_TRUE(takes(0.4, [&] { return destination->isKeyWindow(); }));
    EXPECT_NEAR(destination->modalWindow()->presentationState(loop().now()).alpha, 0.0, 0.05);
    EXPECT_TRUE(takes(0.4, [&] { return isShown(destination); }));
    EXPECT_EQ(destination->appeared, 1);
    EXPECT_DOUBLE_EQ(destination->modalWindow()->presentationState(loop().now()).alpha, 1.0);
}

TEST_F(ModalPresentationTest, DoneFadesOutShrinksTheBackdropAndGivesTheScreenBack) {
    auto destination = present(TapvertModalViewController::kTransitionBackgroundExpand);
    // 0.81 is just past the 0.8 s of expansion plus fade.
    loop().advance(0.81);
    ASSERT_TRUE(isShown(destination));
    std::weak_ptr<platform::View> backdrop = destination->background();

    destination->relinquishScreen();
    // Leaving mirrors arriving. First comes a 0.4 s fade-out, after which the host is key again.
    // Then the backdrop shrinks to the banner's rectangle for 0.4 s, after which it is released
    // and every reference to it is cleared.
    EXPECT_TRUE(takes(0.4, [&] { return destination->disappeared == 1; }));
    EXPECT_TRUE(hostWindow->isKeyWindow());
    ASSERT_FALSE(backdrop.expired());
    EXPECT_EQ(backdrop.lock()->frame(), (Rect{0, 432, 320, 48})) << "shrinking back to the banner";

    EXPECT_TRUE(takes(0.4, [&] { return backdrop.expired(); }));
    EXPECT_FALSE(destination->modalWindow());
    EXPECT_FALSE(destination->previousKeyWindow());
    EXPECT_FALSE(TapvertModalViewController::onScreenModalViewController());
    EXPECT_EQ(app().windows(), std::vector<std::shared_ptr<platform::Window>>{hostWindow});
}

TEST_F(ModalPresentationTest, AdMovesToTopTakesItsTimeFromTheBannersHeight) {
    struct Case { double y; double seconds; };
    // Durations scale with distance: y 432 takes 0.72 s and y 240 takes 0.4 s, both y / 600. The
    // fixture is reused, and each case finishes its way back before the next placeBanner swaps the
    // banner.
    for (Case c : {Case{432, 0.72}, Case{240, 0.4}}) {
        SCOPED_TRACE(c.y);
        placeBanner(c.y);
        auto destination = present(TapvertModalViewController::kTransitionAdMovesToTop);
        EXPECT_EQ(destination->transitionAnimation(), 2);
        auto picture = destination->screenshotOfAd();
        ASSERT_TRUE(picture);
        EXPECT_TRUE(banner->isHidden()) << "the real banner hides behind its picture";
        EXPECT_EQ(picture->superview(), hostContent) << "the host's full-screen view holds the picture";
        EXPECT_EQ(picture->frame(), (Rect{0, 0, 320, 48})) << "target: the top of the content";

        EXPECT_TRUE(takes(c.seconds, [&] { return destination->isKeyWindow(); }));
        // After the slide the window is key; the 0.4 s fade then shows the destination.
        loop().advance(0.4);
        ASSERT_TRUE(isShown(destination));

        destination->relinquishScreen();
        // After relinquishing, the 0.4 s fade-out gives the key window back first. The slide back
        // then takes as long as the slide up, and only then is the banner shown again, as the
        // content's topmost subview.
        loop().advance(0.4);
        ASSERT_TRUE(hostWindow->isKeyWindow());
        EXPECT_TRUE(banner->isHidden()) << "shown again only at the very end";
        EXPECT_TRUE(takes(c.seconds, [&] { return !banner->isHidden(); }));
        EXPECT_FALSE(destination->screenshotOfAd());
        EXPECT_TRUE(hostContent->subviews().back() == banner);
    }
}

TEST_F(ModalPresentationTest, TheBannersPictureSpeedsUpOnItsWayUpAndSlowsDownOnItsWayBack) {
    // Half way through each 0.72 s slide between y = 432 and the top.
    auto pictureY = [&](const std::shared_ptr<TestDestination>& d) {
        // The picture is 48 high, so its centre minus 24 is its top edge.
        return d->screenshotOfAd()->presentationState(loop().now()).center.y - 24;
    };
    auto destination = present(TapvertModalViewController::kTransitionAdMovesToTop);
    loop().advance(0.36);
    // At half time, a constant speed would have reached 432 / 2 = 216. Being above 259.2 means the
    // picture has covered less than 40% of the way.
    EXPECT_GT(pictureY(destination), 432 * 0.6) << "easing in: still in the lower part";
    // This covers the rest of the slide plus the 0.4 s fade, with a margin.
    loop().advance(0.36 + 0.41);
    ASSERT_TRUE(isShown(destination));

    destination->relinquishScreen();
    // The 0.41 covers the fade-out, and the 0.36 is half the slide back. Being above 259.2 means
    // more than 60% of the way home is already covered.
    loop().advance(0.41 + 0.36);
    ASSERT_TRUE(destination->screenshotOfAd());
    EXPECT_GT(pictureY(destination), 432 * 0.6) << "easing out: most of the way home";
}

TEST_F(ModalPresentationTest, AdMovesToTopFallsBackOrSkipsItsSlide) {
    // Already at the target: no slide, the fade starts at once.
    placeBanner(0);
    // A banner at y 0 already sits at the picture's target.
    auto atTop = present(TapvertModalViewController::kTransitionAdMovesToTop);
    EXPECT_EQ(atTop->transitionAnimation(), 2);
    EXPECT_TRUE(atTop->isKeyWindow());
    loop().advance(0.41);
    atTop->relinquishScreen();
    loop().advance(1);
    ASSERT_FALSE(atTop->modalWindow());

    // A host window with two views gets no transition.
    hostWindow->addSubview(std::make_shared<platform::View>(Rect{0, 0, 10, 10}));
    auto twoViews = present(TapvertModalViewController::kTransitionAdMovesToTop);
    // With no transition there is no slide and no backdrop. The window is key at once, and only
    // the 0.4 s fade remains.
    EXPECT_EQ(twoViews->transitionAnimation(), 0);
    EXPECT_FALSE(twoViews->screenshotOfAd());
    EXPECT_FALSE(banner->isHidden());
    EXPECT_TRUE(twoViews->isKeyWindow());
    EXPECT_TRUE(takes(0.4, [&] { return isShown(twoViews); }));
}

TEST_F(ModalPresentationTest, SecondDestinationFadesInOverTheFirstAndReturnsToTheHost) {
    auto first = present(TapvertModalViewController::kTransitionAdMovesToTop);
    // 0.72 s for the slide from y 432, plus 0.41 s for the fade.
    loop().advance(0.72 + 0.41);
    ASSERT_TRUE(isShown(first));
    ASSERT_TRUE(first->screenshotOfAd());

    auto second = present(TapvertModalViewController::kTransitionBackgroundExpand);
    EXPECT_EQ(second->transitionAnimation(), 0) << "no transition over another destination";
    EXPECT_FALSE(second->background());
    // The previous key window is the host's, not the first destination's. Going back therefore
    // skips the first destination.
    EXPECT_EQ(second->previousKeyWindow(), hostWindow);
    EXPECT_TRUE(second->isKeyWindow());
    EXPECT_TRUE(first->modalWindow()) << "the first stays while the second fades in";

    EXPECT_TRUE(takes(0.4, [&] { return isShown(second); }));
    // The first destination leaves without its slide back. Its picture is still dropped, its
    // disappear hook is called and the banner is shown again.
    EXPECT_FALSE(first->modalWindow()) << "the first left at once, without animation";
    EXPECT_FALSE(first->screenshotOfAd());
    EXPECT_EQ(first->disappeared, 1);
    EXPECT_FALSE(banner->isHidden());

    second->relinquishScreen();
    // With no transition, leaving is only the 0.4 s fade-out.
    loop().advance(0.41);
    EXPECT_TRUE(hostWindow->isKeyWindow());
    EXPECT_FALSE(second->modalWindow());
    EXPECT_FALSE(TapvertModalViewController::onScreenModalViewController());
    EXPECT_EQ(app().windows(), std::vector<std::shared_ptr<platform::Window>>{hostWindow});
}

TEST_F(ModalPresentationTest, RelinquishingBeforeTheFadeInEndsLeavesAtOnce) {
    auto destination = present(TapvertModalViewController::kTransitionBackgroundExpand);
    // 0.2 s is half way through the 0.4 s expansion.
    loop().advance(0.2);
    destination->relinquishScreen();
    // Relinquishing before the destination is shown tears everything down synchronously.
    // landingPageDidDisappear is called even though landingPageDidAppear never was.
    EXPECT_FALSE(destination->modalWindow());
    EXPECT_FALSE(destination->background());
    EXPECT_EQ(destination->disappeared, 1);
    loop().advance(1);
    EXPECT_EQ(destination->appeared, 0) << "the expansion's end no longer shows it";
    EXPECT_TRUE(hostWindow->isKeyWindow());
}

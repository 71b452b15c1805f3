// Where a native widget (a web page) may show live: only where nothing of ours is drawn
// over its view, at the opacity its view, superviews and window give it.

#include "platform/ui/core/NativeViewRegistry.h"

#include "UITestFixture.h"

namespace {

using platform::NativeViewRegistry::placementOf;
using platform::Rect;
using platform::View;

// The page sits at (10, 10) in a container at (0, 40), so on screen it spans x 10 to 310 and y 50
// to 250.
class NativeViewPlacementTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        window_ = showWindow();
        container_ = addView(window_, {0, 40, 320, 400});
        page_ = addView(container_, {10, 10, 300, 200}); // screen (10, 50, 300, 200)
    }
    // Reads only the visible flag from placementOf, taken at the main run loop's current time.
    bool shownLive() const { return placementOf(*page_, platform::RunLoop::main().now()).visible; }

    std::shared_ptr<platform::Window> window_;
    std::shared_ptr<View> container_;
    std::shared_ptr<View> page_;
};

// Opacities multiply along the chain: page 1 × container 0.5 × window 0.5 = 0.25.
TEST_F(NativeViewPlacementTest, FrameOnScreenAndOpacityFromTheWholeChain) {
    container_->setAlpha(0.5);
    window_->setAlpha(0.5);
    auto placement = placementOf(*page_, platform::RunLoop::main().now());
    EXPECT_TRUE(placement.visible);
    EXPECT_EQ(placement.screenFrame, (Rect{10, 50, 300, 200}));
    EXPECT_DOUBLE_EQ(placement.alpha, 0.25);
}

// Page spans screen y 50 to 250. A later sibling at y 150 to 200 overlaps it, while one at 300 to
// 350 does not; the superview's sibling ends at y 60, 10 points into it; a front window covering y
// 200 to 300 overlaps it, while one covering y 400 to 480 does not. Earlier siblings lie beneath
// it and hidden views draw nothing.
TEST_F(NativeViewPlacementTest, HiddenWhereverOurOwnDrawingWouldBeCovered) {
    struct Case {
        const char* what;
        std::function<void()> change;
        bool shownLive;
    };
    // Keeps a window shown by a case alive until that case's check; it is reset afterwards.
    std::shared_ptr<platform::Window> other;
    const Case cases[] = {
        {"nothing over it", [] {}, true},
        {"a hidden superview", [&] { container_->setHidden(true); }, false},
        {"a transparent window", [&] { window_->setAlpha(0); }, false},
        {"out of its window", [&] { page_->removeFromSuperview(); }, false},
        {"a spinner on the page", [&] { addView(page_, {140, 90, 20, 20}); }, false},
        {"a hidden spinner on the page", [&] { addView(page_, {140, 90, 20, 20})->setHidden(true); }, true},
        {"a later sibling over it", [&] { addView(container_, {0, 150, 320, 50}); }, false},
        {"a later sibling beside it", [&] { addView(container_, {0, 300, 320, 50}); }, true},
        {"an earlier sibling under it", [&] { container_->insertSubview(std::make_shared<View>(Rect{0, 0, 320, 400}), 0); }, true},
        {"a superview's later sibling over it", [&] { addView(window_, {0, 0, 320, 60}); }, false},
        {"a window in front over it", [&] { other = showWindow({0, 200, 320, 100}); }, false},
        {"a window in front elsewhere", [&] { other = showWindow({0, 400, 320, 80}); }, true},
    };
    for (const Case& c : cases) {
        // Rebuilds window, container and page for each case; clearing windows_ and other
        // afterwards lets the next case start from one window.
        SetUp();
        c.change();
        EXPECT_EQ(shownLive(), c.shownLive) << c.what;
        windows_.clear();
        other.reset();
    }
}

} // namespace

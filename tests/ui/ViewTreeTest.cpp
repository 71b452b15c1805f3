// The view tree: geometry, conversion between views, subview order, tags and autoresizing.

#include "UITestFixture.h"

using namespace platform;

namespace {

// A point in inner's coordinates and the window point it must map to, checked in both directions.
struct ConversionCase {
    const char* name;
    Point inInner;
    Point inWindow;
};

class ViewTreeTest : public UITest {};

TEST_F(ViewTreeTest, FrameFollowsCenterBoundsAndTransform) {
    View view(Rect(10, 20, 100, 50));
    // The centre is the frame origin plus half the size: (10 + 50, 20 + 25).
    EXPECT_EQ(view.center(), (Point{60, 45}));
    EXPECT_EQ(view.bounds(), Rect(0, 0, 100, 50));

    view.setTransform(AffineTransform::scale(2, 2));
    // About the centre (60, 45), a 2x scale gives a 200x100 frame whose origin is (60 - 100, 45 -
    // 50).
    EXPECT_EQ(view.frame(), Rect(-40, -5, 200, 100)) << "scaled about the centre";
    EXPECT_EQ(view.bounds(), Rect(0, 0, 100, 50)) << "bounds are untouched by the transform";

    view.setTransform(AffineTransform::identity());
    view.setBounds(Rect(5, 5, 40, 30));
    // With the identity transform the centre stays at (60, 45), so a 40x30 bounds size puts the
    // frame at (40, 30) and ignores the bounds origin (5, 5).
    EXPECT_EQ(view.frame(), Rect(40, 30, 40, 30)) << "the bounds origin does not move the frame";
}

// outer at (10, 20) in the window with its bounds scrolled by (0, 100); inner at (5, 5) in
// outer, scaled 2x about its centre (10x10 view centred at (10, 10)).
TEST_F(ViewTreeTest, ConvertsPointsThroughBoundsOriginsAndTransforms) {
    auto window = showWindow();
    auto outer = addView(window, Rect(10, 20, 200, 200));
    outer->setBounds(Rect(0, 100, 200, 200));
    // With outer's bounds origin at y 100, a frame at y 105 shows 5 points below outer's top,
    // which is window (15, 25); the 10x10 inner is centred at window (20, 30).
    auto inner = addView(outer, Rect(5, 105, 10, 10));
    inner->setTransform(AffineTransform::scale(2, 2));

    const ConversionCase cases[] = {
        {"centre stays put", {5, 5}, {10 + 10, 20 + 10}},
        {"top-left corner moves out by half the size", {0, 0}, {10 + 0, 20 + 0}},
        {"bottom-right corner", {10, 10}, {10 + 20, 20 + 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Point inWindow = inner->convertPoint(c.inInner, nullptr);
        EXPECT_NEAR(inWindow.x, c.inWindow.x, 1e-9);
        EXPECT_NEAR(inWindow.y, c.inWindow.y, 1e-9);
        // Converting back from the window must give the original point, so the conversion in each
        // direction undoes the other.
        Point back = inner->convertPointFromView(c.inWindow, window.get());
        EXPECT_NEAR(back.x, c.inInner.x, 1e-9);
        EXPECT_NEAR(back.y, c.inInner.y, 1e-9);
    }
    // Inner's scaled 20x20 area, centred at (10, 110) in outer's coordinates, starts at (0, 100),
    // bounds offset included.
    EXPECT_EQ(inner->convertRect(Rect(0, 0, 10, 10), outer.get()), Rect(0, 100, 20, 20));
}

TEST_F(ViewTreeTest, ConvertsBetweenWindowsThroughTheScreen) {
    auto bottom = showWindow(Rect(0, 0, 320, 480));
    auto banner = showWindow(Rect(0, 432, 320, 48));
    auto inBottom = addView(bottom, Rect(0, 400, 320, 80));
    // Through the screen, inBottom's (10, 40) is (10, 440), which lies 8 points into the banner
    // starting at y 432.
    Point p = inBottom->convertPoint(Point{10, 40}, banner.get());
    EXPECT_EQ(p, (Point{10, 8}));
    EXPECT_EQ(banner->convertRect(Rect(0, 0, 320, 48), inBottom.get()), Rect(0, 32, 320, 48));
}

TEST_F(ViewTreeTest, SubviewOrderFollowsAddInsertAndReordering) {
    auto root = std::make_shared<View>(Rect(0, 0, 100, 100));
    auto a = addView(root, {}), b = addView(root, {}), c = addView(root, {});
    using List = std::vector<std::shared_ptr<View>>;
    EXPECT_EQ(root->subviews(), (List{a, b, c}));

    // The end of the list is the front: bringing a forward moves it last, and sending c back moves
    // it first.
    root->bringSubviewToFront(a);
    EXPECT_EQ(root->subviews(), (List{b, c, a}));
    root->sendSubviewToBack(c);
    EXPECT_EQ(root->subviews(), (List{c, b, a}));
    root->addSubview(b); // already a subview: moves to the front
    EXPECT_EQ(root->subviews(), (List{c, a, b}));
    auto d = std::make_shared<View>();
    // d is inserted just before a, one step further back than a.
    root->insertSubviewBelow(d, a);
    EXPECT_EQ(root->subviews(), (List{c, d, a, b}));
    // An index past the end moves d, which is already a subview, to the end rather than failing.
    root->insertSubview(d, 99);
    EXPECT_EQ(root->subviews(), (List{c, a, b, d}));

    auto other = std::make_shared<View>();
    // A view has one superview: adding a to other takes it out of root's list.
    other->addSubview(a); // leaves root for other
    EXPECT_EQ(root->subviews(), (List{c, b, d}));
    EXPECT_EQ(a->superview(), other);
    a->removeFromSuperview();
    EXPECT_EQ(a->superview(), nullptr);
    EXPECT_TRUE(other->subviews().empty());
}

TEST_F(ViewTreeTest, RefusesToMakeAViewItsOwnAncestor) {
    auto root = std::make_shared<View>();
    auto child = addView(root, {});
    // root is child's ancestor and child cannot hold itself, so both calls are refused and leave
    // the tree unchanged.
    child->addSubview(root);
    child->addSubview(child);
    EXPECT_TRUE(child->subviews().empty());
    EXPECT_EQ(root->superview(), nullptr);
}

TEST_F(ViewTreeTest, ViewWithTagSearchesSelfThenDepthFirst) {
    auto root = std::make_shared<View>();
    auto first = addView(root, {});
    auto nested = addView(first, {});
    auto second = addView(root, {});
    nested->setTag(7);
    second->setTag(7);
    // nested is found before second because first's whole subtree is searched before root's next
    // subview.
    EXPECT_EQ(root->viewWithTag(7), nested);
    // root matches tag 0 itself, because a view checks its own tag before any subview's.
    EXPECT_EQ(root->viewWithTag(0), root);
    EXPECT_EQ(root->viewWithTag(8), nullptr);
}

TEST_F(ViewTreeTest, WindowIsFoundFromAnyDescendantAndLostOnRemoval) {
    auto window = showWindow();
    auto child = addView(window, {});
    auto grandchild = addView(child, {});
    EXPECT_EQ(grandchild->window(), window);
    // Detaching child takes grandchild's whole branch out of the window, since window() is found
    // by walking up superviews.
    child->removeFromSuperview();
    EXPECT_EQ(grandchild->window(), nullptr);
}

TEST_F(ViewTreeTest, AutoresizingSharesTheSizeChangeAmongFlexibleParts) {
    struct Case {
        const char* name;
        unsigned mask;
        // The parent grows by 100 in width and 50 in height, and that growth is shared among the
        // flexible parts in proportion to their current sizes.
        Rect expected; // child frame after the parent grows from 100x100 to 200x150
    };
    const Case cases[] = {
        {"fixed", AutoresizingNone, Rect(10, 10, 20, 20)},
        {"flexible width", AutoresizingFlexibleWidth, Rect(10, 10, 120, 20)},
        {"flexible left margin", AutoresizingFlexibleLeftMargin, Rect(110, 10, 20, 20)},
        {"flexible height and bottom margin", AutoresizingFlexibleHeight | AutoresizingFlexibleBottomMargin,
         Rect(10, 10, 20, 20 + 50 * 20.0 / 90)},
        {"all horizontal", AutoresizingFlexibleLeftMargin | AutoresizingFlexibleWidth | AutoresizingFlexibleRightMargin,
         Rect(20, 10, 40, 20)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto parent = std::make_shared<View>(Rect(0, 0, 100, 100));
        auto child = addView(parent, Rect(10, 10, 20, 20));
        child->setAutoresizingMask(c.mask);
        parent->setFrame(Rect(0, 0, 200, 150));
        Rect f = child->frame();
        // Proportional shares such as 50 * 20 / 90 are not exact, so each part is compared within
        // a tolerance.
        EXPECT_NEAR(f.origin.x, c.expected.origin.x, 1e-9);
        EXPECT_NEAR(f.origin.y, c.expected.origin.y, 1e-9);
        EXPECT_NEAR(f.size.width, c.expected.size.width, 1e-9);
        EXPECT_NEAR(f.size.height, c.expected.size.height, 1e-9);
    }
}

} // namespace

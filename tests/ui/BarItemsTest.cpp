// Bar items on toolbars and navigation bars: where they sit, which presses reach their
// actions, and how the bars follow changes.

#include "UITestFixture.h"

#include "platform/ui/controls/NavigationBar.h"
#include "platform/ui/controls/Toolbar.h"

using namespace platform;

namespace {

// The fixture acts out a tap as a began and an ended touch at one screen point, finds a view's
// centre on screen through its superview, and draws a plain white square to use as an item image.
// Tests lay out bars inside a shown window. They look up the button each bar made for an item,
// then check its frame in the bar's coordinates or tap it and count action calls.
class BarItemsTest : public UITest {
protected:
    void tap(Point screenPoint) {
        app().sendTouch(TouchPhase::Began, screenPoint);
        app().sendTouch(TouchPhase::Ended, screenPoint);
    }
    // center() is in the superview's coordinates, so the conversion starts from the superview. The
    // view must have one.
    static Point centreOnScreen(const View& view) {
        return view.superview()->convertPoint(view.center(), nullptr);
    }
    static Image squareImage(double side) {
        GraphicsContext context({side, side});
        context.setFillColor(Color::white());
        context.fillRect({0, 0, side, side});
        return context.makeImage();
    }
};

} // namespace

TEST_F(BarItemsTest, FlexibleSpacesShareTheWidthLeftBetweenItems) {
    auto window = showWindow();
    auto toolbar = addView<Toolbar>(window, {0, 436, 320, 44});
    auto space = [] { return BarButtonItem::withSystemItem(BarButtonSystemItem::FlexibleSpace); };
    auto back = BarButtonItem::withImage(squareImage(20), BarButtonItemStyle::Plain, {});
    auto refresh = BarButtonItem::withSystemItem(BarButtonSystemItem::Refresh);
    auto action = BarButtonItem::withSystemItem(BarButtonSystemItem::Action);
    // Five items, two of them flexible spaces that share the width left between the three buttons.
    toolbar->setItems({back, space(), refresh, space(), action});
    window->layoutIfNeeded();

    auto backButton = toolbar->buttonForItem(*back);
    auto refreshButton = toolbar->buttonForItem(*refresh);
    auto actionButton = toolbar->buttonForItem(*action);
    ASSERT_TRUE(backButton && refreshButton && actionButton);
    EXPECT_EQ(toolbar->subviews().size(), 3u) << "spaces make no buttons";
    EXPECT_DOUBLE_EQ(backButton->frame().minX(), Toolbar::kMargin);
    EXPECT_DOUBLE_EQ(actionButton->frame().maxX(), 320 - Toolbar::kMargin);
    // The tolerance allows half a point, plus half of how far the back button's width is from 40.
    // A 30-wide back button, for example, allows 5.5.
    EXPECT_NEAR(refreshButton->frame().midX(), 160, 0.5 + std::fabs(backButton->frame().width() - 40) / 2);
    // Half the 44-point bar height.
    EXPECT_DOUBLE_EQ(refreshButton->frame().midY(), 22);
}

TEST_F(BarItemsTest, PressesReachEnabledItemsOnly) {
    auto window = showWindow();
    auto toolbar = addView<Toolbar>(window, {0, 436, 320, 44});
    int backs = 0, reloads = 0;
    auto back = BarButtonItem::withImage(squareImage(20), BarButtonItemStyle::Plain, [&] { ++backs; });
    // Disabled before the bar has made its button; the button still comes up disabled.
    back->setEnabled(false);
    auto reload = BarButtonItem::withSystemItem(BarButtonSystemItem::Refresh, [&] { ++reloads; });
    toolbar->setItems({back, BarButtonItem::withSystemItem(BarButtonSystemItem::FlexibleSpace), reload});
    window->layoutIfNeeded();

    // Both taps go to screen points, so the toolbar's offset at y 436 is included.
    tap(centreOnScreen(*toolbar->buttonForItem(*back)));
    tap(centreOnScreen(*toolbar->buttonForItem(*reload)));
    EXPECT_EQ(backs, 0);
    EXPECT_EQ(reloads, 1);
    EXPECT_FALSE(toolbar->buttonForItem(*back)->isEnabled());
}

TEST_F(BarItemsTest, NavigationBarShowsItsItemsTitleAndLeftButtonAndFollowsChanges) {
    auto window = showWindow();
    auto bar = addView<NavigationBar>(window, {0, 20, 320, 44});
    int dones = 0;
    auto item = std::make_shared<NavigationItem>("");
    bar->setItems({item});
    // The item has no left bar button, so the bar shows no left button.
    EXPECT_FALSE(bar->leftButton());

    // The item changes after it is on the bar. The next layout shows the new button and title
    // without setItems being called again.
    item->setLeftBarButtonItem(BarButtonItem::withSystemItem(BarButtonSystemItem::Done, [&] { ++dones; }));
    item->setTitle("A page");
    window->layoutIfNeeded();
    EXPECT_EQ(bar->title(), "A page");
    ASSERT_TRUE(bar->leftButton());
    EXPECT_EQ(bar->leftButton()->item()->label(), "Done");
    EXPECT_DOUBLE_EQ(bar->leftButton()->frame().minX(), NavigationBar::kButtonMargin);

    tap(centreOnScreen(*bar->leftButton()));
    EXPECT_EQ(dones, 1);
}

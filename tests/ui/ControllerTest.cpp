// View controllers load their views late and once; the navigation controller places its bar
// and its top view, with or without the bar.

#include "UITestFixture.h"

#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/core/Screen.h"

using namespace platform;

namespace {

// CountingController counts loadView calls and can hide its navigation controller's bar from
// inside loadView, which tests the layout when the bar changes while loading. Tests check that
// views load late and once, that a default view fills the space below the 20-point status bar, and
// where the root view sits with and without the 44-point bar.
class CountingController : public ViewController {
public:
    int loads = 0;
    bool hideBarWhileLoading = false;
    void loadView() override {
        ++loads;
        // Relies on navigationController() already being set when the view loads.
        // withRootViewController sets it before any view is asked for.
        if (hideBarWhileLoading) navigationController()->setNavigationBarHidden(true, false);
        setView(std::make_shared<View>(Rect(0, 0, 320, 480)));
    }
};

class ControllerTest : public UITest {};

TEST_F(ControllerTest, LoadsItsViewOnFirstRequestOnly) {
    auto controller = std::make_shared<CountingController>();
    EXPECT_FALSE(controller->isViewLoaded());
    auto view = controller->view();
    EXPECT_EQ(controller->view(), view);
    EXPECT_EQ(controller->loads, 1);
    // Loading links the view back to its controller.
    EXPECT_EQ(view->viewController(), controller);
}

TEST_F(ControllerTest, DefaultViewFillsTheApplicationFrame) {
    auto controller = std::make_shared<ViewController>();
    // The full 320×480 screen minus the 20-point status bar at the top.
    EXPECT_EQ(controller->view()->frame(), Rect(0, 20, 320, 460));
}

TEST_F(ControllerTest, NavigationControllerPlacesItsBarAndTopView) {
    struct Case {
        const char* name;
        bool hideBarWhileLoading;
        Rect contentFrame;
    };
    // With the bar, content starts 44 points down and is 460 − 44 = 416 tall. Without it, content
    // fills all 460.
    const Case cases[] = {
        {"bar shown", false, Rect(0, 44, 320, 416)},
        {"bar hidden by the screen as it loads", true, Rect(0, 0, 320, 460)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto root = std::make_shared<CountingController>();
        root->hideBarWhileLoading = c.hideBarWhileLoading;
        auto navigation = NavigationController::withRootViewController(root);
        navigation->navigationBar()->setBarStyle(BarStyle::Black);
        EXPECT_EQ(root->navigationController(), navigation);

        auto window = showWindow();
        window->addSubview(navigation->view());
        EXPECT_EQ(navigation->view()->frame(), Rect(0, 20, 320, 460));
        EXPECT_EQ(root->view()->superview(), navigation->view());
        EXPECT_EQ(root->view()->frame(), c.contentFrame);
        EXPECT_EQ(navigation->navigationBar()->isHidden(), c.hideBarWhileLoading);
        // The navigation view sits at y 20, so the screen y is 20 plus the content's own offset.
        EXPECT_EQ(root->view()->convertPoint(Point{0, 0}, nullptr).y, 20 + c.contentFrame.origin.y);
    }
}

TEST_F(ControllerTest, ShowingTheBarAgainMovesTheContentBelowIt) {
    auto root = std::make_shared<CountingController>();
    root->hideBarWhileLoading = true;
    auto navigation = NavigationController::withRootViewController(root);
    // Loading the navigation view loads the root, which hides the bar. Showing the bar again lays
    // the content out below it.
    navigation->view();
    navigation->setNavigationBarHidden(false, false);
    EXPECT_EQ(root->view()->frame(), Rect(0, 44, 320, 416));
    EXPECT_FALSE(navigation->navigationBar()->isHidden());
}

} // namespace

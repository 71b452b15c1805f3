// In the window shell the page is a real WebKit widget laid over its view's frame: it follows
// the view's place, the window's scale, hiding and alpha, and gives way where our own views
// are drawn over it. Runs the real shell on the real clock.

#include "platform/web/WebView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/shell/WindowShell.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/core/Window.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::Rect;

// The WebKit widget in the shell's window, found by its type among the toplevel's descendants.
GtkWidget* findPageWidget(GtkWidget* widget) {
    if (g_str_has_prefix(G_OBJECT_TYPE_NAME(widget), "WebKitWebView")) return widget;
    if (!GTK_IS_CONTAINER(widget)) return nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    GtkWidget* found = nullptr;
    for (GList* child = children; child && !found; child = child->next) found = findPageWidget(GTK_WIDGET(child->data));
    g_list_free(children);
    return found;
}

GtkWidget* pageInShellWindow(const std::string& title) {
    GList* toplevels = gtk_window_list_toplevels();
    GtkWidget* found = nullptr;
    for (GList* item = toplevels; item && !found; item = item->next) {
        const char* name = gtk_window_get_title(GTK_WINDOW(item->data));
        if (name && title == name) found = findPageWidget(GTK_WIDGET(item->data));
    }
    g_list_free(toplevels);
    return found;
}

struct Observed {
    bool hosted = false;
    GtkAllocation allocation{};
    bool childVisible = false;
    double opacity = 0;
};

class HostedWebViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(platform::WindowShell::initialize(error)) << error;
        platform::RunLoop::main().useRealClock();
        platform::Application::shared().resetForTesting();
    }
    void TearDown() override { platform::Application::shared().resetForTesting(); }

    // Runs the shell at `scale`; `steps` run one after another, 0.3 s apart, each after the
    // shell has placed the page for the previous one; the run ends after the last.
    void runShell(int scale, std::vector<std::function<void()>> steps) {
        platform::WindowShell::run({scale, kTitle, ""}, [&] {
            window_ = std::make_shared<platform::Window>(Rect{0, 0, 320, 480});
            window_->makeKeyAndVisible();
            view_ = std::make_shared<platform::WebView>(Rect{10, 100, 300, 200});
            window_->addSubview(view_);
            view_->loadHTMLString("<body style='background:#00f'>", std::nullopt);
            timer_ = platform::Timer::scheduled(0.3, true, [this, &steps](platform::Timer& timer) {
                size_t next = step_;
                if (next > 0) observed_.push_back(observe());
                if (next == steps.size()) {
                    timer.invalidate();
                    platform::RunLoop::main().quit();
                    return;
                }
                ++step_;
                steps[next]();
            });
        });
        timer_.reset();
        view_.reset();
        window_.reset();
    }

    Observed observe() const {
        Observed seen;
        GtkWidget* page = pageInShellWindow(kTitle);
        if (!page) return seen;
        seen.hosted = true;
        gtk_widget_get_allocation(page, &seen.allocation);
        seen.childVisible = gtk_widget_get_child_visible(page);
        seen.opacity = gtk_widget_get_opacity(page);
        return seen;
    }

    static constexpr const char* kTitle = "hosted web view test";
    std::shared_ptr<platform::Window> window_;
    std::shared_ptr<platform::WebView> view_;
    std::shared_ptr<platform::Timer> timer_;
    std::vector<Observed> observed_;
    size_t step_ = 0;
};

TEST_F(HostedWebViewTest, PageWidgetFollowsItsView) {
    std::shared_ptr<platform::View> cover;
    runShell(2, {
        [] {},
        [&] { view_->setFrame({0, 44, 320, 392}); },
        [&] { window_->setAlpha(0.5); },
        [&] { view_->setHidden(true); },
        [&] {
            view_->setHidden(false);
            window_->setAlpha(1.0);
            // One of our own views over the page: the page's picture shows, not the widget.
            cover = std::make_shared<platform::View>(Rect{0, 0, 320, 100});
            window_->addSubview(cover);
        },
        [&] { cover->removeFromSuperview(); },
    });
    ASSERT_EQ(observed_.size(), 6u);
    for (const Observed& seen : observed_) ASSERT_TRUE(seen.hosted) << "the page sits in the shell's window";

    EXPECT_TRUE(observed_[0].childVisible);
    EXPECT_EQ(observed_[0].allocation.x, 20); // points × 2
    EXPECT_EQ(observed_[0].allocation.y, 200);
    EXPECT_EQ(observed_[0].allocation.width, 600);
    EXPECT_EQ(observed_[0].allocation.height, 400);
    EXPECT_DOUBLE_EQ(observed_[0].opacity, 1.0);

    EXPECT_EQ(observed_[1].allocation.y, 88);
    EXPECT_EQ(observed_[1].allocation.height, 784);

    EXPECT_TRUE(observed_[2].childVisible);
    EXPECT_NEAR(observed_[2].opacity, 0.5, 0.01);

    EXPECT_FALSE(observed_[3].childVisible);
    EXPECT_FALSE(observed_[4].childVisible);
    EXPECT_TRUE(observed_[5].childVisible);
}

} // namespace

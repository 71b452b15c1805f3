// The canvas page as the ad library will meet it: loaded in a real WebKitGTK view, probed
// for its tapvert object, handed its content through cb(), and speaking back through
// tapvert: navigations. Needs a display (xvfb-run).

#include "tools/devserver/DevServerThread.h"

#include "platform/foundation/GLibPtr.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace devserver::test {
namespace {

class CanvasPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
#if defined(__SANITIZE_ADDRESS__)
        // WebKit's JavaScript engine, which is not instrumented, trips UBSan's vptr check
        // now and then; the server side of this test runs under the sanitizers in
        // devserver_tests.
        GTEST_SKIP() << "real WebKit is left out of the sanitizer run";
#endif
        ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display: run under xvfb-run -a";
        std::string error;
        server_ = DevServerThread::start(DevServerOptions(), error);
        ASSERT_TRUE(server_) << error;
        window_ = gtk_offscreen_window_new();
        view_ = WEBKIT_WEB_VIEW(webkit_web_view_new());
        gtk_widget_set_size_request(GTK_WIDGET(view_), 320, 295);
        gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
        gtk_widget_show_all(window_);
        g_signal_connect(view_, "decide-policy", G_CALLBACK(onDecidePolicy), this);
        g_signal_connect(view_, "load-changed", G_CALLBACK(onLoadChanged), this);
    }
    void TearDown() override
    {
        if (window_)
            gtk_widget_destroy(window_);
    }

    // Runs the default context until `done` or 20 s have passed. A 10 ms tick wakes the
    // loop for conditions that change on the server's thread.
    bool waitFor(const std::function<bool()>& done)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        guint tick = g_timeout_add(10, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
        while (!done() && std::chrono::steady_clock::now() < deadline)
            g_main_context_iteration(nullptr, TRUE);
        g_source_remove(tick);
        return done();
    }

    std::string evaluate(const std::string& script)
    {
        struct Outcome {
            bool done = false;
            std::string value;
        } outcome;
        webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                auto* outcome = static_cast<Outcome*>(data);
                platform::GErrorPtr error;
                JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, error.out());
                if (value) {
                    platform::GCharPtr text(jsc_value_to_string(value));
                    outcome->value = text.get();
                    g_object_unref(value);
                } else {
                    outcome->value = std::string("error: ") + error.message();
                }
                outcome->done = true;
            },
            &outcome);
        EXPECT_TRUE(waitFor([&] { return outcome.done; })) << script;
        return outcome.value;
    }

    static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer self)
    {
        if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
            return FALSE;
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        std::string uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        if (uri.rfind("tapvert:", 0) != 0)
            return FALSE;
        // As the ad library does: a tapvert: URL is a message, never a page.
        static_cast<CanvasPageTest*>(self)->bridgeMessages_.push_back(uri);
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    static void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self)
    {
        if (event == WEBKIT_LOAD_FINISHED)
            static_cast<CanvasPageTest*>(self)->loadsFinished_++;
    }

    bool contentPageRequested() const
    {
        for (const auto& entry : server_->requestLog())
            if (entry.value("path", "") == "/static/pages/canvas-content.html")
                return true;
        return false;
    }

    std::unique_ptr<DevServerThread> server_;
    GtkWidget* window_ = nullptr;
    WebKitWebView* view_ = nullptr;
    std::vector<std::string> bridgeMessages_;
    int loadsFinished_ = 0;
};

TEST_F(CanvasPageTest, ProbeFeedAndBridgeWorkInARealWebView)
{
    webkit_web_view_load_uri(view_, (server_->baseURL() + "/static/iphone/canvas.html").c_str());
    ASSERT_TRUE(waitFor([&] { return loadsFinished_ > 0; }));
    EXPECT_EQ(evaluate("typeof(tapvert)"), "object");

    const std::string content = server_->baseURL() + "/static/pages/canvas-content.html?ad=3";
    // The call exactly as the library writes it; the title is shown as text, not markup.
    evaluate("cb('" + content + "#sdk', 'Tollywump <b>Pro</b>')");
    EXPECT_EQ(evaluate("document.getElementById('title').textContent"), "Tollywump <b>Pro</b>");
    EXPECT_EQ(evaluate("document.getElementById('title').children.length"), "0");
    EXPECT_TRUE(waitFor([&] { return contentPageRequested(); }));

    // One tap at a time: a second navigation in the same turn would replace the first.
    evaluate("document.getElementById('open').click()");
    ASSERT_TRUE(waitFor([&] { return bridgeMessages_.size() >= 1; }));
    evaluate("document.getElementById('close').click()");
    ASSERT_TRUE(waitFor([&] { return bridgeMessages_.size() >= 2; }));
    platform::GCharPtr escaped(g_uri_escape_string(content.c_str(), nullptr, FALSE));
    EXPECT_EQ(bridgeMessages_[0], "tapvert://launch?url=" + std::string(escaped.get()));
    EXPECT_EQ(bridgeMessages_[1], "tapvert://closecanvas");
    // The page stayed where it was.
    EXPECT_EQ(std::string(webkit_web_view_get_uri(view_)), server_->baseURL() + "/static/iphone/canvas.html");
}

} // namespace
} // namespace devserver::test

// Without any display no web view can be made: callers are told before they make one, and one
// made anyway shows nothing and fails its loads instead of crashing. Runs with DISPLAY empty.

#include "platform/web/WebView.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/URLError.h"

#include <gtest/gtest.h>

namespace {

class FailureRecorder : public platform::WebViewDelegate {
public:
    void didFailLoad(platform::WebView&, const platform::Error& error) override { codes.push_back(error.code); }
    std::vector<long> codes;
};

TEST(WebViewWithoutDisplayTest, IsUnavailableAndFailsItsLoads) {
    platform::RunLoop::main().useManualClock();
    EXPECT_FALSE(platform::WebView::isAvailable());

    platform::LogCapture log;
    auto recorder = std::make_shared<FailureRecorder>();
    auto view = std::make_shared<platform::WebView>(platform::Rect{0, 0, 320, 200});
    view->setDelegate(recorder);
    view->loadRequest({*platform::URL::parse("http://127.0.0.1:1/"), platform::WebCachePolicy::UseProtocolCachePolicy, 5});
    platform::RunLoop::main().runUntilIdle();

    EXPECT_EQ(recorder->codes, std::vector<long>{platform::URLError::CannotLoadFromNetwork});
    EXPECT_EQ(log.count("WebView: no display, so no web page can be shown"), 1u);
    EXPECT_FALSE(view->isLoading());
    EXPECT_EQ(view->stringByEvaluatingJavaScript("1 + 1"), "");
    EXPECT_FALSE(view->url());
}

} // namespace

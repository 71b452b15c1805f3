#pragma once
// A fixture for flex ads shown in a window on the manual clock, whose clicks go to the local ad
// server: the ad is built from markup by the real builder, and the server's click log tells
// what each click sent.

#include "tests/ads/AdTestEnvironment.h"
#include "tests/flex/FlexTestSupport.h"

#include "ads/core/TapvertAd.h"
#include "ads/core/TapvertController.h"
#include "ads/flex/TapvertFlexAd.h"
#include "ads/flex/TapvertFlexAdContainerView.h"
#include "json/JSONDeserializer.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/core/Window.h"

#include <memory>
#include <string>
#include <vector>

namespace flextest {

class FlexWindowTest : public adtest::AdTest {
protected:
    void SetUp() override {
        AdTest::SetUp();
        platform::Application::shared().resetForTesting();
        platform::Application::shared().setLaunchesURLs(false);
        window = std::make_shared<platform::Window>(platform::Rect(0, 0, 320, 480));
        window->makeKeyAndVisible();
        start = loop().now();
    }
    void TearDown() override {
        settle();
        platform::Application::shared().resetForTesting();
        AdTest::TearDown();
    }

    // Shows a flex ad of `markup` (no assets) in the window, `top` points down, ready to click
    // to the local server, not yet drawn.
    std::shared_ptr<tapvert::TapvertFlexAdContainerView> showMarkup(const std::string& markup, double top = 0) {
        flexAd = tapvert::TapvertFlexAd::create(parseDictionary(markup), owner, {}, platform::Rect(0, 0, 320, 48));
        container = flexAd->takeContainerView();
        container->setFrame(platform::Rect(0, top, 320, 48));
        json::JSONDictionary response{
            {"6", json::JSONValue::fromUTF8("url")},
            {"jsonp_url", json::JSONValue::fromUTF8(server().baseURL() + "/click?ad=1&kind=markup&action=url")}};
        container->setAd(tapvert::TapvertAd::loadedAdForTesting(response, {}, {}));
        container->setController(controller);
        window->addSubview(container);
        return container;
    }
    void draw() { window->snapshot(1.0, loop().now()); }
    // Moves the clock to `seconds` after the test's start.
    void at(double seconds) { loop().advance(start + seconds - loop().now()); }
    // The "interactions" of the clicks the server received, in order.
    std::vector<json::JSONValue> clickInteractions() {
        settle();
        std::vector<json::JSONValue> clicks;
        for (const auto& request : requestsTo("/click")) {
            json::JSONError error;
            clicks.push_back(json::JSONDeserializer::deserializeAsDictionary(request.body, &error)["interactions"]);
        }
        return clicks;
    }
    static std::vector<std::string> records(const json::JSONValue& list) {
        std::vector<std::string> texts;
        for (const auto& record : list.array()) texts.push_back(record.stringUTF8());
        return texts;
    }

    std::shared_ptr<NullFlexAdOwner> owner = std::make_shared<NullFlexAdOwner>();
    std::shared_ptr<tapvert::TapvertController> controller = tapvert::TapvertController::create();
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<tapvert::TapvertFlexAd> flexAd;
    std::shared_ptr<tapvert::TapvertFlexAdContainerView> container;
    double start = 0;
};

} // namespace flextest

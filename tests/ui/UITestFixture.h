#pragma once
// Each test starts with a fresh Application on a fresh manual clock, and helpers that build
// windows and read pixels.

#include "platform/foundation/RunLoop.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/core/View.h"
#include "platform/ui/core/Window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

class UITest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::RunLoop::main().useManualClock();
        app().resetForTesting();
        app().setLaunchesURLs(false);
    }
    void TearDown() override {
        platform::RunLoop::main().runUntilIdle();
        app().resetForTesting();
    }

    static platform::Application& app() { return platform::Application::shared(); }

    // A visible key window over the whole screen, kept alive by the fixture.
    std::shared_ptr<platform::Window> showWindow(const platform::Rect& frame = {0, 0, 320, 480}) {
        auto window = std::make_shared<platform::Window>(frame);
        window->makeKeyAndVisible();
        windows_.push_back(window);
        return window;
    }

    template <typename T = platform::View>
    static std::shared_ptr<T> addView(const std::shared_ptr<platform::View>& parent, const platform::Rect& frame) {
        auto view = std::make_shared<T>(frame);
        parent->addSubview(view);
        return view;
    }

    std::vector<std::shared_ptr<platform::Window>> windows_;
};

// Whether two colours agree within `tolerance` on every channel (0-1 scale).
inline ::testing::AssertionResult colorNear(const platform::Color& actual, const platform::Color& expected,
                                            double tolerance = 0.02) {
    if (std::fabs(actual.red - expected.red) <= tolerance && std::fabs(actual.green - expected.green) <= tolerance &&
        std::fabs(actual.blue - expected.blue) <= tolerance && std::fabs(actual.alpha - expected.alpha) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got " << actual.description() << ", expected " << expected.description();
}

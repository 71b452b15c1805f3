// tapvert-banner-host: the smallest application that shows Tapvert ads. One screen with a
// title, and the ad banner at its bottom from its first ad on, refreshed every minute. The
// README's "Using the ad library" section shows the class between the [sample] marks, word for
// word (a test checks).
//
//   tapvert-banner-host URL                          in a window (URL: the ad server)
//   tapvert-banner-host URL --headless --script FILE without a display

#include "ads/core/TapvertAdServers.h"
#include "ads/core/TapvertDelegate.h"
#include "ads/core/TapvertView.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/core/ApplicationDelegate.h"
#include "platform/ui/core/Screen.h"
#include "platform/ui/core/Window.h"

#include <memory>

// [sample]
// The host is both the application's delegate and the ad library's publisher delegate.
class BannerHost : public platform::ApplicationDelegate,
                   public tapvert::TapvertDelegate,
                   public std::enable_shared_from_this<BannerHost> {
public:
    void applicationDidFinishLaunching(platform::Application&) override {
        window_ = std::make_shared<platform::Window>(platform::Screen::main().bounds());
        auto title = std::make_shared<platform::Label>(platform::Rect{0, 200, 320, 40});
        title->setText("My application");
        title->setTextAlignment(platform::TextAlignment::Center);
        window_->addSubview(title);
        window_->makeKeyAndVisible();
        // The banner starts loading its first ad at once; it is placed when that ad arrives.
        // The library holds its delegate weakly: the host keeps itself and the banner.
        banner_ = tapvert::TapvertView::requestAdWithDelegate(
            std::static_pointer_cast<tapvert::TapvertDelegate>(shared_from_this()));
    }

    // TapvertDelegate: the one required answer, then what this host chooses to change.
    std::optional<std::string> publisherId() override { return std::string("a1f0c3e9d27b58a"); }
    std::optional<platform::Color> adBackgroundColor() override { return platform::Color::rgba(0.1, 0.1, 0.3, 1); }

    void didReceiveAd(tapvert::TapvertView& banner) override {
        banner.setFrame({0, 432, 320, 48});
        window_->addSubview(banner_);
        // Ask for a fresh ad now and then; the library lets one through per 30 s at most.
        std::weak_ptr<BannerHost> weak = shared_from_this();
        refresh_ = platform::Timer::scheduled(60, true, [weak](platform::Timer&) {
            if (auto self = weak.lock(); self && self->banner_) self->banner_->requestFreshAd();
        });
    }
    void didFailToReceiveAd(tapvert::TapvertView&) override { banner_.reset(); }

    ~BannerHost() override {
        if (refresh_) refresh_->invalidate();
    }

private:
    // Destroyed last to first: the window (and the views in it) goes before the banner.
    std::shared_ptr<tapvert::TapvertView> banner_;
    std::shared_ptr<platform::Window> window_;
    std::shared_ptr<platform::Timer> refresh_;
};
// [sample]

#include "platform/foundation/RunLoop.h"
#include "platform/shell/Shell.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    const std::string usage = "usage: tapvert-banner-host AD-SERVER-URL [--headless --script FILE]\n";
    if (argc != 2 && !(argc == 5 && std::string(argv[2]) == "--headless" && std::string(argv[3]) == "--script")) {
        std::fputs(usage.c_str(), stderr);
        return 2;
    }
    if (!tapvert::TapvertAdServers::useAdServer(argv[1])) {
        std::fprintf(stderr, "tapvert-banner-host: \"%s\" is not an http or https URL\n", argv[1]);
        return 2;
    }
    platform::RunLoop::main(); // this thread is the main thread from here on
    platform::ShellOptions shell;
    shell.programName = "tapvert-banner-host";
    shell.title = "Banner host";
    shell.headless = argc == 5;
    if (shell.headless) shell.scriptPath = argv[4];
    return platform::runApplication(shell, [] { return std::make_shared<BannerHost>(); });
}

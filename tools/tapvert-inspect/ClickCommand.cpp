// click [--test] [--action A] [--keywords K]: loads an ad into a banner, taps it as a finger
// would, and shows the click body sent, the click answer and where the controller sent the user
// (or the alert it asked with, for calls and contacts).

#include "ads/core/TapvertAd.h"
#include "ads/core/TapvertController.h"
#include "ads/core/TapvertView.h"
#include "ads/core/TapvertViewInternal.h"
#include "json/JSONSerializer.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/controls/ModalPanel.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/core/Screen.h"
#include "platform/ui/core/Window.h"
#include "tools/tapvert-inspect/AdInspection.h"
#include "tools/tapvert-inspect/InspectCommand.h"
#include "tools/tapvert-inspect/InspectOutput.h"

#include <memory>

namespace inspect {
namespace {

class ClickPublisher : public InspectPublisher {
public:
    using InspectPublisher::InspectPublisher;
    bool received = false;
    bool failed = false;
    void didReceiveAd(tapvert::TapvertView&) override { received = true; }
    void didFailToReceiveAd(tapvert::TapvertView&) override { failed = true; }
};

int runClick(const std::vector<std::string>& arguments) {
    AdOptions options;
    if (!parseAdOptions(arguments, false, options)) return kExitUsage;

    auto& application = platform::Application::shared();
    application.setLaunchesURLs(false); // the destination is shown, not opened
    auto window = std::make_shared<platform::Window>(platform::Screen::main().bounds());
    window->makeKeyAndVisible();

    auto publisher = std::make_shared<ClickPublisher>(options);
    auto banner = tapvert::TapvertView::requestAdWithDelegate(publisher);
    if (!runUntil([&] { return publisher->received || publisher->failed; }, kLongestWait) || publisher->failed) {
        printField("failure", "the ad failed to load");
        return kExitFailure;
    }
    banner->setFrame(platform::Rect(0, 432, 320, 48));
    window->addSubview(banner);
    auto controller = std::static_pointer_cast<tapvert::TapvertViewInternal>(banner)->controller();
    auto ad = controller->currentlyDisplayedAd();
    printField("medium", mediumName(ad->medium()));
    printField("action", ad->action().value_or(""));
    printField("click-url", ad->jsonpUrl().value_or(""));

    bool sent = false, finished = false;
    ad->setTracing({[&](int state) { finished = sent && state == tapvert::TapvertAd::kStateReady; },
                    [&](const std::optional<std::string>& body) {
                        sent = true;
                        printField("click-body", body.value_or("(none: a GET)"));
                    },
                    [](const json::JSONDictionary& response) {
                        printField("click-answer", json::JSONSerializer::serializeDictionary(response));
                    }});

    // Drawn once, as on screen, so the touch times count from the first render.
    banner->snapshot(1.0, platform::RunLoop::main().now());
    const platform::Point finger{160, 456};
    application.sendTouch(platform::TouchPhase::Began, finger);
    application.sendTouch(platform::TouchPhase::Ended, finger);
    if (!sent) {
        printField("failure", "the tap sent no click");
        return kExitFailure;
    }
    runUntil([&] { return finished && !controller->storeLinkCleaner(); }, kLongestWait);
    if (!finished) {
        printField("failure", "no click answer");
        return kExitFailure;
    }
    // Calls and contacts ask first; the alert is shown here, never answered (an answer would
    // place a call or write into the user's address book).
    auto panels = platform::ModalPanel::shownPanels();
    for (const auto& panel : panels) {
        printField("alert", panel->title());
        std::string buttons;
        for (int i = 0; i < panel->numberOfButtons(); ++i) buttons += (i ? ", " : "") + panel->buttonTitleAtIndex(i);
        printField("alert-buttons", buttons);
    }
    if (application.openedURLs().empty() && panels.empty())
        printField("destination", "none (the click failed or named no URL)");
    for (const auto& url : application.openedURLs()) printField("destination", url);
    bool reached = !application.openedURLs().empty() || !panels.empty();
    platform::ModalPanel::dismissAllForTesting();
    return reached ? kExitSuccess : kExitFailure;
}

const InspectCommandRegistration registration{
    {"click", "[--test] [--action A] [--keywords K]",
     "loads an ad, taps it, and prints the click body, the click answer and the destination or the alert", &runClick}};

} // namespace
} // namespace inspect

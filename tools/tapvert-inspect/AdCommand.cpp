// ad [--test] [--action A] [--keywords K] [--png FILE [--at SECONDS]]: requests one ad as the
// banner would and shows the request, every state the ad passes through, and what it parsed,
// or its failure; with --png, the banner as its view draws it (the flex container for a
// markup ad), with --at that long after its first draw, so animations can be seen frame by
// frame.

#include "ads/core/TapvertAd.h"
#include "ads/flex/TapvertFlexAd.h"
#include "ads/flex/TapvertFlexAdContainerView.h"
#include "ads/views/TapvertOldSchoolSingleAdView.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/RunLoop.h"
#include "tools/tapvert-inspect/AdInspection.h"
#include "tools/tapvert-inspect/InspectCommand.h"
#include "tools/tapvert-inspect/InspectOutput.h"

#include <cstdio>
#include <memory>

namespace inspect {
namespace {

class LoadOutcome : public tapvert::TapvertAdDelegate {
public:
    bool loaded = false;
    bool failed = false;
    void adDidLoad(const std::shared_ptr<tapvert::TapvertAd>&) override { loaded = true; }
    void adDidFailToLoad(const std::shared_ptr<tapvert::TapvertAd>&) override { failed = true; }
    void clickDidSucceed(const std::shared_ptr<tapvert::TapvertAd>&, const json::JSONDictionary&) override {}
    void clickDidFail(const std::shared_ptr<tapvert::TapvertAd>&) override {}
    platform::Size adSize() override { return {320, 48}; }
};

size_t countViews(const platform::View& view) {
    size_t count = 1;
    for (const auto& subview : view.subviews()) count += countViews(*subview);
    return count;
}

std::string sizeText(const platform::Image& image) {
    if (image.isNull()) return "none";
    char text[64];
    std::snprintf(text, sizeof text, "%gx%g", image.size().width, image.size().height);
    return text;
}

int runAd(const std::vector<std::string>& arguments) {
    AdOptions options;
    if (!parseAdOptions(arguments, true, options)) return kExitUsage;

    auto publisher = std::make_shared<InspectPublisher>(options);
    auto outcome = std::make_shared<LoadOutcome>();
    auto ad = tapvert::TapvertAd::create(0);
    ad->setDelegate(publisher);
    ad->setAdDelegate(outcome);
    ad->setTracing({[](int state) { printField("state", stateName(state)); }, nullptr, nullptr});

    printField("request-url", ad->requestURL());
    printField("request-header", "USER-AGENT: " + tapvert::TapvertURLDownload::userAgent());
    if (auto identifier = platform::Device::current().uniqueIdentifier)
        printField("request-header", "X-TAPVERT-ISU: " + *identifier);

    printField("state", stateName(ad->state()));
    ad->request();
    if (!runUntil([&] { return outcome->loaded || outcome->failed; }, kLongestWait)) {
        printField("failure", "no answer");
        return kExitFailure;
    }
    if (outcome->failed) {
        printField("failure", "the ad failed to load");
        return kExitFailure;
    }

    printField("medium", mediumName(ad->medium()));
    printField("action", ad->action().value_or(""));
    printField("text", ad->text().value_or("(none)"));
    printField("image-size", sizeText(ad->userImage()));
    printField("action-icon", ad->actionImageName().value_or(""));
    printField("action-icon-size", sizeText(ad->actionImage()));
    printField("click-url", ad->jsonpUrl().value_or(""));
    if (ad->accountingPixelUrl()) printField("accounting-pixel", *ad->accountingPixelUrl());
    if (ad->trackingPixelUrl()) printField("tracking-pixel", *ad->trackingPixelUrl());

    if (ad->flexAd()) printField("flex-views", std::to_string(countViews(*ad->flexAd()->containerView()) - 1));

    if (options.pngPath) {
        std::shared_ptr<tapvert::TapvertSingleAdView> view;
        if (ad->flexAd()) view = ad->flexAd()->takeContainerView();
        if (!view) view = tapvert::TapvertOldSchoolSingleAdView::create(platform::Rect(0, 0, 320, 48));
        view->setAd(ad);
        auto& loop = platform::RunLoop::main();
        if (options.at) {
            // The first draw starts the animations; time then moves on a manual clock, so the
            // frame is exactly that long after it, however long drawing takes.
            loop.useManualClock(loop.now());
            view->snapshot(1.0, loop.now());
            loop.advance(*options.at);
            printField("at", std::to_string(*options.at));
        }
        platform::Image picture = view->snapshot(1.0, loop.now());
        if (!picture.writePNG(*options.pngPath)) {
            printField("failure", "cannot write " + *options.pngPath);
            return kExitFailure;
        }
        printField("png", *options.pngPath);
    }
    return kExitSuccess;
}

const InspectCommandRegistration registration{
    {"ad", "[--test] [--action A] [--keywords K] [--png FILE [--at SECONDS]]",
     "requests one ad: the request URL and headers, each state, the parsed ad or the failure; "
     "--png draws the banner (a markup ad as its flex views), --at that long after its first draw",
     &runAd}};

} // namespace
} // namespace inspect

// ad [--test] [--action A] [--keywords K] [--png FILE]: requests one ad as the banner would and
// shows the request, every state the ad passes through, and what it parsed, or its failure;
// with --png, the banner as the classic view draws it.

#include "ads/core/TapvertAd.h"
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

    if (options.pngPath) {
        auto view = tapvert::TapvertOldSchoolSingleAdView::create(platform::Rect(0, 0, 320, 48));
        view->setAd(ad);
        platform::Image picture = view->snapshot(1.0, platform::RunLoop::main().now());
        if (!picture.writePNG(*options.pngPath)) {
            printField("failure", "cannot write " + *options.pngPath);
            return kExitFailure;
        }
        printField("png", *options.pngPath);
    }
    return kExitSuccess;
}

const InspectCommandRegistration registration{
    {"ad", "[--test] [--action A] [--keywords K] [--png FILE]",
     "requests one ad: the request URL and headers, each state, the parsed ad or the failure; "
     "--png draws the banner",
     &runAd}};

} // namespace
} // namespace inspect

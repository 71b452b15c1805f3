#pragma once
// The soundboard's own application delegate, as the soak drives it: the real launch, banner
// placement and 60-second refresh, with the publisher answers the soak needs to steer each
// request (the test ad to ask for, and an ad server that refuses connections).

#include "app/ZOKAAppDelegate.h"

#include <optional>
#include <string>

namespace soak {

class SoakAppDelegate : public tollywump::ZOKAAppDelegate {
public:
    using ZOKAAppDelegate::ZOKAAppDelegate;

    // The ad the next request asks the local ad server for ("kind:action").
    std::string selector = "text";
    // Set: the next request goes here instead of the ad server.
    std::optional<std::string> endpoint;

    bool useTestAd() override { return true; }
    std::optional<std::string> testAdAction() override { return selector; }
    std::optional<std::string> adserverEndpoint() override { return endpoint; }
};

} // namespace soak

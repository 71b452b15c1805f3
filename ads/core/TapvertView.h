#pragma once
// TapvertView: the ad banner a host application puts on its screen. requestAdWithDelegate()
// builds one (320 x 48, not yet in any window) and starts loading its first ad at once; the
// delegate hears about that first ad and then decides where the banner goes. The host calls
// requestFreshAd() whenever it would like a new ad; the banner decides whether one is fetched.
//
// The banner actually returned is a TapvertViewInternal, which owns the controller behind it.
// The host owns the banner (shared_ptr); the delegate is held weakly. Main thread only.

#include "ads/core/TapvertDelegate.h"
#include "platform/ui/core/View.h"

#include <memory>
#include <string>

namespace tapvert {

class TapvertView : public platform::View {
public:
    using platform::View::View;

    static std::shared_ptr<TapvertView> requestAdWithDelegate(std::weak_ptr<TapvertDelegate> delegate);
    // The ad library's version, "20090605".
    static std::string version();

    // Asks the controller for a fresh ad (at most one request per 30 seconds, none while an
    // image banner shows).
    void requestFreshAd();
};

} // namespace tapvert

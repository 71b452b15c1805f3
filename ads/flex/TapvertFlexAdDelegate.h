#pragma once
// TapvertFlexAdDelegate: how a flex ad tells its owner (the ad record) that it has built its
// views or that it cannot be shown. At most one of the two is sent per flex ad, and the flex
// ad stays alive until the callback has returned, so the owner may drop it inside.

#include "platform/foundation/Error.h"

namespace tapvert {

class TapvertFlexAd;

class TapvertFlexAdDelegate {
public:
    virtual ~TapvertFlexAdDelegate() = default;
    virtual void flexAdDidLoad(TapvertFlexAd& flexAd) = 0;
    virtual void flexAd(TapvertFlexAd& flexAd, const platform::Error& error) = 0;
};

} // namespace tapvert

#pragma once
// TapvertSystemURLPolicy: the one place that decides what the ad library may hand to the
// system's URL handlers from anything a server or a web page supplied (click answers, the
// browser's links, the canvas's "launch", store results). Only schemes a person expects to
// leave the app for pass: http, https, tel, mailto, sms, the store schemes and maps. Anything
// else (file, data, javascript, ssh, smb, ...) is refused with one log line.
// Main thread only.

#include "platform/foundation/URL.h"

#include <string_view>

namespace tapvert {

class TapvertSystemURLPolicy {
public:
    // Whether `url` may go to the system.
    static bool allows(const platform::URL& url);
    // allows(), and when refused logs one line naming `source` (what supplied the URL). For
    // callers that must refuse before they reach openURL (a click that cannot go anywhere).
    static bool allowsOrLogRefusal(const platform::URL& url, std::string_view source);
    // Hands `url` to the system when allowed and answers what the system answered; when
    // refused logs one line naming `source` (what supplied the URL) and answers false.
    static bool openURL(const platform::URL& url, std::string_view source);
};

} // namespace tapvert

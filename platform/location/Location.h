#pragma once
// One position fix and the errors of the location service. Plain values.

#include "platform/foundation/Date.h"

namespace platform {

struct Location {
    double latitude = 0;            // degrees, north positive
    double longitude = 0;           // degrees, east positive
    double horizontalAccuracy = -1; // metres; negative when unknown
    Date timestamp;                 // when the fix was taken
};

namespace LocationError {

inline constexpr const char* kDomain = "LocationErrorDomain";

enum Code : long {
    LocationUnknown = 0, // no fix for now; the service keeps trying
    Denied = 1,          // the user (or the system's policy) refused access
};

} // namespace LocationError

} // namespace platform

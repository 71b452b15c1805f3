/*
 * Dates read the main run loop's clock and format through localtime_r and strftime in the local
 * time zone.
 */
#include "platform/foundation/Date.h"

#include "platform/foundation/RunLoop.h"

#include <cmath>
#include <ctime>

namespace platform {

Date Date::now() { return Date{RunLoop::main().now()}; }

std::string Date::formatLocal(const char* strftimeFormat) const {
    time_t seconds = static_cast<time_t>(std::floor(secondsSince1970));
    tm local{};
    localtime_r(&seconds, &local);
    char buffer[128];
    // When the output does not fit the buffer, strftime returns 0, giving an empty string.
    size_t length = strftime(buffer, sizeof buffer, strftimeFormat, &local);
    return std::string(buffer, length);
}

std::string Date::formatYYYYMMDD() const { return formatLocal("%Y%m%d"); }

} // namespace platform

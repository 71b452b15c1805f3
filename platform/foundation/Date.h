#pragma once
// A point in time: seconds since 1970 as a double. now() reads the main run loop's clock,
// so dates follow the manual clock in tests.

#include <string>

namespace platform {

struct Date {
    double secondsSince1970 = 0;

    static Date now();
    static Date fromSeconds(double seconds) { return Date{seconds}; }

    // Seconds from `earlier` to this date (negative when this date is earlier).
    double timeIntervalSince(const Date& earlier) const { return secondsSince1970 - earlier.secondsSince1970; }
    double timeIntervalSinceNow() const { return secondsSince1970 - now().secondsSince1970; }
    Date addingSeconds(double seconds) const { return Date{secondsSince1970 + seconds}; }

    // "yyyyMMdd" in the local time zone.
    std::string formatYYYYMMDD() const;
    // strftime-style formatting in the local time zone.
    std::string formatLocal(const char* strftimeFormat) const;

    auto operator<=>(const Date&) const = default;
};

} // namespace platform

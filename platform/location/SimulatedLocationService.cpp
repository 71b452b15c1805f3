/*
 * Simulates a location service by reporting the locations and errors it is handed, but only while
 * running. start() can also queue one report of a fixed location on the main run loop. A start
 * counter ties each queued report to the start that made it.
 */
#include "platform/location/SimulatedLocationService.h"

#include "platform/foundation/RunLoop.h"

#include <charconv>
#include <cmath>
#include <string>

namespace platform {

namespace {
// Trims spaces (not other whitespace) and drops a leading '+', which from_chars rejects. The rest
// must parse completely to a finite number, so "" and "12a" fail.
std::optional<double> parseDegrees(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}
} // namespace

std::optional<Location> SimulatedLocationService::parseCoordinate(std::string_view text) {
    // Splits at the first comma, so "1,2,3" fails because its longitude "2,3" does not parse
    // completely. For example, "48.2, +16.37" gives 48.2 and 16.37, while "91,0" is out of range.
    size_t comma = text.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    auto latitude = parseDegrees(text.substr(0, comma));
    auto longitude = parseDegrees(text.substr(comma + 1));
    if (!latitude || !longitude || std::fabs(*latitude) > 90 || std::fabs(*longitude) > 180) return std::nullopt;
    return Location{*latitude, *longitude, kFixedLocationAccuracy, Date::now()};
}

void SimulatedLocationService::start() {
    running_ = true;
    ++startCount_;
    if (!fixedLocation_) return;
    // shared_from_this requires this object to be owned by a shared_ptr once a fixed location is
    // set.
    std::weak_ptr<SimulatedLocationService> weak = shared_from_this();
    // For example, start (count 1), stop, then start (count 2) before the run loop runs: only the
    // second post reports.
    int run = startCount_;
    RunLoop::main().post([weak, run] {
        auto self = weak.lock();
        // Only the latest start reports, and only while it still runs.
        if (!self || !self->running_ || self->startCount_ != run || !self->fixedLocation_) return;
        Location fix = *self->fixedLocation_;
        // Accuracy and time are set when the report is delivered, not when the fixed location was
        // set.
        fix.horizontalAccuracy = kFixedLocationAccuracy;
        fix.timestamp = Date::now();
        self->reportLocation(fix);
    });
}

bool SimulatedLocationService::deliver(const Location& location) {
    if (!running_) return false;
    reportLocation(location);
    return true;
}

bool SimulatedLocationService::deliverError(long code) {
    if (!running_) return false;
    reportError(Error::make(LocationError::kDomain, code));
    return true;
}

} // namespace platform

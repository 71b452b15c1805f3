#pragma once
// The output of tapvert-inspect: one "name: value" line per fact, on standard output, so a
// script can read it. Line breaks inside a value are written as "\n" to keep one fact a
// line. Errors of use go to standard error. Also the small waits the commands share.
// Main thread only.

#include <functional>
#include <string>
#include <string_view>

namespace inspect {

void printField(std::string_view name, std::string_view value);
void printUsageError(const std::string& message);

// Runs the main loop until `done` answers true or `realSeconds` pass; answers `done()`.
bool runUntil(const std::function<bool()>& done, double realSeconds);

// Long enough for any request of the library to time out on its own first.
inline constexpr double kLongestWait = 90;

} // namespace inspect

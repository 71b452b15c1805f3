/*
 * Writes one fact per line on standard output. CR and LF inside a value are escaped, so "a\r\nb"
 * prints as a\r\nb. Usage errors go to standard error with the tool's prefix. The wait is
 * delegated to the main run loop.
 */
#include "tools/tapvert-inspect/InspectOutput.h"

#include "platform/foundation/RunLoop.h"

#include <cstdio>
#include <iostream>

namespace inspect {

void printField(std::string_view name, std::string_view value) {
    std::string line(name);
    line += ": ";
    for (char c : value) {
        if (c == '\n')
            line += "\\n";
        else if (c == '\r')
            line += "\\r";
        else
            line += c;
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    // Flushed after each line, so a reading script sees every fact at once, even while the command
    // then sits in the run loop.
    std::fflush(stdout);
}

void printUsageError(const std::string& message) { std::cerr << "tapvert-inspect: " << message << '\n'; }

bool runUntil(const std::function<bool()>& done, double realSeconds) {
    return platform::RunLoop::main().runUntil(done, realSeconds);
}

} // namespace inspect

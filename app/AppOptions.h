#pragma once
// The command line of tollywump: what it asks for and where the resources are. Parsing
// never exits the process; it answers what to do (run, print help or version) or an error
// message naming the bad value. Values only; any thread.

#include "platform/location/Location.h"

#include <optional>
#include <string>
#include <vector>

namespace tollywump {

struct AppOptions {
    enum class Action { Run, Help, Version };
    Action action = Action::Run;

    std::optional<std::string> adServer;                   // --ad-server URL (http or https)
    bool headless = false;                                 // --headless
    std::optional<std::string> scriptPath;                 // --script FILE
    int scale = 0;                                         // --scale 1..4; 0: fit the monitor
    std::optional<platform::Location> simulatedLocation;   // --simulate-location LAT,LON
    std::optional<std::string> resourceDirectory;          // --resources DIR
};

// Reads `arguments` (without the program name). Accepts "--flag value" and "--flag=value".
// On failure answers false with a one-line reason in `error`.
bool parseCommandLine(const std::vector<std::string>& arguments, AppOptions& options, std::string& error);

std::string usageText();
std::string versionText();

// The resources directory: --resources, else an install's <exe dir>/../share/tollywump,
// else the source tree's resources. Empty when none of them exists.
std::string resolveResourceDirectory(const AppOptions& options, const std::string& executablePath);

} // namespace tollywump

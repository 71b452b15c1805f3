/*
 * Turns the argument list into an AppOptions in one pass and checks the result. Each
 * "--flag=value" argument is split into a name and an inline value, and the name picks the branch.
 * Flags that need a value get it through takeValue, which either uses the inline value or takes
 * the next argument by advancing the caller's index. Each value is checked as it is read, and the
 * first bad one ends parsing with a message. Only a Run action then checks that --headless and
 * --script come together. resolveResourceDirectory picks the first candidate directory that
 * exists.
 */
#include "app/AppOptions.h"

#include "ads/core/TapvertVersion.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/URL.h"
#include "platform/location/SimulatedLocationService.h"

#include <filesystem>

namespace tollywump {

namespace {

// Takes the value of a flag, from "--flag=value" or from the next argument.
bool takeValue(const std::vector<std::string>& arguments, size_t& index, const std::string& flag,
               const std::optional<std::string>& inlineValue, std::string& value, std::string& error) {
    // An inline value wins even when empty, so "--script=" reaches --script's own empty-name check
    // rather than taking the next argument.
    if (inlineValue) {
        value = *inlineValue;
    } else if (index + 1 < arguments.size()) {
        // The pre-increment moves the caller's loop index onto the value, so the loop's ++i lands
        // after it: for ["--scale", "2", "--headless"], i goes 0 → 1 here, then to 2.
        value = arguments[++index];
    } else {
        // A valued flag given as the last argument, e.g. a final "--scale", fails with "--scale
        // needs a value".
        error = flag + " needs a value";
        return false;
    }
    return true;
}

} // namespace

bool parseCommandLine(const std::vector<std::string>& arguments, AppOptions& options, std::string& error) {
    for (size_t i = 0; i < arguments.size(); ++i) {
        std::string flag = arguments[i];
        std::optional<std::string> inlineValue;
        // Only arguments starting with "--" are split, and at the first '=': "--script=a=b" gives
        // the value "a=b", while "-h=x" stays whole and is reported as unknown.
        if (auto equals = flag.find('='); flag.rfind("--", 0) == 0 && equals != std::string::npos) {
            inlineValue = flag.substr(equals + 1);
            flag = flag.substr(0, equals);
        }
        // Rejects an inline value on flags that take none, such as "--headless=yes"; `flag` here
        // is already the name without "=value".
        auto noValue = [&] {
            if (!inlineValue) return true;
            error = flag + " takes no value";
            return false;
        };
        std::string value;
        // A repeated flag overwrites the earlier one, so "--scale 2 --scale 3" keeps 3; parsing
        // continues after --help so later errors are still reported.
        if (flag == "--help" || flag == "-h") {
            if (!noValue()) return false;
            options.action = AppOptions::Action::Help;
        } else if (flag == "--version") {
            if (!noValue()) return false;
            // Help wins over Version in either order: "--version --help" sets Help at the previous
            // branch, and "--help --version" skips this assignment.
            if (options.action != AppOptions::Action::Help) options.action = AppOptions::Action::Version;
        } else if (flag == "--headless") {
            if (!noValue()) return false;
            options.headless = true;
        } else if (flag == "--ad-server") {
            if (!takeValue(arguments, i, flag, inlineValue, value, error)) return false;
            auto url = platform::URL::parse(value);
            if (!url || (url->scheme() != "http" && url->scheme() != "https") || url->host().empty()) {
                error = "--ad-server needs an http or https URL, not \"" + value + "\"";
                return false;
            }
            // The text is kept as given, not the parsed URL.
            options.adServer = value;
        } else if (flag == "--script") {
            if (!takeValue(arguments, i, flag, inlineValue, value, error)) return false;
            if (value.empty()) {
                error = "--script needs a file name";
                return false;
            }
            options.scriptPath = value;
        } else if (flag == "--scale") {
            if (!takeValue(arguments, i, flag, inlineValue, value, error)) return false;
            // Exactly one character from '1' to '4'; "02", " 2" and "5" are all rejected.
            if (value.size() != 1 || value[0] < '1' || value[0] > '4') {
                error = "--scale must be 1, 2, 3 or 4, not \"" + value + "\"";
                return false;
            }
            // Character to number: '3' - '0' is 3.
            options.scale = value[0] - '0';
        } else if (flag == "--simulate-location") {
            if (!takeValue(arguments, i, flag, inlineValue, value, error)) return false;
            auto location = platform::SimulatedLocationService::parseCoordinate(value);
            if (!location) {
                error = "--simulate-location needs LAT,LON in degrees (latitude -90 to 90, longitude -180 to 180), "
                        "not \"" + value + "\"";
                return false;
            }
            options.simulatedLocation = location;
        } else if (flag == "--resources") {
            if (!takeValue(arguments, i, flag, inlineValue, value, error)) return false;
            // The directory must exist at parse time; a missing one fails here rather than at
            // startup.
            if (!platform::FileSystem::isDirectory(value)) {
                error = "--resources: \"" + value + "\" is not a directory";
                return false;
            }
            options.resourceDirectory = value;
        } else {
            // The argument is quoted as typed, "=value" included, so "--foo=1" is reported whole;
            // a stray positional word lands here too.
            error = "unknown option \"" + arguments[i] + "\"";
            return false;
        }
    }
    // Help and Version skip the pairing checks, so "--help --headless" parses successfully.
    if (options.action != AppOptions::Action::Run) return true;
    // Together with the next check, --headless and --script are accepted only as a pair.
    if (options.headless && !options.scriptPath) {
        error = "--headless needs --script FILE";
        return false;
    }
    if (options.scriptPath && !options.headless) {
        error = "--script works only with --headless";
        return false;
    }
    return true;
}

std::string usageText() {
    return "Usage: tollywump [OPTION]...\n"
           "A soundboard: press the character to hear one of ten sounds.\n"
           "\n"
           "Options:\n"
           "  --ad-server URL              where the ad and static servers are (http or https);\n"
           "                               without it the built-in addresses are used, which\n"
           "                               name no real server, so no banner appears\n"
           "  --headless                   run without a display, driven by --script\n"
           "  --script FILE                commands for --headless, one a line (FILE is a\n"
           "                               regular file of at most 4 MB, or - for standard input):\n"
           "                                 tap X Y, press X Y, move X Y, release X Y,\n"
           "                                 drag X1 Y1 X2 Y2 SECONDS, type TEXT (a character at\n"
           "                                 a time, into the field with the keyboard focus),\n"
           "                                 key Return|Escape|BackSpace|Tab, wait SECONDS,\n"
           "                                 tap-label TEXT (taps the frontmost view showing\n"
           "                                 TEXT), expect-label TEXT (fails unless a view\n"
           "                                 shows TEXT), screenshot PATH, log TEXT, quit,\n"
           "                                 # comment\n"
           "                               (0 <= X < 320 and 0 <= Y < 480 in screen points,\n"
           "                               status bar included; SECONDS at most 86400, on a\n"
           "                               virtual clock; PATH a new or regular file)\n"
           "  --scale N                    pixels per point at the start, 1 to 4 (default: in a\n"
           "                               window the largest that fits the monitor, headless 1);\n"
           "                               the window then scales the screen to any size, keeping\n"
           "                               its shape (F11: full screen)\n"
           "  --simulate-location LAT,LON  report this position instead of the system's\n"
           "  --resources DIR              the pictures and sounds (default: the installed or\n"
           "                               source tree's resources)\n"
           "  --help                       show this text\n"
           "  --version                    show the version\n"
           "\n"
           "Keys in the window: Space or Return presses the focused part (the character at\n"
           "first), Tab moves the focus between the character and the banner, Escape closes a\n"
           "page opened from the banner or cancels an alert, Return takes an alert's default\n"
           "button.\n";
}

std::string versionText() {
    return std::string("tollywump ") + TOLLYWUMP_VERSION + "\nTapvert ad library " + tapvert::kTapvertSDKVersion + "\n";
}

// An explicit --resources is returned as is, already checked by the parser; the other candidates
// are tried in order and the first existing one wins.
std::string resolveResourceDirectory(const AppOptions& options, const std::string& executablePath) {
    if (options.resourceDirectory) return *options.resourceDirectory;
    // Errors are ignored; with the error_code overload a failure yields an empty path, which skips
    // the installed-layout candidate.
    std::error_code ignored;
    auto executable = std::filesystem::weakly_canonical(executablePath, ignored);
    if (!executable.empty()) {
        // Two levels up from the executable, then share/tollywump: /usr/bin/tollywump gives
        // /usr/share/tollywump.
        auto installed = executable.parent_path().parent_path() / "share" / "tollywump";
        if (platform::FileSystem::isDirectory(installed.string())) return installed.string();
    }
    std::string source = std::string(TOLLYWUMP_SOURCE_DIR) + "/resources";
    if (platform::FileSystem::isDirectory(source)) return source;
    // Empty means no candidate exists; the caller reports it.
    return {};
}

} // namespace tollywump

// tapvert-inspect: a publisher's look at what the ad library does with a server, a URL or the
// user's settings. See usage() below; each subcommand is a file of its own (InspectCommand.h).

#include "ads/core/TapvertAdServers.h"
#include "ads/core/TapvertITunesURLCleaner.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "tools/tapvert-inspect/InspectCommand.h"
#include "tools/tapvert-inspect/InspectOutput.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The command list comes from the registry in name order, so a new command file appears here
// without any edit.
void usage(std::FILE* to) {
    std::fputs("usage: tapvert-inspect [OPTIONS] COMMAND [ARGUMENTS]\n"
               "Shows what the Tapvert ad library does, as \"name: value\" lines.\n"
               "\nOptions:\n"
               "  --ad-server URL        both ad servers at URL (as the application's flag)\n"
               "  --store-host HOST      count HOST as a store host (e.g. localhost for the local server)\n"
               "  --affiliate-host HOST  count HOST as a store-link host\n"
               "  --help                 this text\n"
               "\nCommands:\n",
               to);
    for (const auto& command : inspect::InspectCommandRegistry::all())
        std::fprintf(to, "  %s %s\n      %s\n", command.name, command.arguments, command.summary);
    std::fputs("\nThe documents directory (caches) is $XDG_DATA_HOME/tollywump; languages and locale\n"
               "come from LANGUAGE, LC_ALL, LC_MESSAGES and LANG.\n"
               "Exit status: 0 done, 1 the request or lookup failed, 2 usage error.\n",
               to);
}

} // namespace

int main(int argc, char** argv) {
    platform::RunLoop::main(); // this thread is the main thread
    // The program name is dropped.
    std::vector<std::string> words(argv + 1, argv + argc);
    size_t i = 0;
    // Shares i with the loop. On success it leaves i on the value, and the loop's ++i then moves
    // past it.
    auto optionValue = [&](const std::string& option, std::string& value) {
        if (i + 1 >= words.size()) {
            inspect::printUsageError(option + " needs a value");
            return false;
        }
        value = words[++i];
        return true;
    };
    // Options are read only before the command. The first word that does not start with "--" ends
    // them, so later "--" words go to the command. For example, "--store-host localhost store-url
    // U" stops at index 2.
    for (; i < words.size() && words[i].rfind("--", 0) == 0; ++i) {
        const std::string& option = words[i];
        std::string value;
        if (option == "--help") {
            usage(stdout);
            return inspect::kExitSuccess;
        } else if (option == "--ad-server") {
            if (!optionValue(option, value)) return inspect::kExitUsage;
            // A URL that useAdServer refuses is a usage error (2).
            if (!tapvert::TapvertAdServers::useAdServer(value)) {
                inspect::printUsageError("--ad-server needs an http or https URL, not \"" + value + "\"");
                return inspect::kExitUsage;
            }
        } else if (option == "--store-host") {
            if (!optionValue(option, value)) return inspect::kExitUsage;
            tapvert::TapvertITunesURLCleaner::addStoreHost(value);
        } else if (option == "--affiliate-host") {
            if (!optionValue(option, value)) return inspect::kExitUsage;
            tapvert::TapvertITunesURLCleaner::addAffiliateHost(value);
        } else {
            inspect::printUsageError("unknown option " + option);
            usage(stderr);
            return inspect::kExitUsage;
        }
    }
    // Options alone, with no command, print the usage on standard error.
    if (i >= words.size()) {
        usage(stderr);
        return inspect::kExitUsage;
    }
    // A single-dash word such as "-h" reaches this point and fails as an unknown command.
    const inspect::InspectCommand* command = inspect::InspectCommandRegistry::find(words[i]);
    if (!command) {
        inspect::printUsageError("unknown command " + words[i]);
        usage(stderr);
        return inspect::kExitUsage;
    }
    // Only the words after the command's name are passed to it. In the example above, store-url
    // gets {U}.
    return command->run(std::vector<std::string>(words.begin() + static_cast<long>(i) + 1, words.end()));
}

#pragma once
// The subcommands of tapvert-inspect. Each lives in a file of its own and registers itself
// with a static InspectCommandRegistration, so adding one means adding a file:
//
//   static const inspect::InspectCommandRegistration registration{{
//       "user-agent", "user-agent", "the user agent of every request", &runUserAgent}};
//
// A command prints "name: value" lines (InspectOutput.h) and answers an exit status.
// Main thread only.

#include <string>
#include <vector>

namespace inspect {

enum ExitStatus { kExitSuccess = 0, kExitFailure = 1, kExitUsage = 2 };

struct InspectCommand {
    const char* name;
    const char* arguments; // usage after the name, e.g. "URL [--post FILE]"
    const char* summary;
    // Gets the words after the command's name.
    int (*run)(const std::vector<std::string>& arguments);
};

class InspectCommandRegistry {
public:
    static void add(const InspectCommand& command);
    static const InspectCommand* find(const std::string& name);
    // In name order.
    static std::vector<InspectCommand> all();
};

struct InspectCommandRegistration {
    explicit InspectCommandRegistration(const InspectCommand& command) { InspectCommandRegistry::add(command); }
};

} // namespace inspect

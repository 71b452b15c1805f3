/*
 * Holds the table of subcommands, keyed by name. Static registrations fill it and main reads it.
 * Because it is a std::map, find looks a command up by name and all() returns the commands in name
 * order.
 */
#include "tools/tapvert-inspect/InspectCommand.h"

#include <algorithm>
#include <map>

namespace inspect {

namespace {
// A function-local map: registrations run during static initialisation, in any file order.
std::map<std::string, InspectCommand>& commands() {
    static std::map<std::string, InspectCommand> map;
    return map;
}
} // namespace

// Adding a name that is already present replaces the earlier command.
void InspectCommandRegistry::add(const InspectCommand& command) { commands()[command.name] = command; }

const InspectCommand* InspectCommandRegistry::find(const std::string& name) {
    auto found = commands().find(name);
    // The pointer stays valid because std::map never moves its entries.
    return found == commands().end() ? nullptr : &found->second;
}

std::vector<InspectCommand> InspectCommandRegistry::all() {
    std::vector<InspectCommand> list;
    for (const auto& [name, command] : commands()) list.push_back(command);
    return list;
}

} // namespace inspect

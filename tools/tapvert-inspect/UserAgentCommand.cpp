// user-agent: the user agent every request of the library carries.

#include "ads/core/TapvertURLDownload.h"
#include "tools/tapvert-inspect/InspectCommand.h"
#include "tools/tapvert-inspect/InspectOutput.h"

namespace inspect {
namespace {

int runUserAgent(const std::vector<std::string>& arguments) {
    if (!arguments.empty()) {
        printUsageError("user-agent takes no arguments");
        return kExitUsage;
    }
    printField("user-agent", tapvert::TapvertURLDownload::userAgent());
    return kExitSuccess;
}

const InspectCommandRegistration registration{
    {"user-agent", "", "the user agent of every request (device, system, machine, locale)", &runUserAgent}};

} // namespace
} // namespace inspect

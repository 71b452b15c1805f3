// tollywump: the soundboard program. Reads the command line, finds the resources, and runs
// the application in a window or headless.

#include "app/AppOptions.h"
#include "app/ZOKAAppDelegate.h"
#include "platform/contacts/AddressBook.h"
#include "platform/foundation/ControlCharacters.h"
#include "platform/foundation/RunLoop.h"
#include "platform/location/LocationService.h"
#include "platform/location/SimulatedLocationService.h"
#include "platform/media/SystemSound.h"
#include "platform/shell/Shell.h"
#include "platform/ui/core/Bundle.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace {

// The application's icon among the resources; the window shows it, and a desktop entry names it.
constexpr const char* kIconFileName = "tollywump.png";

// A headless run ends long before its sounds would: give them time to finish (bounded) so
// that a recording audio driver holds them whole.
void letSoundsFinish() {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (platform::systemSoundsArePlaying() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace

int main(int argc, char** argv) {
    using namespace tollywump;
    AppOptions options;
    std::string error;
    if (!parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::fprintf(stderr, "tollywump: %s\nTry \"tollywump --help\".\n", platform::escapeControlCharacters(error).c_str());
        return 2;
    }
    if (options.action == AppOptions::Action::Help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    if (options.action == AppOptions::Action::Version) {
        std::fputs(versionText().c_str(), stdout);
        return 0;
    }

    std::error_code ignored;
    std::string executable = std::filesystem::read_symlink("/proc/self/exe", ignored).string();
    std::string resources = resolveResourceDirectory(options, executable.empty() ? argv[0] : executable);
    if (resources.empty()) {
        std::fprintf(stderr, "tollywump: no resources directory found; use --resources DIR\n");
        return 2;
    }
    platform::RunLoop::main(); // this thread is the main thread from here on
    platform::Bundle::main().setResourceDirectory(resources);
    // Where "contact" ads add their entries: chosen once, at start, and logged.
    platform::AddressBook::chosenStore();

    if (options.simulatedLocation) {
        auto service = std::make_shared<platform::SimulatedLocationService>();
        service->setFixedLocation(options.simulatedLocation);
        platform::LocationService::setSystemServiceOverride(service);
    }

    platform::ShellOptions shell;
    shell.headless = options.headless;
    shell.scriptPath = options.scriptPath.value_or("");
    shell.scale = options.scale;
    shell.iconPath = resources + "/" + kIconFileName;
    shell.willExit = [headless = options.headless] {
        if (headless) letSoundsFinish();
        platform::shutdownSystemSounds();
    };
    return platform::runApplication(shell, [options] { return std::make_shared<ZOKAAppDelegate>(options); });
}

/*
 * Picks the headless or window shell from ShellOptions and turns the run into an exit status. The
 * headless path loads and checks the whole script before launching anything, then moves the run
 * loop to a manual clock, launches the delegate and has HeadlessRunner play the script. The window
 * path initializes GTK first and launches from inside WindowShell::run. Once something has been
 * launched, every return goes through finish; failures before a launch return 1 directly.
 */
#include "platform/shell/Shell.h"

#include "platform/foundation/ControlCharacters.h"
#include "platform/foundation/RunLoop.h"
#include "platform/shell/HeadlessRunner.h"
#include "platform/shell/WindowShell.h"
#include "platform/ui/core/Application.h"

#include <algorithm>
#include <cstdio>

namespace platform {

namespace {

// willExit runs before terminate, while the delegate still exists.
int finish(const ShellOptions& options, int status) {
    if (options.willExit) options.willExit();
    Application::shared().terminate();
    return status;
}

} // namespace

int runApplication(const ShellOptions& options,
                   const std::function<std::shared_ptr<ApplicationDelegate>()>& makeDelegate) {
    auto& app = Application::shared();
    const char* program = options.programName.c_str();
    if (options.headless) {
        ScriptError error;
        auto script = Script::load(options.scriptPath, error);
        const std::string shownPath =
            options.scriptPath == "-" ? "standard input" : escapeControlCharacters(options.scriptPath);
        if (!script) {
            // A file that cannot be read is named in the reason already; a bad line is not.
            if (error.line == 0)
                std::fprintf(stderr, "%s: %s\n", program, error.describe().c_str());
            else
                std::fprintf(stderr, "%s: %s: %s\n", program, shownPath.c_str(), error.describe().c_str());
            // Nothing was launched yet, so this returns without finish.
            return 1;
        }
        // Virtual time from the real present: dates look right, waits cost nothing.
        RunLoop::main().useManualClock(RealClock().now());
        app.setLaunchesURLs(false);
        app.launch(makeDelegate());
        // The default scale 0, or any negative value, becomes 1.
        HeadlessRunner runner(std::max(1, options.scale));
        if (!runner.run(*script, error)) {
            std::fprintf(stderr, "%s: %s: %s\n", program, shownPath.c_str(), error.describe().c_str());
            return finish(options, 1);
        }
        return finish(options, 0);
    }

    std::string error;
    // Without a display nothing is launched, so this answers 1 directly.
    if (!WindowShell::initialize(error)) {
        std::fprintf(stderr, "%s: %s\n", program, error.c_str());
        return 1;
    }
    WindowShell::run({options.scale, options.title, options.iconPath}, [&] { app.launch(makeDelegate()); });
    // However the window loop ended (closing, a signal or destruction), the run counts as a normal
    // end.
    return finish(options, 0);
}

} // namespace platform

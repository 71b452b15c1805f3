// tapvert_soak: the soundboard's ad cycle for many refreshes against the local ad server, with
// random faults, ads and clicks; see SoakRun.h. Exits 0 when every check held.

#include "tests/soak/SoakRun.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

// Printed for --help and after any unreadable argument.
const char* kUsage =
    "usage: tapvert_soak [--cycles N] [--seed S] [--verbose]\n"
    "\n"
    "Runs the soundboard's ad cycle in-process on a manual clock against the local ad server\n"
    "(build/bin/tapvert-devserver, started on a free loopback port): N refreshes of 60 seconds\n"
    "(default 1000), each with a random fault (refused, time-out, 4xx, 5xx, truncated, malformed,\n"
    "50 MB, slow drip, redirect loop) on the ad request or the click, a random kind of ad and,\n"
    "mostly, a tap on it. Prints the seed first (random unless --seed) and the figures last.\n"
    "Fails (exit 1) when an ad request never ends or ends wrongly, a click answer is lost or\n"
    "handled twice, a relaunched app's banner, controller or window outlives it, or, at 1,000\n"
    "cycles or more outside a sanitizer build, resident memory moves by more than 1 MB between\n"
    "cycle 10 and the end.\n"
    "\n"
    "  --cycles N   refreshes to run (1 to 1000000)\n"
    "  --seed S     the random seed, to replay a run\n"
    "  --verbose    a line per cycle on stderr\n"
    "  --help       this text\n";

// Returns false, leaving value unreliable, for anything but a number from 0 to max written in
// decimal digits.
bool parseNumber(const char* text, unsigned long long max, unsigned long long& value) {
    // Only digits pass, so signs, spaces and "0x", which strtoull would otherwise accept, are
    // refused.
    if (!text || !*text || std::strspn(text, "0123456789") != std::strlen(text)) return false;
    errno = 0;
    value = std::strtoull(text, nullptr, 10);
    // Overflow sets errno to ERANGE: "18446744073709551616" is refused even for --seed.
    return errno == 0 && value <= max;
}

} // namespace

int main(int argc, char** argv) {
    soak::SoakOptions options;
    // Replaced by --seed when given; random_device returns an unsigned int, so a default seed fits
    // 32 bits.
    options.seed = std::random_device()();
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        unsigned long long value = 0;
        if (argument == "--help" || argument == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (argument == "--verbose") {
            options.verbose = true;
        } else if (argument == "--cycles" && i + 1 < argc && parseNumber(argv[i + 1], 1000000, value) && value > 0) {
            options.cycles = static_cast<int>(value);
            ++i;
        } else if (argument == "--seed" && i + 1 < argc && parseNumber(argv[i + 1], UINT64_MAX, value)) {
            options.seed = value;
            ++i;
        } else {
            // Exit 2 keeps argument errors apart from a failed check, which exits 1.
            std::fprintf(stderr, "tapvert_soak: unreadable argument '%s'\n%s", argument.c_str(), kUsage);
            return 2;
        }
    }
    // Sounds play into nothing; web destinations have no display and go to the system.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    // Constructed only after the environment is set, so anything it starts sees these settings.
    soak::SoakRun run(options);
    return run.run();
}

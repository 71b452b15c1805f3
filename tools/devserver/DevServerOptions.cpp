/*
 * Turns the devserver's command line into a DevServerOptions and supplies the help text, version
 * text and default content directory. parse() walks argv once, left to right, writing each
 * recognised option into the caller's struct. A later option therefore overrides an earlier one,
 * except --fault, which accumulates. It stops at the first error, at --help or at --version, and
 * reports which through Outcome. defaultContentDir() is the default initialiser of the contentDir
 * member, so every new DevServerOptions checks the disk for installed content.
 */
#include "tools/devserver/DevServerOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace devserver {

std::string DevServerOptions::defaultContentDir()
{
    // Installed, the content sits in the data directory beside the program's prefix; run
    // from a build directory, in the source tree.
    std::error_code ignored;
    // /proc/self/exe names the running binary; if it cannot be read, the path stays empty, the
    // error is dropped and the build-time directory is used.
    auto executable = std::filesystem::read_symlink("/proc/self/exe", ignored);
    if (!executable.empty()) {
        // Two parents up from the binary is the install prefix, so a binary in PREFIX/bin looks
        // under PREFIX/share.
        auto installed = executable.parent_path().parent_path() / "share" / "tollywump" / "devserver";
        if (std::filesystem::is_directory(installed, ignored)) return installed.string();
    }
#ifdef TAPVERT_DEVSERVER_CONTENT_DIR
    return TAPVERT_DEVSERVER_CONTENT_DIR;
#else
    // A relative path, so the result depends on the working directory.
    return "content";
#endif
}

std::string DevServerOptions::version()
{
    return "tapvert-devserver 1.0 (ad library 20090605)";
}

std::string DevServerOptions::usage()
{
    return R"(Usage: tapvert-devserver [OPTION...]
A local ad server and static-content server for development, demos and tests.

  --port N            listen on port N (0, the default, picks a free port)
  --host HOST         listen on HOST (default 127.0.0.1; loopback names only)
  --log FILE          append every request to FILE as a JSON line
  --ads A,B,...       rotation of ads served when a request names no test_action
                      (kinds, actions and ad faults, e.g. text,banner:canvas,search)
  --delay SECONDS     answer every request after that long
  --fault PATH?QUERY  fault for every request to PATH, e.g. /ad_source.php?status=500
  --content-dir DIR   canned ads, pages and strings files (default: the installed content,
                      else the source tree's)
  --print-port        print the port alone on a line before the "listening on" line
  --verbose           print one line per request on standard error
  --help              show this text
  --version           show the version

Once ready it prints "listening on http://HOST:PORT" on standard output.
See tools/devserver/README.md for the paths and query parameters it answers.
)";
}

namespace {

bool isLoopbackName(const std::string& host)
{
    // Checks only the text, with no name lookup: "localhost", "::1" and any name beginning "127."
    // are accepted.
    return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

std::vector<std::string> splitList(const std::string& text)
{
    std::vector<std::string> items;
    std::stringstream stream(text);
    std::string item;
    // Empty items are skipped, so "text,,banner" yields two ads and "," yields none.
    while (std::getline(stream, item, ','))
        if (!item.empty())
            items.push_back(item);
    return items;
}

} // namespace

DevServerOptions::Outcome DevServerOptions::parse(int argc, const char* const* argv, DevServerOptions& options, std::string& message)
{
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool inlineValue = false;
        // "--flag=value" and "--flag value" both work.
        if (size_t equals = arg.find('='); arg.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = arg.substr(equals + 1);
            arg = arg.substr(0, equals);
            inlineValue = true;
        }
        bool needsValue = arg == "--port" || arg == "--host" || arg == "--log" || arg == "--ads" || arg == "--delay"
            || arg == "--fault" || arg == "--content-dir";
        // A separate value takes the next argument whatever it looks like, so "--log --verbose"
        // logs to a file named "--verbose".
        if (needsValue && !inlineValue) {
            if (i + 1 >= argc) {
                message = arg + " needs a value";
                return Outcome::Error;
            }
            value = argv[++i];
        }

        // Help and version return at once, so options after them are never checked.
        if (arg == "--help" || arg == "-h")
            return Outcome::Help;
        if (arg == "--version")
            return Outcome::Version;
        if (arg == "--print-port")
            options.printPort = true;
        else if (arg == "--verbose")
            options.verbose = true;
        else if (arg == "--port") {
            char* end = nullptr;
            errno = 0;
            unsigned long port = std::strtoul(value.c_str(), &end, 10);
            // The end check rejects trailing text such as "80x". "-0" parses to 0 and passes the
            // range test, so the explicit '-' test is what rejects it.
            if (value.empty() || *end != '\0' || errno != 0 || port > 65535 || value[0] == '-') {
                message = "--port needs a number from 0 to 65535, not '" + value + "'";
                return Outcome::Error;
            }
            options.port = static_cast<unsigned>(port);
        } else if (arg == "--host") {
            if (!isLoopbackName(value)) {
                message = "--host must be a loopback name or address, not '" + value + "'";
                return Outcome::Error;
            }
            options.host = value;
        } else if (arg == "--log") {
            options.logPath = value;
        } else if (arg == "--ads") {
            options.adRotation = splitList(value);
            if (options.adRotation.empty()) {
                message = "--ads needs at least one ad";
                return Outcome::Error;
            }
        } else if (arg == "--delay") {
            char* end = nullptr;
            double seconds = std::strtod(value.c_str(), &end);
            // isfinite rejects "inf" and "nan", which strtod accepts.
            if (value.empty() || *end != '\0' || !std::isfinite(seconds) || seconds < 0 || seconds > 600) {
                message = "--delay needs seconds from 0 to 600, not '" + value + "'";
                return Outcome::Error;
            }
            options.delay = seconds;
        } else if (arg == "--fault") {
            // Kept as text; its PATH?QUERY form is not checked here.
            options.faults.push_back(value);
        } else if (arg == "--content-dir") {
            options.contentDir = value;
        } else {
            // argv[i] is the argument as typed, including any "=value" part. Unknown options never
            // take the next argument, so i still points at it.
            message = "unknown option '" + std::string(argv[i]) + "' (see --help)";
            return Outcome::Error;
        }
    }
    return Outcome::Run;
}

} // namespace devserver

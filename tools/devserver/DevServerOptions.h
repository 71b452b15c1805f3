#pragma once
// The devserver's settings, from its command line or set directly by in-process tests.
// A value type; any thread.

#include <string>
#include <vector>

namespace devserver {

struct DevServerOptions {
    std::string host = "127.0.0.1";
    unsigned port = 0; // 0: any free port
    std::string logPath;
    std::vector<std::string> adRotation = {"text", "canvas", "search", "markup", "itunes", "call", "contact", "system"};
    std::string contentDir = defaultContentDir();
    bool printPort = false;
    bool verbose = false;
    double delay = 0;                // every request, in seconds
    std::vector<std::string> faults; // "PATH?QUERY", armed for every request to PATH

    enum class Outcome { Run, Help, Version, Error };
    // Parses argv[1...]; on Error, `message` says what was wrong.
    static Outcome parse(int argc, const char* const* argv, DevServerOptions& options, std::string& message);
    static std::string usage();
    static std::string version();
    static std::string defaultContentDir();
};

} // namespace devserver

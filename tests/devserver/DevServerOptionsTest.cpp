/*
 * Checks the DevServerOptions command-line parser: each flag fills its field, out-of-range,
 * malformed or unknown arguments give Error with a message, and --help and --version return their
 * own outcomes.
 */
#include "tools/devserver/DevServerOptions.h"

#include <gtest/gtest.h>

namespace devserver {
namespace {

DevServerOptions::Outcome parse(std::vector<const char*> arguments, DevServerOptions& options, std::string& message)
{
    // Puts a program name first, where argv has it, so each case lists only flags.
    arguments.insert(arguments.begin(), "tapvert-devserver");
    return DevServerOptions::parse(static_cast<int>(arguments.size()), arguments.data(), options, message);
}

TEST(DevServerOptionsTest, FlagsSetTheirFields)
{
    DevServerOptions options;
    std::string message;
    // Both the "--flag value" and the "--flag=value" forms are exercised.
    ASSERT_EQ(parse({"--port", "8089", "--host=localhost", "--log", "/tmp/x.jsonl", "--ads", "text,banner:canvas",
                  "--delay", "0.25", "--fault", "/click?status=500", "--print-port"},
                  options, message),
        DevServerOptions::Outcome::Run)
        << message;
    EXPECT_EQ(options.port, 8089u);
    EXPECT_EQ(options.host, "localhost");
    EXPECT_EQ(options.logPath, "/tmp/x.jsonl");
    EXPECT_EQ(options.adRotation, (std::vector<std::string>{"text", "banner:canvas"}));
    EXPECT_DOUBLE_EQ(options.delay, 0.25);
    EXPECT_EQ(options.faults, (std::vector<std::string>{"/click?status=500"}));
    EXPECT_TRUE(options.printPort);
}

TEST(DevServerOptionsTest, BadFlagsAreErrors)
{
    const std::vector<std::vector<const char*>> cases = {
        {"--port", "70000"}, {"--port", "-1"}, {"--port", "80x"}, {"--port"}, {"--host", "0.0.0.0"},
        {"--host", "example.com"}, {"--delay", "-2"}, {"--ads", ","}, {"--frobnicate"}};
    for (const auto& arguments : cases) {
        DevServerOptions options;
        std::string message;
        // arguments[0] labels the failing case.
        EXPECT_EQ(parse(arguments, options, message), DevServerOptions::Outcome::Error) << arguments[0];
        EXPECT_FALSE(message.empty());
    }
    DevServerOptions options;
    std::string message;
    EXPECT_EQ(parse({"--help"}, options, message), DevServerOptions::Outcome::Help);
    EXPECT_EQ(parse({"--version"}, options, message), DevServerOptions::Outcome::Version);
}

} // namespace
} // namespace devserver

// The command line: every flag, both value forms, and a clear reason for each bad value.

#include "app/AppOptions.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace tollywump;

namespace {

// The arguments mix both forms: the value as the next argument or after "=". --headless is
// accepted here because --script is also given, and with neither help nor version the action is
// Run.
TEST(AppOptionsTest, AcceptsEveryFlagInBothForms) {
    AppOptions options;
    std::string error;
    ASSERT_TRUE(parseCommandLine({"--ad-server", "http://127.0.0.1:8080/", "--headless", "--script=demo.script",
                                  "--scale=2", "--simulate-location", "37.33,-122.03", "--resources", "/tmp"},
                                 options, error))
        << error;
    EXPECT_EQ(options.action, AppOptions::Action::Run);
    EXPECT_EQ(options.adServer, "http://127.0.0.1:8080/");
    EXPECT_TRUE(options.headless);
    EXPECT_EQ(options.scriptPath, "demo.script");
    EXPECT_EQ(options.scale, 2);
    ASSERT_TRUE(options.simulatedLocation);
    EXPECT_DOUBLE_EQ(options.simulatedLocation->latitude, 37.33);
    EXPECT_DOUBLE_EQ(options.simulatedLocation->longitude, -122.03);
    EXPECT_EQ(options.resourceDirectory, "/tmp");
}

// Help and version set the action whatever else is given, even --headless without --script, which
// alone fails below. When both appear, Help wins in either order.
TEST(AppOptionsTest, HelpAndVersionWinOverEverythingElse) {
    struct Case {
        std::vector<std::string> arguments;
        AppOptions::Action action;
    };
    const Case cases[] = {
        {{"--help"}, AppOptions::Action::Help},
        {{"--version"}, AppOptions::Action::Version},
        {{"--headless", "--version"}, AppOptions::Action::Version},
        {{"--version", "--help"}, AppOptions::Action::Help},
    };
    for (const auto& c : cases) {
        AppOptions options;
        std::string error;
        EXPECT_TRUE(parseCommandLine(c.arguments, options, error)) << error;
        EXPECT_EQ(options.action, c.action);
    }
    // The usage text documents the location flag, and the version text begins with the program's
    // name and a space.
    EXPECT_NE(usageText().find("--simulate-location LAT,LON"), std::string::npos);
    EXPECT_EQ(versionText().rfind("tollywump ", 0), 0u);
}

// Each message names the flag and quotes the rejected value. The scale must be a whole number from
// 1 to 4. The URL must use http or https. The location needs both parts within range. --resources
// must name an existing directory. --headless and --script each need the other. A bare word is
// reported as an unknown option, not taken as an argument.
TEST(AppOptionsTest, BadValuesAreNamed) {
    struct Case {
        std::vector<std::string> arguments;
        std::string error;
    };
    const Case cases[] = {
        {{"--scale", "5"}, "--scale must be 1, 2, 3 or 4, not \"5\""},
        {{"--scale=1.5"}, "--scale must be 1, 2, 3 or 4, not \"1.5\""},
        {{"--scale=0"}, "--scale must be 1, 2, 3 or 4, not \"0\""},
        {{"--scale"}, "--scale needs a value"},
        {{"--ad-server", "ftp://x/"}, "--ad-server needs an http or https URL, not \"ftp://x/\""},
        {{"--ad-server", "not a url"}, "--ad-server needs an http or https URL, not \"not a url\""},
        {{"--simulate-location", "91,0"},
         "--simulate-location needs LAT,LON in degrees (latitude -90 to 90, longitude -180 to 180), not \"91,0\""},
        {{"--simulate-location", "10"},
         "--simulate-location needs LAT,LON in degrees (latitude -90 to 90, longitude -180 to 180), not \"10\""},
        {{"--resources", "/nonexistent/tollywump"}, "--resources: \"/nonexistent/tollywump\" is not a directory"},
        {{"--headless"}, "--headless needs --script FILE"},
        {{"--script", "a.script"}, "--script works only with --headless"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--fly"}, "unknown option \"--fly\""},
        {{"demo.script"}, "unknown option \"demo.script\""},
    };
    for (const auto& c : cases) {
        // Several cases share a first argument, so on a failure the expected message tells which
        // case it was.
        SCOPED_TRACE(c.arguments.front());
        AppOptions options;
        std::string error;
        EXPECT_FALSE(parseCommandLine(c.arguments, options, error));
        EXPECT_EQ(error, c.error);
    }
}

// Only the directory tree is created; the executable path is never written, since resolution needs
// only its location. Without share/tollywump beside bin, the source tree's resources are used;
// once that directory exists it is chosen, and an explicit flag overrides both. The directory name
// includes the process id, so parallel runs do not share it.
TEST(AppOptionsTest, ResourcesComeFromTheFlagThenAnInstallThenTheSourceTree) {
    auto root = std::filesystem::temp_directory_path() / ("tollywump-install-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "bin");
    std::string executable = (root / "bin" / "tollywump").string();
    AppOptions options;
    EXPECT_EQ(resolveResourceDirectory(options, executable), TOLLYWUMP_SOURCE_DIR "/resources");
    std::filesystem::create_directories(root / "share" / "tollywump");
    EXPECT_EQ(resolveResourceDirectory(options, executable), (root / "share" / "tollywump").string());
    options.resourceDirectory = "/elsewhere";
    EXPECT_EQ(resolveResourceDirectory(options, executable), "/elsewhere");
    std::filesystem::remove_all(root);
}

} // namespace

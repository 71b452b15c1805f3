// Reading headless scripts: every command's shape, and errors that name their line.

#include "platform/shell/Script.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace platform;
using Kind = ScriptCommand::Kind;

namespace {

TEST(ScriptTest, ReadsEveryCommandSkippingCommentsAndBlankLines) {
    ScriptError error;
    auto script = Script::parse("# a demo\n"
                                "\n"
                                "tap 237 363\n"
                                "  press 1.5 20\t\n"
                                "move 2 30\n"
                                "release 3 40\n"
                                "drag 10 100 300 100 0.5\n"
                                "type hello world  \n"
                                "wait 60\n"
                                "screenshot shots/first press.png\n"
                                "log\n"
                                "log the end\n"
                                "quit",
                                error);
    ASSERT_TRUE(script) << error.describe();
    const auto& c = script->commands();
    // Thirteen lines, less one comment and one blank line, give 11 commands.
    ASSERT_EQ(c.size(), 11u);
    EXPECT_EQ(c[0].kind, Kind::Tap);
    EXPECT_EQ(c[0].line, 3);
    EXPECT_EQ(c[0].numbers, (std::vector<double>{237, 363}));
    EXPECT_EQ(c[1].kind, Kind::Press);
    // Leading spaces and the trailing tab on that line are trimmed, and 1.5 parses as a decimal.
    EXPECT_EQ(c[1].numbers, (std::vector<double>{1.5, 20}));
    EXPECT_EQ(c[4].kind, Kind::Drag);
    EXPECT_EQ(c[4].numbers, (std::vector<double>{10, 100, 300, 100, 0.5}));
    // Text keeps its inner space but loses the two trailing spaces.
    EXPECT_EQ(c[5].text, "hello world");
    EXPECT_EQ(c[6].numbers, (std::vector<double>{60}));
    // The rest of the line is the path, spaces included.
    EXPECT_EQ(c[7].text, "shots/first press.png");
    EXPECT_EQ(c[8].kind, Kind::Log);
    // log with no text gives an empty message, whereas type or screenshot with no argument are
    // errors below.
    EXPECT_EQ(c[8].text, "");
    EXPECT_EQ(c[10].kind, Kind::Quit);
    EXPECT_EQ(c[10].line, 13);
}

// Each source is a string_view, so the cases built with "sv" keep their embedded NUL and their
// full length.
TEST(ScriptTest, ErrorsNameTheLineAndTheProblem) {
    using namespace std::string_view_literals;
    struct Case {
        std::string_view source;
        int line;
        const char* message;
    };
    const Case cases[] = {
        {"# fine\nfly 1 2", 2, "unknown command \"fly\""},
        {"TAP 1 2", 1, "unknown command \"TAP\""},
        {"tap 1", 1, "expected \"tap X Y\", got 1 value"},
        {"tap 1 2 3", 1, "expected \"tap X Y\", got 3 values"},
        {"wait\n", 1, "expected \"wait SECONDS\", got 0 values"},
        {"quit now", 1, "expected \"quit\", got 1 value"},
        {"tap 1 2\ntap one 2", 2, "\"one\" is not a number"},
        {"tap 1 2px", 1, "\"2px\" is not a number"},
        {"tap nan 2", 1, "\"nan\" is not a number"},
        {"tap 320 10", 1, "x 320 is outside the screen (0 <= x < 320)"},
        {"tap 10 -1", 1, "y -1 is outside the screen (0 <= y < 480)"},
        {"drag 0 0 10 480 1", 1, "y 480 is outside the screen (0 <= y < 480)"},
        {"wait -1", 1, "seconds cannot be negative: -1"},
        {"wait 1e20", 1, "seconds 1e20 is more than a day; at most 86400 at a time"},
        {"drag 0 0 10 10 86401", 1, "seconds 86401 is more than a day; at most 86400 at a time"},
        {"tap 1 2\nta\0p 3 4\n"sv, 2, "contains a NUL character; is this a text file?"},
        {"log a\0b"sv, 1, "contains a NUL character; is this a text file?"},
        {"\x1B[2Jrm 1 2", 1, "unknown command \"\\x1B[2Jrm\""},
        {"tap 1\x07 2", 1, "\"1\\x07\" is not a number"},
        {"wait \v\v-5", 1, "\"\\x0B\\x0B-5\" is not a number"}, // white space strtod would skip
        {"tap \f3 2", 1, "\"\\x0C3\" is not a number"},
        {"\xEF\xBB\xBF\xEF\xBB\xBFtap 1 2", 1, "unknown command \"\\uFEFFtap\""}, // one mark skipped, the next shown
        {"tap 1 2\rwait\r\ntap 3 4", 2, "expected \"wait SECONDS\", got 0 values"},
        {"\n\n\nscreenshot   ", 4, "missing argument; expected \"screenshot PATH\""},
        {"type", 1, "missing argument; expected \"type TEXT\""},
        {"key Enter", 1, "unknown key \"Enter\"; expected Return, Escape, BackSpace or Tab"},
        {"key \x1B]0;pwned\x07", 1, "unknown key \"\\x1B]0;pwned\\x07\"; expected Return, Escape, BackSpace or Tab"},
        {"key", 1, "missing argument; expected \"key Return|Escape|BackSpace|Tab\""},
    };
    for (const auto& c : cases) {
        // PrintToString shows escapes, so a failing case with NUL or control bytes prints
        // readably.
        SCOPED_TRACE(::testing::PrintToString(std::string(c.source)));
        ScriptError error;
        // parse returns an empty result on failure, with the line and message set.
        EXPECT_FALSE(Script::parse(c.source, error));
        EXPECT_EQ(error.line, c.line);
        EXPECT_EQ(error.message, c.message);
    }
}

TEST(ScriptTest, ByteOrderMarkAndEveryLineEndingAreAccepted) {
    const char* sources[] = {
        "\xEF\xBB\xBFtap 1 2\nwait 86400\nlog x\n",
        "tap 1 2\r\nwait 86400\r\nlog x\r\n",
        "tap 1 2\rwait 86400\rlog x\r",
        "\xEF\xBB\xBFtap 1 2\r\nwait 86400\rlog x",
    };
    for (const char* source : sources) {
        SCOPED_TRACE(::testing::PrintToString(std::string(source)));
        ScriptError error;
        auto script = Script::parse(source, error);
        ASSERT_TRUE(script) << error.describe();
        const auto& c = script->commands();
        ASSERT_EQ(c.size(), 3u);
        EXPECT_EQ(c[0].kind, Kind::Tap);
        EXPECT_EQ(c[0].line, 1);
        EXPECT_EQ(c[1].numbers, (std::vector<double>{86400}));
        EXPECT_EQ(c[2].text, "x");
        EXPECT_EQ(c[2].line, 3);
    }
}

// One scratch directory per process id; each test's TearDown removes it, so tests in one process
// can reuse the name.
class ScriptFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        directory = std::filesystem::temp_directory_path() / ("tollywump-script-" + std::to_string(::getpid()));
        std::filesystem::create_directories(directory);
    }
    void TearDown() override { std::filesystem::remove_all(directory); }
    std::string path(const char* name) const { return (directory / name).string(); }
    std::filesystem::path directory;
};

// load accepts a regular file, including one reached through a symbolic link, and refuses any
// other kind of file or any file over the size cap.
TEST_F(ScriptFileTest, OnlyRegularFilesOfBoundedSizeAreRead) {
    std::ofstream(path("ok.script")) << "tap 1 2\n";
    // One byte past kMaxScriptBytes, the smallest file that must be refused.
    std::ofstream(path("big.script")) << std::string(Script::kMaxScriptBytes + 1, '#');
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink(path("ok.script"), path("link.script"));
    struct Case {
        std::string path;
        std::string error; // empty: reads
    };
    // The last path holds a newline and an escape byte, and the message shows both escaped.
    const Case cases[] = {
        {path("ok.script"), ""},
        {path("link.script"), ""},
        {"/nonexistent/tollywump.script", "cannot read script /nonexistent/tollywump.script: No such file or directory"},
        {directory.string(), "cannot read script " + directory.string() + ": it is a directory"},
        {"/dev/zero", "cannot read script /dev/zero: it is a character device"},
        {path("fifo"), "cannot read script " + path("fifo") + ": it is a FIFO"},
        {path("big.script"), "cannot read script " + path("big.script") + ": it is larger than 4 MB"},
        {path("new\nline\x1B"), "cannot read script " + path("new\\nline\\x1B") + ": No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ScriptError error;
        auto script = Script::load(c.path, error);
        // A script comes back exactly when no error is expected.
        EXPECT_EQ(script.has_value(), c.error.empty());
        if (!c.error.empty()) {
            EXPECT_EQ(error.describe(), c.error);
        }
    }
}

TEST_F(ScriptFileTest, DashReadsStandardInputUpToTheCap) {
    // Points standard input at file for one load("-"), then puts the original back from a saved
    // duplicate so later tests still read the real standard input.
    auto readFromStandardInput = [&](const std::string& file, ScriptError& error) {
        int saved = ::dup(STDIN_FILENO);
        int fd = ::open(file.c_str(), O_RDONLY);
        ::dup2(fd, STDIN_FILENO);
        ::close(fd);
        // "-" selects standard input in place of a file path.
        auto script = Script::load("-", error);
        ::dup2(saved, STDIN_FILENO);
        ::close(saved);
        return script;
    };
    std::ofstream(path("ok.script")) << "wait 1\nquit\n";
    ScriptError error;
    auto script = readFromStandardInput(path("ok.script"), error);
    ASSERT_TRUE(script) << error.describe();
    EXPECT_EQ(script->commands().size(), 2u);

    // A stream without end stops just past the cap instead of filling memory.
    EXPECT_FALSE(readFromStandardInput("/dev/zero", error));
    // /dev/zero never ends, so the read stops at the cap and the message names the source
    // "standard input".
    EXPECT_EQ(error.describe(), "cannot read script standard input: it is larger than 4 MB");
}

} // namespace

// Reading headless scripts: every command's shape, and errors that name their line.

#include "platform/shell/Script.h"

#include <gtest/gtest.h>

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
    ASSERT_EQ(c.size(), 11u);
    EXPECT_EQ(c[0].kind, Kind::Tap);
    EXPECT_EQ(c[0].line, 3);
    EXPECT_EQ(c[0].numbers, (std::vector<double>{237, 363}));
    EXPECT_EQ(c[1].kind, Kind::Press);
    EXPECT_EQ(c[1].numbers, (std::vector<double>{1.5, 20}));
    EXPECT_EQ(c[4].kind, Kind::Drag);
    EXPECT_EQ(c[4].numbers, (std::vector<double>{10, 100, 300, 100, 0.5}));
    EXPECT_EQ(c[5].text, "hello world");
    EXPECT_EQ(c[6].numbers, (std::vector<double>{60}));
    EXPECT_EQ(c[7].text, "shots/first press.png");
    EXPECT_EQ(c[8].kind, Kind::Log);
    EXPECT_EQ(c[8].text, "");
    EXPECT_EQ(c[10].kind, Kind::Quit);
    EXPECT_EQ(c[10].line, 13);
}

TEST(ScriptTest, ErrorsNameTheLineAndTheProblem) {
    struct Case {
        const char* source;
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
        {"tap 320 10", 1, "x 320 is outside the screen (0 to 320)"},
        {"tap 10 -1", 1, "y -1 is outside the screen (0 to 480)"},
        {"drag 0 0 10 480 1", 1, "y 480 is outside the screen (0 to 480)"},
        {"wait -1", 1, "seconds cannot be negative: -1"},
        {"\n\n\nscreenshot   ", 4, "missing argument; expected \"screenshot PATH\""},
        {"type", 1, "missing argument; expected \"type TEXT\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        ScriptError error;
        EXPECT_FALSE(Script::parse(c.source, error));
        EXPECT_EQ(error.line, c.line);
        EXPECT_EQ(error.message, c.message);
    }
}

TEST(ScriptTest, MissingFileIsAnError) {
    ScriptError error;
    EXPECT_FALSE(Script::load("/nonexistent/tollywump.script", error));
    EXPECT_EQ(error.describe(), "cannot read script /nonexistent/tollywump.script");
}

} // namespace

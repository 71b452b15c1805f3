// Text bound for a terminal: control characters become escapes, printable text stays.

#include "platform/foundation/ControlCharacters.h"
#include "platform/foundation/Log.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(ControlCharactersTest, EscapesWhatATerminalWouldObey) {
    struct Case {
        std::string_view text;
        const char* shown;
    };
    using namespace std::string_view_literals;
    // The sv literal keeps the embedded NUL; a string_view made from a plain char pointer would
    // end at it and lose the expected \x00.
    const Case cases[] = {
        {"tap 10 20", "tap 10 20"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8D\x95", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8D\x95"}, // é € 🍕
        {"a\nb\rc\td", "a\\nb\\rc\\td"},
        {"\x1B[2J\x1B]0;pwned\x07", "\\x1B[2J\\x1B]0;pwned\\x07"},
        {"nul\0after"sv, "nul\\x00after"},
        {"del\x7F", "del\\x7F"},
        {"csi\xC2\x9B" "31m", "csi\\u009B31m"},                // U+009B, the 8-bit CSI
        {"nbsp\xC2\xA0", "nbsp\xC2\xA0"},                    // U+00A0 prints
        {"\xEF\xBB\xBFtap", "\\uFEFFtap"},                    // a byte-order mark
        {"file\xE2\x80\xAEgnp.exe", "file\\u202Egnp.exe"},      // right-to-left override
        {"zero\xE2\x80\x8Bwidth", "zero\\u200Bwidth"},
        {"lone\x9B byte\xFF cut\xE2\x82", "lone\\x9B byte\\xFF cut\\xE2\\x82"},
        {"surrogate\xED\xA0\x80", "surrogate\\xED\\xA0\\x80"},
        {"overlong\xC0\x8A", "overlong\\xC0\\x8A"},
    };
    for (const auto& c : cases) {
        // The expected text labels any failing row in the test output.
        SCOPED_TRACE(std::string(c.shown));
        EXPECT_EQ(escapeControlCharacters(c.text), c.shown);
    }
}

// While this LogCapture is alive the line still reaches standard error, as the checks on written
// show. The capture keeps the raw message and standard error gets the escaped one, so the newline
// cannot start a second line.
TEST(ControlCharactersTest, LogLinesReachStandardErrorEscapedAndCapturesKeepTheMessage) {
    testing::internal::CaptureStderr();
    bool captured = false;
    {
        LogCapture loud(false);
        log("text from a server: \x1B[2Jgone\nforged line");
        captured = loud.contains("text from a server: \x1B[2Jgone\nforged line");
    }
    std::string written = testing::internal::GetCapturedStderr();
    EXPECT_NE(written.find("text from a server: \\x1B[2Jgone\\nforged line\n"), std::string::npos) << written;
    // No raw ESC byte reaches standard error at all.
    EXPECT_EQ(written.find('\x1B'), std::string::npos);
    EXPECT_TRUE(captured);
}

/*
 * Checks that LogCapture records messages in order, even one logged from another thread. Also
 * checks the standard-error line shape: a millisecond timestamp, the name set by
 * setLogProcessName, two numbers in brackets, then the message and a newline.
 */
#include "platform/foundation/Log.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>

using namespace platform;

TEST(LogTest, CapturesMessagesInOrderFromAnyThread) {
    LogCapture capture;
    log("Button pressed...");
    std::thread([] { logf("Got random int... %d", 7); }).join();
    log("Played sound...");
    EXPECT_EQ(capture.messages(), (std::vector<std::string>{"Button pressed...", "Got random int... 7", "Played sound..."}));
    EXPECT_EQ(capture.count("Played sound..."), 1u);
}

TEST(LogTest, WritesLinesInTheUsualShapeToStandardError) {
    setLogProcessName("tollywump");
    testing::internal::CaptureStderr();
    {
        LogCapture loud(false);
        log("Tapvert: Did receive ad");
    }
    std::string written = testing::internal::GetCapturedStderr();
    std::regex shape(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} tollywump\[\d+:\d+\] Tapvert: Did receive ad\n)");
    EXPECT_TRUE(std::regex_match(written, shape)) << written;
}

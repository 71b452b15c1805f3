#pragma once
// Puts the main run loop on a fresh manual clock for each test, and drops leftover timers.

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"

#include <gtest/gtest.h>

class ManualClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        loop().useManualClock();
        start = loop().now();
    }
    void TearDown() override { loop().runUntilIdle(); }

    static platform::RunLoop& loop() { return platform::RunLoop::main(); }
    double elapsed() const { return loop().now() - start; }

    double start = 0;
};

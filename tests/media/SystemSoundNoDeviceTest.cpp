// Runs with an SDL audio driver that does not exist: there is no audio device.

#include "platform/media/SystemSound.h"

#include "platform/foundation/Log.h"

#include "SoundFiles.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(SystemSoundNoDeviceTest, SoundsAreOffLoggedOnceAndEverythingGoesOn) {
    soundfiles::ScratchDirectory scratch;
    std::string first = scratch.file("holy.wav"), second = scratch.file("reload.wav");
    soundfiles::writeSquareWave(first, 0.1, 0.3);
    soundfiles::writeSquareWave(second, 0.1, 0.3);

    // Capture begins before any sound is created, so messages from creating and playing every
    // sound are counted.
    platform::LogCapture log;
    platform::SystemSoundID a = platform::createSystemSound(first);
    platform::SystemSoundID b = platform::createSystemSound(second);
    // A file that was never written still gets an id, and it differs from the id of the second
    // sound.
    platform::SystemSoundID missing = platform::createSystemSound(scratch.file("shoot.wav"));
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, a);
    EXPECT_NE(missing, b);
    platform::playAlertSound(a);
    platform::playSystemSound(b);
    EXPECT_FALSE(platform::systemSoundsHaveAudio());
    EXPECT_FALSE(platform::systemSoundsArePlaying());

    auto messages = log.messages();
    // Counts the messages that begin with the prefix; rfind at position 0 can only match at the
    // start.
    auto startingWith = [&](const std::string& prefix) {
        return std::count_if(messages.begin(), messages.end(),
                             [&](const std::string& m) { return m.rfind(prefix, 0) == 0; });
    };
    // Three sounds created and two played still yield a single no-device message.
    EXPECT_EQ(startingWith("No audio device, sounds are off"), 1);
    // A missing file is still named, device or not.
    EXPECT_EQ(startingWith("Could not load sound " + scratch.file("shoot.wav")), 1);
}

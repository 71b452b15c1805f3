// Runs with SDL_AUDIODRIVER=disk: the mixed output is written to the file named by
// SDL_DISKAUDIOFILE, in the device's format (signed 16-bit stereo), at about real-time pace.

#include "platform/media/SystemSound.h"

#include "platform/foundation/Log.h"

#include "SoundFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

class SystemSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        output = scratch.file("output.raw");
        setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    }
    void TearDown() override { platform::shutdownSystemSounds(); }

    // The loudest sample recorded so far, as a fraction of full scale.
    double peak() const {
        gchar* contents = nullptr;
        gsize length = 0;
        if (!g_file_get_contents(output.c_str(), &contents, &length, nullptr))
            return 0;
        const auto* samples = reinterpret_cast<const int16_t*>(contents);
        int loudest = 0;
        for (gsize i = 0; i < length / 2; ++i)
            loudest = std::max(loudest, std::abs(static_cast<int>(samples[i])));
        g_free(contents);
        return loudest / 32767.0;
    }

    // The device plays in real time, so the test waits for it here (and only here), up to a
    // second.
    double waitForPeakOf(double wanted) const {
        double loudest = 0;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while ((loudest = peak()) < wanted && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return loudest;
    }

    soundfiles::ScratchDirectory scratch;
    std::string output;
};

} // namespace

TEST_F(SystemSoundTest, APlayedSoundReachesTheAudioOutput) {
    std::string path = scratch.file("Hey.wav");
    soundfiles::writeSquareWave(path, 0.3, 0.3);
    platform::SystemSoundID sound = platform::createSystemSound(path);
    EXPECT_NE(sound, 0u);
    EXPECT_FALSE(platform::systemSoundsDeviceIsOpen()) << "no audio thread before the first sound";
    ASSERT_TRUE(platform::systemSoundsHaveAudio());
    EXPECT_LT(peak(), 0.01);  // the device runs, silent until something plays

    platform::playAlertSound(sound);
    EXPECT_TRUE(platform::systemSoundsArePlaying());
    double loudest = waitForPeakOf(0.29);
    EXPECT_NEAR(loudest, 0.3, 0.01);
}

TEST_F(SystemSoundTest, OverlappingSoundsAreMixed) {
    std::string path = scratch.file("Burp.wav");
    soundfiles::writeSquareWave(path, 0.5, 0.3);
    platform::SystemSoundID sound = platform::createSystemSound(path);
    platform::playSystemSound(sound);
    platform::playSystemSound(sound);
    // Both copies at once: where they overlap in phase the output is twice as loud.
    EXPECT_NEAR(waitForPeakOf(0.59), 0.6, 0.02);
}

TEST_F(SystemSoundTest, AMissingOrUndecodableFileIsLoggedAndPlaysNothing) {
    std::string missing = scratch.file("TheyTookOurJobs.wav");
    std::string broken = scratch.file("bbq.wav");
    g_file_set_contents(broken.c_str(), "RIFF, but not really", -1, nullptr);

    platform::LogCapture log;
    platform::SystemSoundID missingSound = platform::createSystemSound(missing);
    platform::SystemSoundID brokenSound = platform::createSystemSound(broken);
    EXPECT_NE(missingSound, 0u);
    EXPECT_NE(brokenSound, 0u);
    EXPECT_NE(missingSound, brokenSound);

    auto logged = [&](const std::string& path) {
        auto messages = log.messages();
        return std::count_if(messages.begin(), messages.end(), [&](const std::string& m) {
            return m.find("Could not load sound " + path) == 0;
        });
    };
    EXPECT_EQ(logged(missing), 1);

    platform::playAlertSound(missingSound);
    platform::playSystemSound(brokenSound);
    platform::playSystemSound(brokenSound);
    platform::playSystemSound(12345);  // an id never handed out
    EXPECT_FALSE(platform::systemSoundsArePlaying());
    EXPECT_EQ(logged(missing), 1);
    EXPECT_EQ(logged(broken), 1) << "named when first played, once";

    // A good sound still plays afterwards.
    std::string good = scratch.file("Fart.wav");
    soundfiles::writeSquareWave(good, 0.3, 0.3);
    platform::playSystemSound(platform::createSystemSound(good));
    EXPECT_TRUE(platform::systemSoundsArePlaying());
}

TEST_F(SystemSoundTest, TheApplicationsTenSoundsLoadAndPlay) {
    platform::LogCapture log;
    platform::SystemSoundID hey = 0;
    for (const char* name : {"TheyTookOurJobs", "Burp", "Fart", "bbq", "bitch", "holy", "reload", "shoot", "thelaw", "Hey"})
        hey = platform::createSystemSound(std::string(TOLLYWUMP_SOURCE_DIR "/resources/") + name + ".wav");
    EXPECT_FALSE(platform::systemSoundsDeviceIsOpen()) << "no audio thread before the first sound";
    platform::playAlertSound(hey);
    EXPECT_TRUE(platform::systemSoundsDeviceIsOpen());
    EXPECT_TRUE(log.messages().empty()) << log.messages().front();
    EXPECT_GT(waitForPeakOf(0.5), 0.5);
}

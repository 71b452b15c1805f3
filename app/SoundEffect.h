#pragma once
// SoundEffect: one system sound made from a file. The sound lives as long as the process
// (system sounds are never disposed of). A sound made without a file plays nothing.
// Main thread only.

#include "platform/media/SystemSound.h"

#include <functional>
#include <optional>
#include <string>

namespace tollywump {

class SoundEffect {
public:
    // Loads the file at `path`; with no path the effect is silent.
    explicit SoundEffect(const std::optional<std::string>& path);

    // Plays the sound with the alert treatment (the press of the button uses this).
    void play();
    // Plays the sound only.
    void noVibrate();

    platform::SystemSoundID soundID() const { return soundID_; }
    const std::optional<std::string>& path() const { return path_; }

    // Tests see which effect plays; null turns the observer off.
    static void setPlayObserver(std::function<void(const SoundEffect&)> observer);

private:
    void notify() const;

    std::optional<std::string> path_;
    platform::SystemSoundID soundID_ = 0;
};

} // namespace tollywump

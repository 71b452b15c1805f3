/*
 * Wraps one system sound: the constructor registers the file only when a path is given, and both
 * play methods first report to the process-wide observer, then play only when the sound ID is
 * nonzero.
 */
#include "app/SoundEffect.h"

namespace tollywump {

namespace {
std::function<void(const SoundEffect&)>& playObserver() {
    // A function-local static: one observer for the whole process, created on first use.
    static std::function<void(const SoundEffect&)> observer;
    return observer;
}
} // namespace

SoundEffect::SoundEffect(const std::optional<std::string>& path) : path_(path) {
    if (path_) soundID_ = platform::createSystemSound(*path_);
}

void SoundEffect::play() {
    notify();
    if (soundID_) platform::playAlertSound(soundID_);
}

void SoundEffect::noVibrate() {
    notify();
    if (soundID_) platform::playSystemSound(soundID_);
}

void SoundEffect::setPlayObserver(std::function<void(const SoundEffect&)> observer) {
    playObserver() = std::move(observer);
}

void SoundEffect::notify() const {
    if (playObserver()) playObserver()(*this);
}

} // namespace tollywump

#pragma once
// System sounds: short sound files loaded once and played on demand, mixed with whatever is
// already playing (up to 16 at once; past that the oldest gives way). Built on SDL2_mixer;
// the audio device is opened when a sound is first played (or systemSoundsHaveAudio() asks),
// each sound decoded when it is first played, and the device stays open until
// shutdownSystemSounds(). Until then no audio thread runs.
//
// Nothing here fails loudly. A file that is missing or cannot be decoded still gets an id,
// one that plays nothing, and a log line naming the file (a missing one when it is created,
// an undecodable one when it is first played). Without an audio device every id plays
// nothing; that is logged once and everything else goes on.
//
// Main thread only. Ids live as long as the process (or until shutdownSystemSounds()).

#include <cstdint>
#include <string>

namespace platform {

using SystemSoundID = uint32_t;

// Loads the sound at `path` (WAV, and what SDL2_mixer decodes) and answers its id (never 0).
SystemSoundID createSystemSound(const std::string& path);
// Plays the sound, with the alert treatment where the device has one (there is no vibration
// here, so it sounds the same as playSystemSound).
void playAlertSound(SystemSoundID sound);
// Plays the sound only.
void playSystemSound(SystemSoundID sound);

// Whether an audio device is open (opening it on first call).
bool systemSoundsHaveAudio();
// Whether the audio device is open now, without opening it.
bool systemSoundsDeviceIsOpen();
// Whether any sound is still playing.
bool systemSoundsArePlaying();
// Stops every sound, frees them and closes the device, so that a recording driver finishes
// its file. Ids made before become silent; a later create opens the device again.
void shutdownSystemSounds();

} // namespace platform

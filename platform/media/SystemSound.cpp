#include "platform/media/SystemSound.h"

#include "platform/foundation/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <unistd.h>

#include <memory>
#include <unordered_map>

namespace platform {
namespace {

constexpr int kChannels = 16;

struct ChunkDeleter {
    void operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }
};
using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkDeleter>;

// The process's sounds and the audio device they play on.
class SoundService {
public:
    static SoundService& shared() {
        static SoundService service;
        return service;
    }

    ~SoundService() { shutdown(); }

    bool ensureAudio() {
        if (open_)
            return true;
        if (failed_)
            return false;
        // SDL must not take over SIGINT/SIGTERM: the application handles its own signals.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            fail(SDL_GetError());
            return false;
        }
        if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            fail(Mix_GetError());
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        Mix_AllocateChannels(kChannels);
        open_ = true;
        return true;
    }

    // The device opens, and the sound is decoded, when it is first played: an open device
    // keeps a thread waking many times a second, which an application that makes no sound
    // should not pay for.
    SystemSoundID create(const std::string& path) {
        SystemSoundID id = nextID_++;
        if (access(path.c_str(), R_OK) != 0) {
            logf("Could not load sound %s: no such file", path.c_str());
            return id;
        }
        paths_[id] = path;
        return id;
    }

    void play(SystemSoundID id) {
        auto path = paths_.find(id);
        if (path == paths_.end() || !ensureAudio())
            return;
        auto found = chunks_.find(id);
        if (found == chunks_.end()) {
            ChunkPtr chunk(Mix_LoadWAV(path->second.c_str()));
            if (!chunk) {
                logf("Could not load sound %s: %s", path->second.c_str(), Mix_GetError());
                paths_.erase(path); // plays nothing from now on, and is named once
                return;
            }
            found = chunks_.emplace(id, std::move(chunk)).first;
        }
        if (Mix_PlayChannel(-1, found->second.get(), 0) < 0) {
            // Every channel busy: the oldest sound gives way to the new one.
            int oldest = Mix_GroupOldest(-1);
            if (oldest >= 0)
                Mix_PlayChannel(oldest, found->second.get(), 0);
        }
    }

    bool playing() const { return open_ && Mix_Playing(-1) > 0; }
    bool isOpen() const { return open_; }

    void shutdown() {
        paths_.clear();
        if (!open_)
            return;
        Mix_HaltChannel(-1);
        chunks_.clear();
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        open_ = false;
    }

private:
    void fail(const char* reason) {
        failed_ = true;
        logf("No audio device, sounds are off: %s", reason);
    }

    bool open_ = false;
    bool failed_ = false;
    SystemSoundID nextID_ = 1;
    std::unordered_map<SystemSoundID, std::string> paths_;
    std::unordered_map<SystemSoundID, ChunkPtr> chunks_;
};

} // namespace

SystemSoundID createSystemSound(const std::string& path) {
    return SoundService::shared().create(path);
}

void playAlertSound(SystemSoundID sound) {
    SoundService::shared().play(sound);
}

void playSystemSound(SystemSoundID sound) {
    SoundService::shared().play(sound);
}

bool systemSoundsHaveAudio() {
    return SoundService::shared().ensureAudio();
}

bool systemSoundsDeviceIsOpen() {
    return SoundService::shared().isOpen();
}

bool systemSoundsArePlaying() {
    return SoundService::shared().playing();
}

void shutdownSystemSounds() {
    SoundService::shared().shutdown();
}

} // namespace platform

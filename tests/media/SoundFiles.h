#pragma once
// Small WAV files made on the spot, and a scratch directory for them.

#include <glib.h>
#include <glib/gstdio.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace soundfiles {

// A mono 16-bit 44.1 kHz square wave of `seconds` at `amplitude` (0-1), 441 Hz.
inline void writeSquareWave(const std::string& path, double seconds, double amplitude) {
    const uint32_t rate = 44100;
    std::vector<int16_t> samples(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>((i / 50 % 2 ? -1 : 1) * amplitude * 32767);
    auto put32 = [](std::string& s, uint32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); };
    auto put16 = [](std::string& s, uint16_t v) { s.append(reinterpret_cast<const char*>(&v), 2); };
    uint32_t dataSize = static_cast<uint32_t>(samples.size() * 2);
    std::string wav = "RIFF";
    put32(wav, 36 + dataSize);
    wav += "WAVEfmt ";
    put32(wav, 16);
    put16(wav, 1);         // PCM
    put16(wav, 1);         // mono
    put32(wav, rate);
    put32(wav, rate * 2);  // bytes per second
    put16(wav, 2);         // bytes per frame
    put16(wav, 16);        // bits per sample
    wav += "data";
    put32(wav, dataSize);
    wav.append(reinterpret_cast<const char*>(samples.data()), dataSize);
    g_file_set_contents(path.c_str(), wav.data(), static_cast<gssize>(wav.size()), nullptr);
}

class ScratchDirectory {
public:
    ScratchDirectory() {
        char pattern[] = "/tmp/sound-test.XXXXXX";
        path_ = g_mkdtemp(pattern);
    }
    ~ScratchDirectory() {
        GDir* dir = g_dir_open(path_.c_str(), 0, nullptr);
        while (const char* name = dir ? g_dir_read_name(dir) : nullptr)
            g_remove((path_ + "/" + name).c_str());
        if (dir)
            g_dir_close(dir);
        g_rmdir(path_.c_str());
    }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

} // namespace soundfiles

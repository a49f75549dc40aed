// Ogg Vorbis output through libvorbisenc.
#pragma once

#include <cstdio>
#include <string>

#include "dsp.h"

namespace musicgen {

struct OggSettings {
    long nominalBitrate = 192000;
    // A fixed stream serial keeps the file byte-for-byte reproducible.
    int serial = 0x4F52564C;
    std::string title = "Orvalis";
};

// Encodes 48 kHz stereo; returns false with `error` set on failure. The file
// at `path` is replaced only by a whole stream.
bool writeOggVorbis(const std::string& path, const Stereo& audio, const OggSettings& settings, std::string& error);
// The same into a file opened for writing, which the caller closes; `name`
// is what the messages call it.
bool writeOggVorbis(std::FILE* file, const std::string& name, const Stereo& audio, const OggSettings& settings,
                    std::string& error);

}  // namespace musicgen

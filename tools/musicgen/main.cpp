// Composes the demo's music and writes it as Ogg Vorbis:
//   orvalis_musicgen <out.ogg> [seed]
// The output depends only on the seed (default 1); the committed file is
// made with the default.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ogg_writer.h"
#include "track.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s <out.ogg> [seed]\n", argv[0]);
        return 2;
    }
    uint64_t seed = argc == 3 ? std::strtoull(argv[2], nullptr, 0) : 1;
    musicgen::RenderStats stats{};
    musicgen::Stereo track = musicgen::renderTrack(seed, &stats);
    std::printf("rendered %.1f s; limiter reduction at most %.2f dB\n", track.frames() / musicgen::kRate,
                20.0 * std::log10(stats.deepestGain));
    std::string error;
    if (!musicgen::writeOggVorbis(argv[1], track, {}, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}

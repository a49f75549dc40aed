// orvalis_musicgen as its main test runs it to try how the output is
// written: the same command line, with a piece of a few seconds in place of
// the whole track, whose rendering takes a while.
#include <cstddef>
#include <cstdint>
#include <utility>

#include "program.h"
#include "synth.h"

namespace {

// Long enough that its output passes the 64 KiB file size limit of the
// test's failed write.
constexpr double kSeconds = 5.0;

// A chord under an open hat on every beat.
musicgen::Stereo renderPiece(uint64_t seed, musicgen::RenderStats* stats) {
    musicgen::Mix m(kSeconds, seed);
    musicgen::padChord(m, 0.0, kSeconds, {57, 60, 64, 69}, 1.0);
    for (double t = 0.0; t < kSeconds; t += 0.4) musicgen::hat(m, t, 0.8, true);
    musicgen::Stereo piece = std::move(m.dry);
    for (size_t i = 0; i < m.frames; ++i) piece.add(i, m.pad.l[i], m.pad.r[i]);
    stats->deepestGain = musicgen::limit(piece, 0.84, 0.004, 0.15);
    return piece;
}

}  // namespace

int main(int argc, char** argv) { return musicgen::Main(argc, argv, renderPiece); }

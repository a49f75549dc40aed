// The command line of orvalis_musicgen:
//   orvalis_musicgen <out.ogg> [seed]
// The output depends only on the seed (default 1); the committed file is
// made with the default. The arguments are checked and the output opened
// before the rendering, which takes a while. The output is written beside
// the file and replaces it only when whole: a failed or interrupted run
// leaves the file as it was.
#pragma once

#include <cstdint>

#include "dsp.h"
#include "track.h"

namespace musicgen {

// What the program renders for a seed: the demo's track, or in its test's
// probe a short piece, so that the writing of the output is tried in seconds.
using Render = Stereo (*)(uint64_t seed, RenderStats* stats);

// The program with its arguments; returns the process's exit code.
int Main(int argc, char** argv, Render render);

}  // namespace musicgen

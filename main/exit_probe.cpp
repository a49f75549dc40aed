// The program's own Main with a clock that jumps 2.5 s per frame, for
// exit_test. "exit_probe end" plays the timeline to its end; "exit_probe
// hold" stops the clock once the music plays and says "playing", so that the
// demo draws the same moment, music on, until the process is ended from
// outside. Either way, as the audio shuts down, it says whether the music was
// still playing then. "exit_probe end BYTES" refuses every allocation of
// more than BYTES, as a machine short of memory would.
#include <AL/al.h>
#include <AL/alc.h>
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "demo.h"
#include "platform/platform.h"
#include "testsupport/allocation_limit.h"

namespace {

bool MusicPlaying() {
  for (ALuint source = 1; source <= 16; ++source) {
    ALint state = 0;
    if (alIsSource(source)) alGetSourcei(source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) return true;
  }
  return false;
}

}  // namespace

// Stands in for the library's function, which it then calls: the engine's
// audio shutdown begins by making no context current, and at that moment
// every player must have been stopped.
extern "C" ALCboolean alcMakeContextCurrent(ALCcontext* context) {
  if (context == nullptr && alcGetCurrentContext() != nullptr) {
    std::printf("music_playing_at_audio_close=%d\n", MusicPlaying());
    std::fflush(stdout);
  }
  static const auto library = reinterpret_cast<ALCboolean (*)(ALCcontext*)>(dlsym(RTLD_NEXT, "alcMakeContextCurrent"));
  return library(context);
}

int main(int argc, char** argv) {
  platform::UseStandardStreamsForLogOnly();
  const bool hold = argc > 1 && std::string(argv[1]) == "hold";
  const testsupport::AllocationLimit limit(argc > 2 ? std::strtoull(argv[2], nullptr, 10) : SIZE_MAX);
  demo::Options options;
  const auto step = std::chrono::duration_cast<demo::Clock::duration>(std::chrono::milliseconds(2500));
  options.now = [hold, step, t = demo::Clock::now(), said = false]() mutable {
    if (!hold || !MusicPlaying()) return t += step;
    if (!said) {
      std::printf("playing\n");
      std::fflush(stdout);
      said = true;
    }
    return t;
  };
  options.targetWidth = 192;
  options.targetHeight = 108;
  return demo::Main(options);
}

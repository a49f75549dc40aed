// Preloaded into a program under test (LD_PRELOAD), this stands in for the
// audio library's device calls, which it then makes, and says on standard
// error as the process ends how many devices were left open:
// "audio_devices_open_at_exit=N". A process that ends without running its
// exit handlers says nothing.
#include <AL/alc.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdio>

namespace {

std::atomic<int> openDevices{0};

template <typename Fn>
Fn Library(Fn, const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

// Made as this library loads, before the program's own static objects, so
// destroyed after them: what they close counts as closed.
struct ReportAtExit {
  ~ReportAtExit() { std::fprintf(stderr, "audio_devices_open_at_exit=%d\n", openDevices.load()); }
} report;

}  // namespace

extern "C" ALCdevice* alcOpenDevice(const ALCchar* name) {
  static const auto library = Library(&alcOpenDevice, "alcOpenDevice");
  ALCdevice* device = library(name);
  openDevices += device != nullptr;
  return device;
}

extern "C" ALCboolean alcCloseDevice(ALCdevice* device) {
  static const auto library = Library(&alcCloseDevice, "alcCloseDevice");
  const ALCboolean closed = library(device);
  openDevices -= closed == ALC_TRUE;
  return closed;
}

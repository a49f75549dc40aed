// A thin layer over OpenAL: the output device and its context, and one
// function per library call for the buffers and sources of the music player.
// Device and context failures come back as errors named after the OpenAL
// error code; the per-call functions report nothing.
#pragma once

#include <AL/alc.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "util/result.h"

namespace al {

// OpenAL values the engine uses.
inline constexpr int32_t kPosition = 0x1004;
inline constexpr int32_t kDirection = 0x1005;
inline constexpr int32_t kSourceState = 0x1010;
inline constexpr int32_t kInitial = 0x1011;
inline constexpr int32_t kPlaying = 0x1012;
inline constexpr int32_t kPaused = 0x1013;
inline constexpr int32_t kStopped = 0x1014;
inline constexpr int32_t kBuffersQueued = 0x1015;
inline constexpr int32_t kBuffersProcessed = 0x1016;
inline constexpr int32_t kFormatMono8 = 0x1100;
inline constexpr int32_t kFormatMono16 = 0x1101;
inline constexpr int32_t kFormatStereo8 = 0x1102;
inline constexpr int32_t kFormatStereo16 = 0x1103;
inline constexpr int32_t kVendor = 0xB001;
inline constexpr int32_t kVersion = 0xB002;
inline constexpr int32_t kMaxAuxiliarySends = 0x20003;
inline constexpr int32_t kTrue = 1;

// The name of an OpenAL error code; "" for any code without one, 0 included.
std::string_view ErrorName(uint32_t code);

// The library's zero-terminated form of a context attribute list; empty for
// an empty list, which is passed as no list at all.
std::vector<ALCint> AttributeList(std::span<const int> attributes);

// An open output device. Closed by CloseDevice, or when it goes away.
class Device {
 public:
  Device() = default;
  explicit Device(ALCdevice* cdev) : cdev_(cdev) {}
  Device(Device&& other) noexcept : cdev_(std::exchange(other.cdev_, nullptr)) {}
  Device& operator=(Device&& other) noexcept;
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;
  ~Device();

  ALCdevice* Handle() const { return cdev_; }
  bool IsOpen() const { return cdev_ != nullptr; }

 private:
  friend util::Status CloseDevice(Device& device);
  ALCdevice* cdev_ = nullptr;
};

// A context of a device, destroyed by DestroyContext before its device closes.
struct Context {
  ALCcontext* cctx = nullptr;
};

util::Result<Device> OpenDevice(const std::string& name);
util::Status CloseDevice(Device& device);
util::Result<Context> CreateContext(const Device& device, std::span<const int> attributes);
// An empty Context makes no context current.
util::Status MakeContextCurrent(const Context& context);
// Destroys a context that is not current and empties `context`.
util::Status DestroyContext(Context& context);
// A copy of the library's string for `param`; "" when there is none.
std::string GetString(int32_t param);
// The AL-level query, answered for the current context.
bool IsExtensionPresent(const std::string& name);
// The device-level query (alcIsExtensionPresent), for extensions such as
// "ALC_EXT_EFX" that decide the context attributes.
bool IsDeviceExtensionPresent(const Device& device, const std::string& name);

// Per-call operations; names are 0 when the library gave none (no context).
std::vector<uint32_t> GenBuffers(int n);
uint32_t GenSource();
void DeleteBuffers(std::span<const uint32_t> buffers);
void DeleteSource(uint32_t source);
int32_t GetSourcei(uint32_t source, int32_t param);
void SourcePlay(uint32_t source);
void SourceStop(uint32_t source);
void Source3f(uint32_t source, int32_t param, float x, float y, float z);
void SourceQueueBuffers(uint32_t source, std::span<const uint32_t> buffers);
void SourceUnqueueBuffers(uint32_t source, int n);
void BufferData(uint32_t buffer, int32_t format, const void* data, int32_t size, int32_t freq);

}  // namespace al

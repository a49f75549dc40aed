/*
 * Wraps OpenAL for the engine. The header's numeric constants are checked against the library's
 * own at compile time. Device and context calls turn library failures into util errors named
 * through kErrorNames, while the other functions pass straight through to one library call each. A
 * Device owns its handle and closes it on destruction or move-assignment unless CloseDevice has
 * already emptied it. A Context is a plain handle that DestroyContext empties, and the header
 * expects it to be destroyed before its device closes.
 */
#include "audio/al/al.h"

#include <AL/al.h>
#include <AL/efx.h>

#include <algorithm>
#include <array>

namespace al {

// A header constant that drifts from the library's value fails the build here, so callers can hand
// the header's constants straight to the library.
static_assert(kPosition == AL_POSITION && kDirection == AL_DIRECTION);
static_assert(kSourceState == AL_SOURCE_STATE && kInitial == AL_INITIAL && kPlaying == AL_PLAYING &&
              kPaused == AL_PAUSED && kStopped == AL_STOPPED);
static_assert(kBuffersQueued == AL_BUFFERS_QUEUED && kBuffersProcessed == AL_BUFFERS_PROCESSED);
static_assert(kFormatMono8 == AL_FORMAT_MONO8 && kFormatMono16 == AL_FORMAT_MONO16 &&
              kFormatStereo8 == AL_FORMAT_STEREO8 && kFormatStereo16 == AL_FORMAT_STEREO16);
static_assert(kVendor == AL_VENDOR && kVersion == AL_VERSION);
static_assert(kMaxAuxiliarySends == ALC_MAX_AUXILIARY_SENDS && kTrue == ALC_TRUE);

namespace {

struct errorName {
  uint32_t code;
  std::string_view name;
};

// Only these five codes get a name; ErrorName returns an empty view for any other, so an error
// built from such a code carries an empty message.
constexpr std::array<errorName, 5> kErrorNames = {{
    {0xA001, "AL_INVALID_NAME"},
    {0xA002, "AL_INVALID_ENUM"},
    {0xA003, "AL_INVALID_VALUE"},
    {0xA004, "AL_INVALID_OPERATION"},
    {0xA005, "AL_OUT_OF_MEMORY"},
}};

util::Error namedError(uint32_t code) { return util::Error{std::string(ErrorName(code))}; }

// The device calls other than context creation report through the current
// context's error state.
util::Error currentError() { return namedError(static_cast<uint32_t>(alGetError())); }

}  // namespace

std::string_view ErrorName(uint32_t code) {
  for (const auto& e : kErrorNames) {
    if (e.code == code) return e.name;
  }
  return {};
}

// The library reads the list up to a zero entry: for example {kMaxAuxiliarySends, 4} becomes three
// entries, the last 0.
std::vector<ALCint> AttributeList(std::span<const int> attributes) {
  if (attributes.empty()) return {};
  std::vector<ALCint> list(attributes.begin(), attributes.end());
  list.push_back(0);
  return list;
}

// The self-move check keeps a device from closing the handle it is about to keep; the old handle
// is closed first and its result is not looked at.
Device& Device::operator=(Device&& other) noexcept {
  if (this != &other) {
    if (cdev_ != nullptr) alcCloseDevice(cdev_);
    cdev_ = std::exchange(other.cdev_, nullptr);
  }
  return *this;
}

Device::~Device() {
  if (cdev_ != nullptr) alcCloseDevice(cdev_);
}

util::Result<Device> OpenDevice(const std::string& name) {
  ALCdevice* cdev = alcOpenDevice(name.c_str());
  if (cdev == nullptr) return currentError();
  return Device(cdev);
}

util::Status CloseDevice(Device& device) {
  // The handle is taken out before the close, so the Device reads as closed even when closing
  // fails, and its destructor will not close it a second time.
  ALCdevice* cdev = std::exchange(device.cdev_, nullptr);
  if (alcCloseDevice(cdev) != ALC_TRUE) return currentError();
  return {};
}

util::Result<Context> CreateContext(const Device& device, std::span<const int> attributes) {
  const std::vector<ALCint> list = AttributeList(attributes);
  ALCcontext* cctx = alcCreateContext(device.Handle(), list.empty() ? nullptr : list.data());
  // No context exists yet to carry the error, so it is read from the device's own error state.
  if (cctx == nullptr) return namedError(static_cast<uint32_t>(alcGetError(device.Handle())));
  return Context{cctx};
}

util::Status MakeContextCurrent(const Context& context) {
  if (alcMakeContextCurrent(context.cctx) != ALC_TRUE) return currentError();
  return {};
}

util::Status DestroyContext(Context& context) {
  // Emptied before the library calls, so the caller's Context reads as gone whatever the outcome.
  ALCcontext* cctx = std::exchange(context.cctx, nullptr);
  // No device for a context the library does not know: the error is then
  // recorded on no device.
  ALCdevice* cdev = alcGetContextsDevice(cctx);
  alcDestroyContext(cctx);
  // The error is read after the destroy, on the device found beforehand, since the context's
  // device can no longer be asked for once it is gone.
  if (const ALCenum code = alcGetError(cdev); code != ALC_NO_ERROR) return namedError(static_cast<uint32_t>(code));
  return {};
}

std::string GetString(int32_t param) {
  const ALchar* s = alGetString(param);
  return s == nullptr ? std::string() : std::string(s);
}

bool IsExtensionPresent(const std::string& name) { return alIsExtensionPresent(name.c_str()) != AL_FALSE; }

bool IsDeviceExtensionPresent(const Device& device, const std::string& name) {
  return alcIsExtensionPresent(device.Handle(), name.c_str()) != ALC_FALSE;
}

std::vector<uint32_t> GenBuffers(int n) {
  std::vector<ALuint> names(static_cast<size_t>(std::max(n, 0)), 0);
  alGenBuffers(n, names.data());
  return names;
}

uint32_t GenSource() {
  ALuint name = 0;
  alGenSources(1, &name);
  return name;
}

void DeleteBuffers(std::span<const uint32_t> buffers) {
  alDeleteBuffers(static_cast<ALsizei>(buffers.size()), buffers.data());
}

void DeleteSource(uint32_t source) { alDeleteSources(1, &source); }

int32_t GetSourcei(uint32_t source, int32_t param) {
  ALint value = 0;
  alGetSourcei(source, param, &value);
  return value;
}

void SourcePlay(uint32_t source) { alSourcePlay(source); }

void SourceStop(uint32_t source) { alSourceStop(source); }

void Source3f(uint32_t source, int32_t param, float x, float y, float z) { alSource3f(source, param, x, y, z); }

void SourceQueueBuffers(uint32_t source, std::span<const uint32_t> buffers) {
  alSourceQueueBuffers(source, static_cast<ALsizei>(buffers.size()), buffers.data());
}

void SourceUnqueueBuffers(uint32_t source, int n) {
  // The names the library writes back are dropped; only the unqueueing itself is wanted.
  std::vector<ALuint> names(static_cast<size_t>(std::max(n, 0)), 0);
  alSourceUnqueueBuffers(source, n, names.data());
}

void BufferData(uint32_t buffer, int32_t format, const void* data, int32_t size, int32_t freq) {
  alBufferData(buffer, format, data, size, freq);
}

}  // namespace al

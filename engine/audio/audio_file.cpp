/*
 * Turns a sound file into raw PCM bytes that OpenAL can take. NewAudioFile first checks that a
 * disk path exists. It then tries the bytes as a canonical WAVE file and, if that fails, reopens
 * the name as Ogg Vorbis. Either attempt wraps a pcmSource together with the AudioInfo from its
 * header in an AudioFile. AudioFile::Read trims each request to whole frames and, when looping is
 * on, rewinds the source at the end of the data, so one call can wrap around.
 */
#include "audio/audio_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>

#include "audio/al/al.h"
#include "audio/oggvorbis/ogg.h"
#include "audio/oggvorbis/oggvorbisfile.h"

namespace audio {
namespace {

constexpr size_t kWaveHeaderSize = 44;
constexpr size_t kMaxRead = size_t{1} << 30;

struct waveFormat {
  int64_t channels;
  int64_t bits;
  int64_t format;
};

// These are the only channel/bit pairs that openWave accepts.
constexpr std::array<waveFormat, 4> kWaveFormats = {{
    {1, 8, al::kFormatMono8},
    {1, 16, al::kFormatMono16},
    {2, 8, al::kFormatStereo8},
    {2, 16, al::kFormatStereo16},
}};

uint32_t le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
// Both helpers read little-endian header fields. le16 keeps all 16 bits, so a channel count of 257
// is not taken for 1.
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Reads until `out` is full or the stream ends.
util::Result<size_t> readFull(util::ReadSeeker& file, std::span<uint8_t> out) {
  size_t got = 0;
  while (got < out.size()) {
    auto n = file.Read(out.subspan(got));
    if (!n.ok()) return n.error();
    if (*n == 0) break;
    got += *n;
  }
  return got;
}

// Sample data of a WAVE file: whole frames up to the data size the header
// declares, so chunks after the data are never played.
class waveSource final : public pcmSource {
 public:
  // dataEnd_ drops a trailing partial frame from the declared size: 11 declared bytes with 4-byte
  // frames leave 8.
  waveSource(std::unique_ptr<util::ReadSeeker> file, int64_t dataSize, int64_t frameSize)
      : file_(std::move(file)), frameSize_(frameSize), dataEnd_(dataSize - dataSize % frameSize) {}

  util::Result<size_t> read(std::span<uint8_t> out) override {
    // Never asks for bytes past dataEnd_, so chunks after the data stay unread. Once pos_ reaches
    // dataEnd_, want is 0 and the call returns 0.
    const auto want = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(out.size()), dataEnd_ - pos_));
    auto got = readFull(*file_, out.first(want));
    if (!got.ok()) return got.error();
    size_t n = *got;
    if (n < want) {
      // The file is shorter than its header says: it ends at its last whole frame.
      n -= n % static_cast<size_t>(frameSize_);
      // Example: 400 bytes declared, 10 present, 4-byte frames. n becomes 8 and so does dataEnd_,
      // so later reads and seeks stop there too.
      dataEnd_ = pos_ + static_cast<int64_t>(n);
    }
    pos_ += static_cast<int64_t>(n);
    return n;
  }

  util::Status seek(uint64_t position) override {
    // Clamps to the data end, rounds down to a frame, then adds the header size: position 10 with
    // 4-byte frames goes to file offset 52.
    int64_t p = static_cast<int64_t>(std::min<uint64_t>(position, static_cast<uint64_t>(dataEnd_)));
    p -= p % frameSize_;
    auto s = file_->Seek(static_cast<int64_t>(kWaveHeaderSize) + p, util::Whence::Start);
    if (!s.ok()) return s.error();
    pos_ = p;
    return {};
  }

 private:
  std::unique_ptr<util::ReadSeeker> file_;
  int64_t frameSize_;
  int64_t dataEnd_;  // bytes of sample data
  int64_t pos_ = 0;
};

class vorbisSource final : public pcmSource {
 public:
  explicit vorbisSource(oggvorbis::OVFile ov) : ov_(std::move(ov)) {}
  ~vorbisSource() override { static_cast<void>(oggvorbis::Clear(ov_)); }

  util::Result<size_t> read(std::span<uint8_t> out) override {
    const oggvorbis::ReadCount c = oggvorbis::Read(ov_, out);
    if (!c.err.ok()) return c.err.error();
    return c.n;
  }

  util::Status seek(uint64_t frame) override {
    // Frame numbers above the int64 maximum are clamped, so the cast cannot turn a huge request
    // into a negative one.
    const auto limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    return oggvorbis::PcmSeek(ov_, static_cast<int64_t>(std::min(frame, limit)));
  }

 private:
  oggvorbis::OVFile ov_;
};

util::Result<std::unique_ptr<util::ReadSeeker>> openStream(const std::string& name, const embed::Store* store) {
  if (store != nullptr) return store->Open(name);
  auto file = util::FileReader::Open(name);
  if (!file.ok()) return file.error();
  return std::unique_ptr<util::ReadSeeker>(std::move(*file));
}

util::Status diskStatus(const std::string& name) {
  struct stat st;
  if (stat(name.c_str(), &st) != 0) return util::Errorf("stat %s: %s", name.c_str(), std::strerror(errno));
  return {};
}

// Bytes per frame; 2 channels of 16 bits give 4. Both open functions admit only 1 or 2 channels,
// so this is never 0.
int64_t frameSize(const AudioInfo& info) { return info.Channels * info.BitsSample / 8; }

}  // namespace

util::Result<size_t> AudioFile::Read(std::span<uint8_t> out) {
  if (source_ == nullptr) return util::Error{"file already closed"};
  // Example: a 4099-byte request with 4-byte frames becomes 4096.
  out = out.first(std::min(out.size(), kMaxRead));
  out = out.first(out.size() - out.size() % static_cast<size_t>(frameSize(info_)));
  size_t done = 0;
  bool rewound = false;
  while (done < out.size()) {
    auto n = source_->read(out.subspan(done));
    if (!n.ok()) return n.error();
    if (*n == 0) {
      // One rewind per end of the data; one that brings nothing ends the call.
      if (!looping_.load(std::memory_order_relaxed) || rewound) break;
      if (auto s = source_->seek(0); !s.ok()) return s.error();
      rewound = true;
      continue;
    }
    done += *n;
    rewound = false;
  }
  // Only a call that got nothing reports "EOF". An empty request returns 0.
  if (done == 0 && !out.empty()) return util::Error{oggvorbis::kEOF};
  return done;
}

util::Status AudioFile::Seek(uint64_t position) {
  if (source_ == nullptr) return util::Error{"file already closed"};
  return source_->seek(position);
}

util::Status AudioFile::Close() {
  // Destroying the source releases the file or decoder. Read and Seek then fail with "file already
  // closed".
  source_.reset();
  return {};
}

util::Result<std::unique_ptr<AudioFile>> openWave(std::unique_ptr<util::ReadSeeker> file) {
  std::array<uint8_t, kWaveHeaderSize> h{};
  auto n = file->Read(h);
  if (!n.ok()) return n.error();
  if (*n == 0) return util::Error{oggvorbis::kEOF};
  if (*n < kWaveHeaderSize) return util::Error{"File size less than header"};
  if (std::memcmp(&h[0], "RIFF", 4) != 0) return util::Error{"'RIFF' mark not found"};
  if (std::memcmp(&h[8], "WAVE", 4) != 0) return util::Error{"'WAVE' mark not found"};
  AudioInfo info;
  // Fixed offsets of the canonical header: channels at 22, rate at 24, bits at 34, data size at
  // 40.
  info.Channels = le16(&h[22]);
  info.SampleRate = le32(&h[24]);
  info.BitsSample = le16(&h[34]);
  info.DataSize = le32(&h[40]);
  const auto format = std::find_if(kWaveFormats.begin(), kWaveFormats.end(), [&](const waveFormat& f) {
    return f.channels == info.Channels && f.bits == info.BitsSample;
  });
  if (format == kWaveFormats.end()) return util::Error{"Unsupported OpenAL format"};
  info.Format = format->format;
  // Bits are 8 or 16 here, so this is bytes per second; 11025 Hz stereo 16-bit gives 44100.
  info.BytesSec = info.SampleRate * info.Channels * (info.BitsSample == 8 ? 1 : 2);
  info.TotalTime = static_cast<double>(info.DataSize) / static_cast<double>(info.BytesSec);
  // Puts the stream at the first sample byte, which is where waveSource counts position 0 from.
  if (auto s = file->Seek(kWaveHeaderSize, util::Whence::Start); !s.ok()) return s.error();
  auto source = std::make_unique<waveSource>(std::move(file), info.DataSize, frameSize(info));
  return std::make_unique<AudioFile>(std::move(source), info);
}

util::Result<std::unique_ptr<AudioFile>> openVorbis(const std::string& name, const embed::Store* store) {
  auto ov = store != nullptr ? oggvorbis::OpenEmbedded(name, *store) : oggvorbis::Open(name);
  if (!ov.ok()) return ov.error();
  const oggvorbis::StreamInfo stream = oggvorbis::Info(*ov);
  AudioInfo info;
  info.Channels = stream.Channels;
  if (info.Channels == 1) {
    info.Format = al::kFormatMono16;
  } else if (info.Channels == 2) {
    info.Format = al::kFormatStereo16;
  } else {
    return util::Error{"Unsupported number of channels"};
  }
  // The length comes from a granule position in the file: anything but a
  // positive count of frames is no length.
  const int64_t frames = oggvorbis::PcmTotal(*ov);
  if (frames <= 0) return util::Error{"Error:Ogg Vorbis file has 0 samples."};
  info.SampleRate = stream.SampleRate;
  info.BitsSample = 16;
  // Data size is frames × channels × 2. A product past int64 saturates at the maximum instead of
  // wrapping.
  if (__builtin_mul_overflow(frames, info.Channels * 2, &info.DataSize)) {
    info.DataSize = std::numeric_limits<int64_t>::max();
  }
  info.BytesSec = 0;
  info.TotalTime = store != nullptr ? static_cast<double>(frames) / stream.SampleRate : -1.0;
  return std::make_unique<AudioFile>(std::make_unique<vorbisSource>(std::move(*ov)), info);
}

util::Result<std::unique_ptr<AudioFile>> NewAudioFile(const std::string& name, const embed::Store* store) {
  if (store == nullptr) {
    if (auto s = diskStatus(name); !s.ok()) return s.error();
  }
  if (auto stream = openStream(name, store); stream.ok()) {
    // openWave consumes the stream, so after a failed WAVE attempt openVorbis opens the name again
    // itself.
    if (auto wave = openWave(std::move(*stream)); wave.ok()) return wave;
  }
  if (auto vorbis = openVorbis(name, store); vorbis.ok()) return vorbis;
  // The errors of both attempts are dropped, so callers see this one message whatever failed.
  return util::Error{"Unsuported file type"};
}

}  // namespace audio

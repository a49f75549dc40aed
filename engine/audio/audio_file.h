// Sound files handing out raw PCM bytes in a format OpenAL takes: RIFF/WAVE
// with the canonical 44-byte header (8 or 16 bits, one or two channels) and
// Ogg Vorbis (16 bits), from disk or from the built-in store.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "embed/store.h"
#include "util/result.h"

namespace audio {

struct AudioInfo {
  int64_t Format = -1;  // OpenAL sample format code
  int64_t Channels = 0;
  int64_t SampleRate = 0;
  int64_t BitsSample = 0;
  int64_t DataSize = 0;  // bytes of PCM data
  int64_t BytesSec = 0;  // WAVE only
  double TotalTime = 0;  // seconds; -1 for Vorbis from disk
};

// The bytes of one kind of file, from its first sample on.
class pcmSource {
 public:
  virtual ~pcmSource() = default;
  // Up to out.size() bytes; 0 at the end of the data.
  virtual util::Result<size_t> read(std::span<uint8_t> out) = 0;
  // Moves to a byte (WAVE) or frame (Vorbis) of the sample data.
  virtual util::Status seek(uint64_t position) = 0;
};

// Used by one thread at a time; only the looping flag may change while
// another thread reads.
class AudioFile {
 public:
  AudioFile(std::unique_ptr<pcmSource> source, const AudioInfo& info) : source_(std::move(source)), info_(info) {}
  AudioFile(const AudioFile&) = delete;
  AudioFile& operator=(const AudioFile&) = delete;

  // Whole frames of PCM data in info().Format, at most 2^30 bytes a call.
  // "EOF" when the data has ended and nothing was read.
  util::Result<size_t> Read(std::span<uint8_t> out);
  // Position 0 is the first sample.
  util::Status Seek(uint64_t position);
  util::Status Close();
  void SetLooping(bool on) { looping_.store(on, std::memory_order_relaxed); }
  const AudioInfo& Info() const { return info_; }

 private:
  std::unique_ptr<pcmSource> source_;
  AudioInfo info_;
  std::atomic<bool> looping_{false};
};

// Without a store `name` is a disk path; with one, a file of the store.
util::Result<std::unique_ptr<AudioFile>> NewAudioFile(const std::string& name, const embed::Store* store);

// The single attempts NewAudioFile makes, for their own errors.
util::Result<std::unique_ptr<AudioFile>> openWave(std::unique_ptr<util::ReadSeeker> file);
util::Result<std::unique_ptr<AudioFile>> openVorbis(const std::string& name, const embed::Store* store);

}  // namespace audio

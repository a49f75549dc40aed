// Ogg Vorbis stream reading: Vorbis packets from the Ogg layer decoded into
// interleaved floats, with the sample position kept, the end trimmed to the
// length recorded in the last page, and seeking to a frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "audio/oggvorbis/ogg.h"
#include "audio/vorbis/vorbis.h"
#include "util/result.h"
#include "util/stream.h"

namespace oggvorbis {

// How many values a read delivered, and the error met after them, if any.
struct ReadCount {
  size_t n = 0;
  util::Status err;
};

// One stream, used by one thread at a time.
class Reader {
 public:
  // Reads the headers and the first samples. `stream` must outlive the
  // reader; without `canSeek` the reader has no length and cannot seek.
  static util::Result<std::unique_ptr<Reader>> NewReader(util::ReadSeeker& stream, bool canSeek = true);
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // The next Read delivers samples from frame `position` on.
  util::Status SetPosition(int64_t position);
  // Fills the front of `out` with whole frames of samples clamped to [-1, 1];
  // may deliver fewer than asked. "EOF" after the last sample.
  ReadCount Read(std::span<float> out);

  int Channels() const { return dec_.Channels(); }
  int SampleRate() const { return dec_.SampleRate(); }
  const vorbis::Bitrate& Bitrate() const { return dec_.Bitrate; }
  // Frames in the stream, from the last page; 0 when unknown.
  int64_t Length() const { return length_; }

 private:
  Reader(util::ReadSeeker& stream, bool canSeek);

  util::Status init();
  util::Status readHeaders();
  void trimStart();
  util::Status fillBuffer();
  ReadCount read(std::span<float> out);
  util::Status skip();
  size_t takeBuffered(std::span<float> out);

  util::ReadSeeker& stream_;
  bool canSeek_;
  oggReader r_;
  vorbis::Decoder dec_;
  // Frame of the first sample not yet decoded into buffer_.
  int64_t position_ = 0;
  // Decoded samples not yet delivered: a view into originalBuffer_.
  std::span<float> buffer_;
  std::vector<float> originalBuffer_;
  // Floats to drop from the decoded output after a seek.
  int64_t toSkip_ = 0;
  int64_t length_ = 0;
};

}  // namespace oggvorbis

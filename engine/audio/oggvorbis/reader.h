// Ogg Vorbis stream reading: Vorbis packets from the Ogg layer decoded into
// interleaved floats, with the sample position kept, the start and the end
// trimmed to the positions recorded in the first and last pages, and seeking
// to a frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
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

// NewReader's error for a file whose logical streams are interleaved: it
// reads one stream alone.
inline constexpr char kMultiplexed[] = "oggvorbis: several logical streams are multiplexed";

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

  // Whether more Ogg pages follow the page that ends the stream: further
  // streams, chained after it, which the reader does not play. Call once
  // Read has delivered the stream to its end; Read still reports the end.
  bool StreamsFollow();

  // Whether the end that Read reported is the page that ends the stream,
  // rather than the bytes running out between pages, as when a file is cut
  // short at a page boundary.
  bool EndedOnLastPage() const { return r_.LastPacket(); }

  int Channels() const { return dec_.Channels(); }
  int SampleRate() const { return dec_.SampleRate(); }
  const vorbis::Bitrate& Bitrate() const { return dec_.Bitrate; }
  // Frames in the stream, from the last page; 0 when unknown.
  int64_t Length() const { return length_; }

 private:
  Reader(util::ReadSeeker& stream, bool canSeek);

  util::Status init();
  util::Status readHeaders();
  util::Status startStream();
  bool atEnd() const { return pending_.empty() && r_.LastPacket(); }
  util::Status fillBuffer();
  ReadCount read(std::span<float> out);
  size_t endStream(size_t count);
  // Drops what is decoded before `frame`, counted from position_.
  void skipTo(int64_t frame);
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
  // Floats to drop from the decoded output after a seek or before frame 0.
  int64_t toSkip_ = 0;
  int64_t length_ = 0;
  // The first page's packets, decoded once to learn where the stream starts
  // and handed to the decoder again before any packet from r_.
  std::deque<std::vector<uint8_t>> pending_;
};

}  // namespace oggvorbis

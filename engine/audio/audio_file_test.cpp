/*
 * Tests AudioFile against WAVE files it builds byte by byte and Ogg Vorbis files made by the
 * testing helpers. The tests read from disk and from the store, rewind and loop. Each reader's
 * info fields and returned bytes are compared with what the header or an independent decode says.
 * Damaged inputs (truncated, bit-flipped, with extreme granule positions) must fail with an error
 * rather than crash, hang or return partial frames.
 */
#include "audio/audio_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <numeric>

#include "audio/al/al.h"
#include "audio/oggvorbis/crc.h"
#include "audio/oggvorbis/ogg.h"
#include "audio/oggvorbis/oggvorbisfile.h"
#include "audio/oggvorbis/testing/streams.h"

namespace audio {
namespace {

using Bytes = std::vector<uint8_t>;

// Writes the low `bytes` bytes of v, least significant first, the byte order openWave reads.
void append(Bytes& b, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void append(Bytes& b, std::string_view s) { b.insert(b.end(), s.begin(), s.end()); }

// A canonical 44-byte header, then `data`; `declared` is the data size it
// states (that of `data` when negative).
Bytes wave(int channels, int bits, const Bytes& data, int64_t declared = -1, int rate = 8000) {
  Bytes b;
  append(b, "RIFF");
  append(b, static_cast<uint32_t>(36 + data.size()), 4);
  append(b, "WAVEfmt ");
  append(b, 16, 4);
  append(b, 1, 2);
  append(b, static_cast<uint32_t>(channels), 2);
  append(b, static_cast<uint32_t>(rate), 4);
  // Byte rate and block align are written but never read back; openWave derives BytesSec itself.
  append(b, static_cast<uint32_t>(rate * channels * bits / 8), 4);
  append(b, static_cast<uint32_t>(channels * bits / 8), 2);
  append(b, static_cast<uint32_t>(bits), 2);
  append(b, "data");
  // A `declared` size that differs from data.size() builds files whose header disagrees with their
  // contents.
  append(b, static_cast<uint32_t>(declared < 0 ? static_cast<int64_t>(data.size()) : declared), 4);
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// Counts 1, 2, 3 and so on, wrapping from 255 to 0 in uint8_t, so a misplaced or repeated byte
// shows in a comparison.
Bytes counting(size_t n) {
  Bytes b(n);
  std::iota(b.begin(), b.end(), uint8_t{1});
  return b;
}

std::string writeFile(const std::string& name, const Bytes& bytes) {
  const std::string path = vorbis::testing::ScratchDir() + "/" + name;
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path;
}

// Reads until "EOF" in pieces of `piece` bytes.
Bytes readAll(AudioFile& f, size_t piece) {
  Bytes all;
  Bytes buf(piece);
  // The call limit keeps a Read that never reports "EOF" from hanging the test.
  for (int i = 0; i < 100000; ++i) {
    auto n = f.Read(buf);
    if (!n.ok()) {
      EXPECT_EQ(n.error().message, "EOF");
      break;
    }
    all.insert(all.end(), buf.begin(), buf.begin() + static_cast<ptrdiff_t>(*n));
  }
  return all;
}

// Each field the header is judged by, at both sides of its bounds: the
// length, the two marks (first and last letter), the channel count and the
// bits per sample (read as 16 bits each). An empty error: the file opens.
TEST(AudioFile, JudgesEachWaveHeaderFieldAtItsBounds) {
  // An empty mono 8-bit file is exactly the 44 header bytes, and the base for the one-byte changes
  // below.
  const Bytes header = wave(1, 8, {});
  const auto changed = [&](size_t at, char value) {
    Bytes b = header;
    b[at] = static_cast<uint8_t>(value);
    return b;
  };
  // 257 and 264 match 1 and 8 in their low byte, so they catch a field read as one byte. "43
  // bytes" is one short of the header.
  const struct {
    const char* name;
    Bytes bytes;
    std::string error;
  } cases[] = {
      {"empty", {}, "EOF"},
      {"43 bytes", Bytes(header.begin(), header.end() - 1), "File size less than header"},
      {"44 bytes", header, ""},
      {"no RIFF", changed(0, 'X'), "'RIFF' mark not found"},
      {"RIFX", changed(3, 'X'), "'RIFF' mark not found"},
      {"no WAVE", changed(8, 'X'), "'WAVE' mark not found"},
      {"WAVX", changed(11, 'X'), "'WAVE' mark not found"},
      {"0 channels", wave(0, 16, counting(12)), "Unsupported OpenAL format"},
      {"1 channel", wave(1, 16, counting(12)), ""},
      {"2 channels", wave(2, 16, counting(12)), ""},
      {"3 channels", wave(3, 16, counting(12)), "Unsupported OpenAL format"},
      {"257 channels", wave(257, 16, counting(12)), "Unsupported OpenAL format"},
      {"7 bits", wave(2, 7, counting(12)), "Unsupported OpenAL format"},
      {"8 bits", wave(2, 8, counting(12)), ""},
      {"9 bits", wave(2, 9, counting(12)), "Unsupported OpenAL format"},
      {"15 bits", wave(2, 15, counting(12)), "Unsupported OpenAL format"},
      {"16 bits", wave(2, 16, counting(12)), ""},
      {"17 bits", wave(2, 17, counting(12)), "Unsupported OpenAL format"},
      {"24 bits", wave(2, 24, counting(12)), "Unsupported OpenAL format"},
      {"264 bits", wave(2, 264, counting(12)), "Unsupported OpenAL format"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto inner = openWave(std::make_unique<util::MemoryReader>(c.bytes));
    EXPECT_EQ(inner.ok() ? "" : inner.error().message, c.error);
    const embed::Store store({{"f.wav", c.bytes}});
    auto outer = NewAudioFile("f.wav", &store);
    // Through NewAudioFile, a header openWave rejects also fails the Vorbis attempt, so each
    // rejection ends in the same generic message.
    EXPECT_EQ(outer.ok() ? "" : outer.error().message, c.error.empty() ? "" : "Unsuported file type");
  }
}

TEST(AudioFile, ReportsMissingAndUnknownFiles) {
  const embed::Store store({});
  auto missingOnDisk = NewAudioFile("/no/such/file.wav", nullptr);
  ASSERT_FALSE(missingOnDisk.ok());
  EXPECT_EQ(missingOnDisk.error().message, "stat /no/such/file.wav: No such file or directory");
  // The text file exists, so it passes the stat check and fails as an unknown type. A name missing
  // from the store skips stat and fails the same way.
  const std::string text = writeFile("notes.txt", Bytes(100, 'a'));
  for (const auto& [name, from] :
       {std::pair<std::string, const embed::Store*>{text, nullptr}, {"missing.ogg", &store}}) {
    auto result = NewAudioFile(name, from);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message, "Unsuported file type");
  }
}

TEST(AudioFile, ReadsWaveFromDiskAndStore) {
  const struct {
    int channels, bits;
    int64_t format;
  } formats[] = {
      {1, 8, al::kFormatMono8},
      {1, 16, al::kFormatMono16},
      {2, 8, al::kFormatStereo8},
      {2, 16, al::kFormatStereo16},
  };
  for (const auto& f : formats) {
    // 4000 bytes is whole frames in every format, whose frames are 1, 2 or 4 bytes.
    const Bytes data = counting(4000);
    const Bytes bytes = wave(f.channels, f.bits, data, -1, 11025);
    const embed::Store store({{"f.wav", bytes}});
    const std::string path = writeFile("f.wav", bytes);
    for (const embed::Store* from : {static_cast<const embed::Store*>(nullptr), &store}) {
      SCOPED_TRACE(testing::Message() << f.channels << " channels, " << f.bits << " bits, "
                                      << (from ? "store" : "disk"));
      auto file = NewAudioFile(from ? "f.wav" : path, from);
      ASSERT_TRUE(file.ok()) << file.error().message;
      const AudioInfo& info = (*file)->Info();
      EXPECT_EQ(info.Format, f.format);
      EXPECT_EQ(info.Channels, f.channels);
      EXPECT_EQ(info.SampleRate, 11025);
      EXPECT_EQ(info.BitsSample, f.bits);
      EXPECT_EQ(info.DataSize, 4000);
      EXPECT_EQ(info.BytesSec, 11025 * f.channels * f.bits / 8);
      EXPECT_DOUBLE_EQ(info.TotalTime, 4000.0 / info.BytesSec);
      EXPECT_EQ(readAll(**file, 1000), data);
      ASSERT_TRUE((*file)->Seek(0).ok());
      // 333 is odd, so Read trims each 333-byte piece to 332 where frames are 2 or 4 bytes, and
      // the joined result must still be the whole data.
      EXPECT_EQ(readAll(**file, 333), data) << "after a rewind, in pieces of whole frames";
    }
  }
}

TEST(AudioFile, WaveSamplesEndWithTheDataChunk) {
  const Bytes data = counting(12);
  Bytes trailing = wave(2, 16, data);
  // Twelve bytes of an extra chunk after the data, which must never be returned.
  const Bytes list = {'L', 'I', 'S', 'T', 4, 0, 0, 0, 'a', 'b', 'c', 'd'};
  trailing.insert(trailing.end(), list.begin(), list.end());
  const struct {
    const char* name;
    Bytes bytes;
    Bytes want;
  } cases[] = {
      {"chunk after the data", trailing, data},
      {"declared size not whole frames", wave(2, 16, data, 11), Bytes(data.begin(), data.begin() + 8)},
      {"file shorter than declared, partial frame", wave(2, 16, Bytes(data.begin(), data.begin() + 10), 400),
       Bytes(data.begin(), data.begin() + 8)},
      {"no data", wave(2, 16, {}), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto file = openWave(std::make_unique<util::MemoryReader>(c.bytes));
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(readAll(**file, 1000), c.want);
    (*file)->SetLooping(true);
    // Reading has already hit the end, so the first read of the next call rewinds. Only the second
    // half is checked, because it must repeat the data exactly.
    if (!c.want.empty()) {
      Bytes twice(c.want.size() * 2);
      ASSERT_TRUE((*file)->Read(twice).ok());
      EXPECT_EQ(Bytes(twice.begin() + static_cast<ptrdiff_t>(c.want.size()), twice.end()), c.want)
          << "looping wraps at the same end";
    }
  }
  auto empty = openWave(std::make_unique<util::MemoryReader>(wave(1, 8, {})));
  ASSERT_TRUE(empty.ok());
  Bytes buf(100);
  // Looping over empty data rewinds once, gets nothing again and returns "EOF" either way.
  for (bool looping : {false, true}) {
    (*empty)->SetLooping(looping);
    auto n = (*empty)->Read(buf);
    ASSERT_FALSE(n.ok()) << "looping over nothing must not hang";
    EXPECT_EQ(n.error().message, "EOF");
  }
}

TEST(AudioFile, LoopingWaveStartsOverInTheSameRead) {
  const Bytes data = counting(10);
  const Bytes bytes = wave(1, 8, data);
  auto file = openWave(std::make_unique<util::MemoryReader>(bytes));
  ASSERT_TRUE(file.ok());
  (*file)->SetLooping(true);
  Bytes buf(32);
  auto n = (*file)->Read(buf);
  ASSERT_TRUE(n.ok());
  ASSERT_EQ(*n, 32u);
  // 32 bytes from 10 wrap three times: bytes 30 and 31 are data[0] and data[1].
  for (size_t i = 0; i < 32; ++i) EXPECT_EQ(buf[i], data[i % 10]) << i;
  // A read that ends exactly at the end of the data: the next one starts over.
  ASSERT_TRUE((*file)->Seek(0).ok());
  // Each 10-byte read ends exactly at the data end, so the next call's first read gets 0 and
  // rewinds.
  for (int round = 0; round < 2; ++round) {
    Bytes piece(10);
    auto m = (*file)->Read(piece);
    ASSERT_TRUE(m.ok());
    EXPECT_EQ(piece, data);
  }
  (*file)->SetLooping(false);
  // The position is already at the data end, so without looping the first read reports "EOF" and
  // nothing is collected.
  EXPECT_EQ(readAll(**file, 4), Bytes{}) << "without looping the end is the end";
}

struct vorbisFixture {
  const char* name;
  const char* soxArgs;
  int channels;
};

TEST(AudioFile, ReadsVorbisFromDiskAndStore) {
  for (const vorbisFixture& f : {vorbisFixture{"af_mono", "synth 0.3 sine 300", 1},
                                 vorbisFixture{"af_stereo", "synth 0.3 pinknoise vol 0.5", 2}}) {
    const std::string path = oggvorbis::testing::MakeOgg(f.name, f.soxArgs, 48000, f.channels);
    const Bytes bytes = oggvorbis::testing::ReadBytes(path);
    const auto stream = oggvorbis::testing::Split(bytes);
    // The expected PCM comes from the testing helpers over the raw pages, independent of
    // AudioFile. frames is the last granule position.
    const int64_t frames = oggvorbis::testing::LastGranule(bytes);
    Bytes want;
    for (float v : oggvorbis::testing::Expected(stream, 0, frames)) {
      // Each sample becomes two bytes, low byte first.
      const auto s = static_cast<uint16_t>(oggvorbis::SampleToInt16(v));
      want.push_back(static_cast<uint8_t>(s & 0xFF));
      want.push_back(static_cast<uint8_t>(s >> 8));
    }
    const embed::Store store({{"m.ogg", bytes}});
    for (const embed::Store* from : {static_cast<const embed::Store*>(nullptr), &store}) {
      SCOPED_TRACE(testing::Message() << f.name << (from ? " from the store" : " from disk"));
      auto file = NewAudioFile(from ? "m.ogg" : path, from);
      ASSERT_TRUE(file.ok()) << file.error().message;
      const AudioInfo& info = (*file)->Info();
      EXPECT_EQ(info.Format, f.channels == 1 ? al::kFormatMono16 : al::kFormatStereo16);
      EXPECT_EQ(info.Channels, f.channels);
      EXPECT_EQ(info.SampleRate, 48000);
      EXPECT_EQ(info.BitsSample, 16);
      EXPECT_EQ(info.DataSize, frames * f.channels * 2);
      EXPECT_EQ(info.BytesSec, 0);
      EXPECT_DOUBLE_EQ(info.TotalTime, from ? static_cast<double>(frames) / 48000 : -1.0);
      ::testing::internal::CaptureStderr();
      EXPECT_EQ(readAll(**file, 32768), want);
      ASSERT_TRUE((*file)->Seek(0).ok());
      EXPECT_EQ(readAll(**file, 1000), want) << "after a rewind";
      // Looping: the end of the stream is followed by its start, even with
      // a length that is not whole frames.
      (*file)->SetLooping(true);
      Bytes twice(want.size() * 2 + 6);
      auto n = (*file)->Read(twice);
      ::testing::internal::GetCapturedStderr();
      ASSERT_TRUE(n.ok());
      // twice holds 6 bytes more than two copies. Read trims to whole frames, keeping 6 for 2-byte
      // mono frames and 4 for 4-byte stereo frames.
      ASSERT_EQ(*n, want.size() * 2 + (f.channels == 1 ? 6 : 4));
      EXPECT_TRUE(std::equal(want.begin(), want.end(), twice.begin()));
      EXPECT_TRUE(std::equal(want.begin(), want.end(), twice.begin() + static_cast<ptrdiff_t>(want.size())));
    }
  }
}

TEST(AudioFile, TenFrameVorbis) {
  const std::string path = oggvorbis::testing::MakeOgg("af_ten", "synth 10s sine 440", 48000, 2);
  auto file = NewAudioFile(path, nullptr);
  ASSERT_TRUE(file.ok());
  Bytes buf(32768);
  ::testing::internal::CaptureStderr();
  auto first = (*file)->Read(buf);
  auto second = (*file)->Read(buf);
  ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(first.ok());
  // Ten frames of two 16-bit channels: 10 × 2 × 2 = 40 bytes. The second read finds the end.
  EXPECT_EQ(*first, 40u);
  ASSERT_FALSE(second.ok());
  EXPECT_TRUE(oggvorbis::IsEOF(second.error()));
}

TEST(AudioFile, RefusesVorbisItCannotPlay) {
  const Bytes three =
      oggvorbis::testing::ReadBytes(oggvorbis::testing::MakeOgg("af_three", "synth 0.1 sine 300", 48000, 3));
  const auto stereo = oggvorbis::testing::Split(
      oggvorbis::testing::ReadBytes(oggvorbis::testing::MakeOgg("af_short", "synth 0.1 sine 300", 48000, 2)));
  // Remuxes the stereo pages with a 0 for each page end, so the file has no positive length and
  // openVorbis fails with the zero-sample error.
  const Bytes noLength = oggvorbis::testing::Mux(stereo, std::vector<int64_t>(stereo.ends.size(), 0), {});
  const embed::Store store({{"three.ogg", three}, {"empty.ogg", noLength}});
  const struct {
    const char* name;
    std::string error;
  } cases[] = {
      {"three.ogg", "Unsupported number of channels"},
      {"empty.ogg", "Error:Ogg Vorbis file has 0 samples."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto inner = openVorbis(c.name, &store);
    ASSERT_FALSE(inner.ok());
    EXPECT_EQ(inner.error().message, c.error);
    auto outer = NewAudioFile(c.name, &store);
    ASSERT_FALSE(outer.ok());
    EXPECT_EQ(outer.error().message, "Unsuported file type");
  }
}

TEST(AudioFile, ClosedFileRefusesReads) {
  auto file = openWave(std::make_unique<util::MemoryReader>(wave(1, 8, counting(10))));
  ASSERT_TRUE(file.ok());
  EXPECT_TRUE((*file)->Close().ok());
  Bytes buf(4);
  EXPECT_FALSE((*file)->Read(buf).ok());
  EXPECT_FALSE((*file)->Seek(0).ok());
}

constexpr char kOggS[] = "OggS";

// Recomputes every page checksum, so that damage reaches past the Ogg layer.
void fixChecksums(Bytes& b) {
  // Walks page by page. Byte 26 counts the lacing values after the 27 fixed header bytes, and each
  // lacing value adds its size to the body.
  for (size_t at = 0; at + 27 <= b.size();) {
    const size_t segments = b[at + 26];
    size_t size = 27 + segments;
    for (size_t i = 0; i < segments && at + 27 + i < b.size(); ++i) size += b[at + 27 + i];
    // Stops at the first spot that is not a whole page, so a truncated or damaged tail keeps its
    // bytes.
    if (std::memcmp(&b[at], "OggS", 4) != 0 || at + size > b.size()) return;
    // Zeroes the checksum field before computing, then writes the result least significant byte
    // first at bytes 22 to 25.
    std::fill_n(&b[at + 22], 4, 0);
    const uint32_t crc = oggvorbis::crcUpdate(0, std::span(&b[at], size));
    for (size_t i = 0; i < 4; ++i) b[at + 22 + i] = static_cast<uint8_t>(crc >> (8 * i));
    at += size;
  }
}

// Opens, reads, rewinds and loops over a damaged file: errors are fine,
// crashes, hangs and partial frames are not.
void exercise(const Bytes& bytes) {
  const embed::Store store({{"f", bytes}});
  auto file = NewAudioFile("f", &store);
  if (!file.ok()) {
    EXPECT_EQ(file.error().message, "Unsuported file type");
    return;
  }
  const AudioInfo& info = (*file)->Info();
  // The frame size is used below to check that every successful read returns whole frames.
  const auto frame = static_cast<size_t>(info.Channels * info.BitsSample / 8);
  Bytes buf(4099);
  // First 50 reads without looping, then 3 with looping, each from the start. A failed Seek is
  // ignored because errors are allowed here.
  for (const int calls : {50, 3}) {
    (*file)->SetLooping(calls == 3);
    static_cast<void>((*file)->Seek(0));
    for (int call = 0; call < calls; ++call) {
      auto n = (*file)->Read(buf);
      if (n.ok()) {
        EXPECT_EQ(*n % frame, 0u);
      } else if (oggvorbis::IsEOF(n.error())) {
        break;
      }
    }
  }
}

TEST(AudioFile, DamagedFilesFailCleanly) {
  const Bytes ogg =
      oggvorbis::testing::ReadBytes(oggvorbis::testing::MakeOgg("af_damage", "synth 0.1 sine 300 sine 500", 48000, 2));
  const Bytes wav = wave(2, 16, counting(400));
  ::testing::internal::CaptureStderr();
  for (const Bytes* original : {&ogg, &wav}) {
    // Cuts at roughly 60 lengths from empty upward. A file shorter than 60 bytes is cut at every
    // byte, since the step is then 1.
    for (size_t cut = 0; cut < original->size(); cut += 1 + original->size() / 60) {
      exercise(Bytes(original->begin(), original->begin() + static_cast<ptrdiff_t>(cut)));
    }
    for (size_t at = 0; at < original->size(); at += 1 + original->size() / 120) {
      // Each chosen byte is flipped once in its lowest bit and once in all bits.
      for (uint8_t mask : {uint8_t{0x01}, uint8_t{0xFF}}) {
        Bytes damaged = *original;
        damaged[at] ^= mask;
        if (original == &ogg) fixChecksums(damaged);
        exercise(damaged);
      }
    }
  }
  // Granule positions at the ends of the 64-bit range.
  for (auto page = ogg.begin(); (page = std::search(page, ogg.end(), kOggS, kOggS + 4)) != ogg.end(); ++page) {
    for (uint8_t top : {uint8_t{0x7F}, uint8_t{0x80}, uint8_t{0xFF}}) {
      Bytes damaged = ogg;
      // Byte 13 of a page is the top byte of its little-endian 64-bit granule position, which
      // starts at offset 6. 0x7F makes the position huge, while 0x80 and 0xFF make it negative.
      damaged[static_cast<size_t>(page - ogg.begin()) + 13] = top;
      fixChecksums(damaged);
      exercise(damaged);
    }
  }
  ::testing::internal::GetCapturedStderr();
}

}  // namespace
}  // namespace audio

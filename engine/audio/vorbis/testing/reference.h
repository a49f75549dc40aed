// Test and benchmark support: Ogg files split into packets with libogg, the
// same packets decoded by libvorbis and by our decoder, and oggenc fixtures.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "audio/vorbis/testing/packet.h"

namespace vorbis::testing {

// Interleaved samples of one packet.
using Block = std::vector<float>;

struct Decoded {
  int channels = 0;
  int rate = 0;
  std::vector<Block> blocks;  // one per audio packet
  std::string error;          // empty when every packet decoded
};

// The packets of the first logical stream of an Ogg file, in order.
std::vector<Packet> ReadPackets(const std::vector<uint8_t>& file);
std::vector<uint8_t> ReadFile(const std::string& path);

// Decodes header and audio packets with libvorbis, packet by packet, with no
// trimming at either end. A packet libvorbis refuses yields an empty block.
Decoded DecodeWithLibvorbis(const std::vector<Packet>& packets);
// The same with our decoder; the first header or audio error stops it.
Decoded DecodeWithOurs(const std::vector<Packet>& packets);

// A whole file as the reference player library decodes it: every frame it
// delivers, its end and start trimmed by the granule positions.
struct Played {
  int channels = 0;
  int rate = 0;
  int64_t frames = 0;          // the length the file declares
  std::vector<float> samples;  // interleaved
  std::string error;           // empty when the whole file played
};
Played PlayWithVorbisfile(const std::string& path);

// What a program run with one file argument wrote and how it ended.
struct ProgramRun {
  int status = -1;  // the exit status; -1 when it did not exit normally
  std::vector<uint8_t> out;
  std::string err;
};
ProgramRun RunOn(const std::string& program, const std::string& file);

// A fixture made with sox and oggenc (both from Debian packages).
struct Fixture {
  std::string name;
  std::string soxArgs;     // what follows "sox -R -n -r RATE -c CH file.wav"
  int rate = 44100;
  int channels = 2;
  std::string oggencArgs;  // e.g. "-q 3"
};

// Test names and failures show the fixture by its name.
inline void PrintTo(const Fixture& fixture, std::ostream* os) { *os << fixture.name; }

// Builds the fixture's file in dir (once) and returns its path; empty on
// failure.
std::string MakeFixture(const Fixture& fixture, const std::string& dir);

// The test matrix of encoder settings and signals.
const std::vector<Fixture>& FixtureMatrix();

// A directory for generated files, made once per process.
const std::string& ScratchDir();

}  // namespace vorbis::testing

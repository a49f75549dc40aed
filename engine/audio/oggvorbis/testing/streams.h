// Test support: Ogg Vorbis fixtures taken apart into packets and decoded
// samples, laid out again on pages of our choosing, and the samples a
// stream reader must deliver for them.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "audio/vorbis/testing/reference.h"

namespace oggvorbis::testing {

using vorbis::testing::Packet;

struct Stream {
  int channels = 0;
  std::vector<Packet> packets;              // the three headers, then audio
  std::vector<std::vector<float>> decoded;  // our decoder's output per audio packet
  std::vector<int64_t> ends;                // frame after each audio packet's output
};

// A fixture made with sox and oggenc in the scratch directory; its path.
std::string MakeOgg(const std::string& name, const std::string& soxArgs, int rate, int channels,
                    const std::string& oggencArgs = "-q 3");
std::vector<uint8_t> ReadBytes(const std::string& path);

Stream Split(const std::vector<uint8_t>& file);

// The stream's packets on pages: the identification header alone, the other
// two headers together, then audio packets, a page ending after each audio
// packet index in `pageEnds` and after the last, which ends the stream.
// `granules` holds one position per audio packet.
std::vector<uint8_t> Mux(const Stream& stream, const std::vector<int64_t>& granules, const std::set<size_t>& pageEnds);

// The granule position of the file's last page.
int64_t LastGranule(const std::vector<uint8_t>& file);

// The decoded samples from frame `from` to frame `to`, clamped to [-1, 1].
std::vector<float> Expected(const Stream& stream, int64_t from, int64_t to);

}  // namespace oggvorbis::testing

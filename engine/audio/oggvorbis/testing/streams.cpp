/*
 * Turns real Ogg Vorbis fixtures into test material. MakeOgg and ReadBytes make and load a file.
 * Split separates its packets and decodes them with the project's own decoder, keeping each
 * packet's samples and the running frame count. Mux puts those packets back on pages with libogg,
 * using chosen granules and page breaks. LastGranule reads the final page's granule, and Expected
 * slices the decoded samples for comparison with a reader's output.
 */
#include "audio/oggvorbis/testing/streams.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <cstring>

namespace oggvorbis::testing {

std::string MakeOgg(const std::string& name, const std::string& soxArgs, int rate, int channels,
                    const std::string& oggencArgs) {
  return vorbis::testing::MakeFixture({name, soxArgs, rate, channels, oggencArgs}, vorbis::testing::ScratchDir());
}

std::vector<uint8_t> ReadBytes(const std::string& path) { return vorbis::testing::ReadFile(path); }

Stream Split(const std::vector<uint8_t>& file) {
  Stream s;
  s.packets = vorbis::testing::ReadPackets(file);
  const auto decoded = vorbis::testing::DecodeWithOurs(s.packets);
  s.channels = decoded.channels;
  int64_t frames = 0;
  for (const auto& block : decoded.blocks) {
    // Frames are samples divided by channels, and ends holds running totals: stereo blocks of 0,
    // 256 and 512 samples give ends 0, 128 and 384.
    frames += static_cast<int64_t>(block.size()) / s.channels;
    s.decoded.push_back(block);
    s.ends.push_back(frames);
  }
  return s;
}

namespace {

// ogg_stream_flush emits whatever is buffered as pages, whatever its size, so each call ends a
// page after the current packet; the loop runs until nothing is left.
void appendPages(ogg_stream_state& os, std::vector<uint8_t>& out) {
  ogg_page page;
  while (ogg_stream_flush(&os, &page) != 0) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
  }
}

}  // namespace

std::vector<uint8_t> Mux(const Stream& stream, const std::vector<int64_t>& granules, const std::set<size_t>& pageEnds) {
  ogg_stream_state os;
  ogg_stream_init(&os, 1);
  std::vector<uint8_t> out;
  // The file must hold at least the three header packets.
  const size_t audio = stream.packets.size() - 3;
  for (size_t i = 0; i < stream.packets.size(); ++i) {
    const Packet& p = stream.packets[i];
    const bool isAudio = i >= 3;
    // This value is only meaningful, and only used, when isAudio.
    const size_t a = i - 3;
    ogg_packet op{};
    op.packet = const_cast<unsigned char*>(p.data());
    op.bytes = static_cast<long>(p.size());
    op.b_o_s = i == 0;
    op.e_o_s = isAudio && a + 1 == audio;
    // Header packets get granule 0; granules needs one entry per audio packet.
    op.granulepos = isAudio ? granules[a] : 0;
    op.packetno = static_cast<int64_t>(i);
    ogg_stream_packetin(&os, &op);
    // Flushing after packet 0 gives the identification header a page of its own, and flushing
    // after packet 2 puts the other two headers together; audio packets collect until an index in
    // pageEnds or the end of the stream.
    if (i == 0 || i == 2 || (isAudio && (pageEnds.count(a) != 0 || op.e_o_s))) appendPages(os, out);
  }
  ogg_stream_clear(&os);
  return out;
}

int64_t LastGranule(const std::vector<uint8_t>& file) {
  static constexpr char kPattern[] = "OggS";
  // find_end finds the last capture pattern; the granule is the 8 bytes at offset 6 from it.
  const auto last = std::find_end(file.begin(), file.end(), kPattern, kPattern + 4);
  int64_t granule = 0;
  std::memcpy(&granule, &*(last + 6), sizeof granule);  // little-endian hosts only
  return granule;
}

std::vector<float> Expected(const Stream& stream, int64_t from, int64_t to) {
  std::vector<float> all;
  for (const auto& block : stream.decoded) all.insert(all.end(), block.begin(), block.end());
  const auto ch = static_cast<size_t>(stream.channels);
  // Frame bounds are scaled by the channel count (stereo, from 10 to 20, gives samples 20 to 40);
  // only the upper bound is clamped to the samples available.
  std::vector<float> out(all.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(from) * ch),
                         all.begin() + static_cast<ptrdiff_t>(std::min(static_cast<size_t>(to) * ch, all.size())));
  // Clamped to [-1, 1], matching the range a reader must deliver.
  for (float& v : out) v = std::clamp(v, -1.0f, 1.0f);
  return out;
}

}  // namespace oggvorbis::testing

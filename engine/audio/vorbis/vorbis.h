// Vorbis I audio decoder: takes the three header packets and then the audio
// packets of one stream and returns interleaved 32-bit float samples.
// One decoder serves one stream on one thread at a time.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "audio/vorbis/bitreader.h"
#include "audio/vorbis/codebook.h"
#include "audio/vorbis/floor.h"
#include "audio/vorbis/imdct.h"
#include "audio/vorbis/residue.h"
#include "util/result.h"

namespace vorbis {

// The identification header's bitrate fields, read as unsigned (an absent
// value is all ones: 4294967295).
struct Bitrate {
  uint32_t Nominal = 0;
  uint32_t Minimum = 0;
  uint32_t Maximum = 0;
};

struct CommentHeader {
  std::string Vendor;
  std::vector<std::string> Comments;  // raw entries, "NAME=value" by convention
};

struct mode {
  uint8_t blockflag = 0;
  uint8_t mapping = 0;
};

struct mappingSubmap {
  uint8_t floor = 0;
  uint8_t residue = 0;
};

struct mapping {
  uint16_t couplingSteps = 0;
  std::vector<uint8_t> angle;
  std::vector<uint8_t> magnitude;
  std::vector<uint8_t> mux;
  std::vector<mappingSubmap> submaps;
};

struct windowSizes {
  int current = 0;
  int previous = 0;
  int next = 0;
};

// True for a Vorbis header packet: at least 7 bytes, an odd first byte and
// "vorbis".
bool IsHeader(std::span<const uint8_t> packet);

class Decoder {
 public:
  Decoder() = default;
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;
  Decoder(Decoder&&) = default;
  Decoder& operator=(Decoder&&) = default;

  // One header packet: identification, comment or setup (the setup after
  // the identification header).
  util::Status ReadHeader(std::span<const uint8_t> packet);

  // Decodes one audio packet into out (at least BufferSize() floats). The
  // result is the front of out holding the interleaved samples from the
  // centre of the previous block to the centre of this one; the first packet
  // after the setup or Clear() only primes the overlap and yields none.
  util::Result<std::span<float>> DecodeInto(std::span<const uint8_t> packet, std::span<float> out);

  bool HeadersRead() const { return headerRead && setupRead; }
  // The most floats one packet can yield.
  size_t BufferSize() const { return static_cast<size_t>(blocksize[1] / 2) * channels; }
  int Channels() const { return channels; }
  int SampleRate() const { return static_cast<int>(sampleRate); }
  // Forgets the previous block, before decoding from a new position.
  void Clear() { hasOverlap = false; }

  vorbis::Bitrate Bitrate;
  vorbis::CommentHeader CommentHeader;

 private:
  // The setup header's configurations, committed together once all of them
  // were read and checked.
  struct setup {
    std::vector<codebook> codebooks;
    std::vector<std::unique_ptr<floor>> floors;
    std::vector<residue> residues;
    std::vector<mapping> mappings;
    std::vector<mode> modes;
  };

  util::Status readIdentificationHeader(std::span<const uint8_t> body);
  util::Status readCommentHeader(std::span<const uint8_t> body);
  util::Status readSetupHeader(std::span<const uint8_t> body);
  util::Status readSetup(bitReader& reader, setup& s) const;
  util::Status readMapping(bitReader& reader, const setup& s, mapping& m) const;
  void initLookup();

  util::Result<std::span<float>> decodePacket(bitReader& reader, std::span<float> out);
  void decodeFloors(bitReader& reader, const mapping& m);
  void decodeResidue(bitReader& reader, const mapping& m, uint32_t n);
  void inverseCoupling(const mapping& m, uint32_t n);
  uint32_t spectrumEnd(const mapping& m, uint32_t n) const;
  void applyFloor(uint32_t n, uint32_t nonzero);
  void windowLeftHalves(const windowSizes& sizes);
  void windowRightHalves(const windowSizes& sizes);
  size_t overlapAdd(int n, bool longBlock, bool previousLong, std::span<float> out);
  // Channel c's half block in leftHalves or rightHalves.
  size_t halfStride() const { return static_cast<size_t>(blocksize[1] / 2); }
  float* halfOf(std::vector<float>& halves, size_t c) const { return halves.data() + c * halfStride(); }

  bool headerRead = false;
  bool setupRead = false;
  uint32_t sampleRate = 0;
  int channels = 0;
  std::array<int, 2> blocksize = {0, 0};
  std::vector<codebook> codebooks;
  std::vector<std::unique_ptr<floor>> floors;
  std::vector<residue> residues;
  std::vector<mapping> mappings;
  std::vector<mode> modes;
  bool hasOverlap = false;
  bool overlapShort = false;
  std::array<std::vector<float>, 2> windows;
  std::array<imdctLookup, 2> lookup;
  // Per channel: the spectrum, and after the transform its values.
  std::vector<std::vector<float>> residueBuffer;
  std::vector<floorData> floorBuffer;
  std::vector<float> imdctScratch;
  // Per channel, windowed: this block's left half, and the right half of
  // the block before (of this block once the frames are written).
  std::vector<float> leftHalves;
  std::vector<float> rightHalves;
};

}  // namespace vorbis

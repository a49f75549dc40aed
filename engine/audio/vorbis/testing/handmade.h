// Hand-made Vorbis streams for tests: header packets written bit by bit,
// with a setup that uses every feature oggenc leaves out (floor 0, residue
// types 0 and 1, several submaps, lookup type 2, single-entry and sparse
// codebooks), and audio packets with valid packet headers.
#pragma once

#include <utility>
#include <vector>

#include "audio/vorbis/testing/bitwriter.h"
#include "audio/vorbis/testing/packet.h"

namespace vorbis::testing {

Packet Identification(int channels, uint8_t blockExponents);
Packet Comments();

struct MappingSpec {
  std::vector<int> mux;                       // per channel; empty: one submap
  std::vector<std::pair<int, int>> submaps;   // floor, residue
  std::vector<std::pair<int, int>> coupling;  // magnitude, angle
};

// Fields of the setup that a test may set to invalid values.
struct SetupFields {
  int timeValue = 0;
  int floorType = 1;  // of the first floor
  int floor1Masterbook = 5;  // of the first floor's class 0
  int floor0Book = 9;  // the first of the second floor's books
  int residueType = 0;  // of the first residue, and its fields below
  int residueBegin = 0;
  int residueEnd = 480;
  int residueClassbook = 0;
  int residueBook = 1;  // of class 1 in pass 0
  bool zeroDimensionBook = false;  // a last codebook of dimension 0 (lookup type 2)
  int mappingType = 0;
  int reservedBits = 0;
  int windowType = 0;
  int transformType = 0;
  int modeCount = 4;
  int modeMapping = -1;  // of mode 0; -1: mapping 0
  int framing = 1;
};

// Floors: 0 floor 1, 1 floor 0 of even order, 2 floor 0 of odd order.
// Residues: 0 type 0, 1 type 1, 2 type 2. Modes: 0 short and 2 long use
// mapping 0, 1 long and 3 short mapping 1 (0 when there is one mapping).
Packet SetupHeader(const std::vector<MappingSpec>& mappings, int channelBits, const SetupFields& fields = {});

// Audio packets for the modes given: a valid packet header (window flags
// consistent with the neighbours), then randomBytes random bytes (0: none,
// so every floor reads as absent).
std::vector<Packet> AudioPackets(const std::vector<int>& modes, size_t randomBytes, uint32_t seed);
std::vector<int> RandomModes(size_t count, uint32_t seed);

}  // namespace vorbis::testing

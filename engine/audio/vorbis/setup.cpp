// The setup header: codebooks, floors, residues, mappings and modes, every
// number checked against what it indexes, then the per-stream tables.
#include <algorithm>

#include "audio/vorbis/floor0.h"
#include "audio/vorbis/floor1.h"
#include "audio/vorbis/vorbis.h"
#include "audio/vorbis/window.h"

namespace vorbis {
namespace {

// Tree slots and vector values one setup may allocate; encoder output needs
// a small fraction of this, a corrupt header cannot ask for gigabytes.
constexpr size_t kSetupBudget = size_t{1} << 24;

util::Error decodingError() { return util::Error{"vorbis: decoding error"}; }

// The 16-bit floor type picks the class; any type other than 0 and 1 is refused.
util::Result<std::unique_ptr<floor>> readFloor(bitReader& reader, std::span<const codebook> codebooks) {
  const uint16_t type = reader.Read16(16);
  if (type == 0) {
    auto f = std::make_unique<floor0>();
    if (auto status = f->ReadFrom(reader, codebooks); !status.ok()) return status.error();
    return std::unique_ptr<floor>(std::move(f));
  }
  if (type == 1) {
    auto f = std::make_unique<floor1>();
    if (auto status = f->ReadFrom(reader, codebooks); !status.ok()) return status.error();
    return std::unique_ptr<floor>(std::move(f));
  }
  return decodingError();
}

}  // namespace

util::Status Decoder::readSetupHeader(std::span<const uint8_t> body) {
  // The identification header must come first: readMapping uses its channel count, and initLookup
  // uses its block sizes.
  if (!headerRead) return decodingError();
  bitReader reader(body);
  setup s;
  // Everything is parsed into a local setup first, so a refused header leaves the decoder's
  // previous tables in place.
  if (auto status = readSetup(reader, s); !status.ok()) return status;
  codebooks = std::move(s.codebooks);
  floors = std::move(s.floors);
  residues = std::move(s.residues);
  mappings = std::move(s.mappings);
  modes = std::move(s.modes);
  initLookup();
  // The next block starts with no earlier block to overlap.
  hasOverlap = false;
  setupRead = true;
  return {};
}

util::Status Decoder::readSetup(bitReader& reader, setup& s) const {
  // The same budget variable is handed to every codebook's ReadFrom.
  size_t budget = kSetupBudget;
  s.codebooks.resize(reader.Read16(8) + 1u);
  for (codebook& book : s.codebooks) {
    if (auto status = book.ReadFrom(reader, budget); !status.ok()) return status;
  }
  // Time-domain entries: 1 to 64 of them, and each must be 0.
  const unsigned timeCount = reader.Read8(6) + 1u;
  for (unsigned i = 0; i < timeCount; ++i) {
    if (reader.Read16(16) != 0) return decodingError();
  }
  // Sections come in dependency order. Floors and residues are checked against the codebooks
  // already read, mappings against floors and residues, and modes against mappings.
  s.floors.resize(reader.Read8(6) + 1u);
  for (auto& f : s.floors) {
    auto read = readFloor(reader, s.codebooks);
    if (!read.ok()) return read.error();
    f = std::move(*read);
  }
  s.residues.resize(reader.Read8(6) + 1u);
  for (residue& r : s.residues) {
    if (auto status = r.ReadFrom(reader, s.codebooks); !status.ok()) return status;
  }
  s.mappings.resize(reader.Read8(6) + 1u);
  for (mapping& m : s.mappings) {
    if (auto status = readMapping(reader, s, m); !status.ok()) return status;
  }
  s.modes.resize(reader.Read8(6) + 1u);
  for (mode& m : s.modes) {
    m.blockflag = reader.Read8(1);
    const uint16_t windowType = reader.Read16(16);
    const uint16_t transformType = reader.Read16(16);
    m.mapping = reader.Read8(8);
    if (windowType != 0 || transformType != 0 || m.mapping >= s.mappings.size()) return decodingError();
  }
  // The framing bit after the last mode must be set.
  if (!reader.ReadBool()) return decodingError();
  return {};
}

util::Status Decoder::readMapping(bitReader& reader, const setup& s, mapping& m) const {
  if (reader.Read16(16) != 0) return decodingError();
  // Reads 1 to 16 submaps when the flag is set; otherwise there is one.
  const unsigned submapCount = reader.ReadBool() ? reader.Read8(4) + 1u : 1u;
  m.submaps.resize(submapCount);
  if (reader.ReadBool()) {
    m.couplingSteps = static_cast<uint16_t>(reader.Read16(8) + 1);
    m.magnitude.resize(m.couplingSteps);
    m.angle.resize(m.couplingSteps);
    // Channel numbers in coupling steps take the bit width ilog gives for channels - 1.
    const auto channelBits = static_cast<unsigned>(ilog(channels - 1));
    for (size_t k = 0; k < m.couplingSteps; ++k) {
      m.magnitude[k] = reader.Read8(channelBits);
      m.angle[k] = reader.Read8(channelBits);
      // A step must couple two distinct channels that both exist.
      if (m.magnitude[k] == m.angle[k] || m.magnitude[k] >= channels || m.angle[k] >= channels) {
        return decodingError();
      }
    }
  }
  if (reader.Read8(2) != 0) return decodingError();
  // With one submap no mux values are coded, and every channel maps to submap 0.
  m.mux.assign(static_cast<size_t>(channels), 0);
  if (submapCount > 1) {
    for (uint8_t& mux : m.mux) {
      mux = reader.Read8(4);
      if (mux >= submapCount) return decodingError();
    }
  }
  for (mappingSubmap& submap : m.submaps) {
    reader.Read8(8);  // unused time configuration
    submap.floor = reader.Read8(8);
    submap.residue = reader.Read8(8);
    if (submap.floor >= s.floors.size() || submap.residue >= s.residues.size()) return decodingError();
  }
  return {};
}

void Decoder::initLookup() {
  for (size_t i = 0; i < 2; ++i) {
    windows[i] = makeWindow(blocksize[i]);
    generateIMDCTLookup(blocksize[i], lookup[i]);
  }
  const auto longSize = static_cast<size_t>(blocksize[1]);
  // Per-channel buffers hold half of blocksize[1] values. Residue Prepare sizes each class table
  // for that half and the channel count, so residue decoding allocates nothing.
  residueBuffer.assign(static_cast<size_t>(channels), std::vector<float>(longSize / 2));
  imdctScratch.assign(longSize / 2, 0.0f);
  leftHalves.assign(longSize / 2 * channels, 0.0f);
  rightHalves.assign(longSize / 2 * channels, 0.0f);
  const auto shortHalf = static_cast<uint32_t>(blocksize[0] / 2), longHalf = static_cast<uint32_t>(longSize / 2);
  for (auto& f : floors) f->Prepare(shortHalf, longHalf);
  for (residue& r : residues) r.Prepare(longHalf, static_cast<uint32_t>(channels), codebooks);
  // Every channel's floor data has room for the largest floor.
  floorBuffer.assign(static_cast<size_t>(channels), floorData{});
  for (floorData& data : floorBuffer) {
    for (auto& f : floors) f->Reserve(data);
  }
}

}  // namespace vorbis

// One audio packet: floors, residues, inverse coupling, floor curves,
// inverse MDCT, windows and the overlap-add with the previous block.
#include <algorithm>
#include <cstring>

#include "audio/vorbis/vorbis.h"

namespace vorbis {

util::Result<std::span<float>> Decoder::decodePacket(bitReader& reader, std::span<float> out) {
  if (reader.data.empty()) return std::span<float>();  // nothing to decode, nothing changes
  if (reader.ReadBool()) return util::Error{"vorbis: decoding error"};
  const uint32_t modeNumber = reader.Read32(static_cast<unsigned>(ilog(static_cast<int64_t>(modes.size()) - 1)));
  if (modeNumber >= modes.size()) return util::Error{"vorbis: decoding error"};
  const mode& md = modes[modeNumber];
  const int n = blocksize[md.blockflag];
  windowSizes sizes{n, n, n};
  bool previousLong = false;
  if (md.blockflag == 1) {
    previousLong = reader.ReadBool();
    const bool nextLong = reader.ReadBool();
    sizes.previous = previousLong ? blocksize[1] : blocksize[0];
    sizes.next = nextLong ? blocksize[1] : blocksize[0];
  }
  const mapping& m = mappings[md.mapping];
  const auto half = static_cast<uint32_t>(n / 2);
  for (auto& r : residueBuffer) std::fill_n(r.begin(), half, 0.0f);

  decodeFloors(reader, m);
  decodeResidue(reader, m, half);
  inverseCoupling(m, half);
  applyFloor(half);
  for (size_t c = 0; c < rawBuffer.size(); ++c) {
    float* raw = rawBuffer[c].data();
    if (!floorBuffer[c].hasData) {
      std::fill_n(raw, n, 0.0f);  // the transform of silence
    } else {
      imdct(lookup[md.blockflag], std::span(residueBuffer[c].data(), half), std::span(raw, static_cast<size_t>(n)));
    }
  }
  applyWindow(sizes);
  const size_t count = overlapAdd(n, md.blockflag == 1, previousLong, out);
  saveOverlap(n);
  hasOverlap = true;
  return out.first(count * static_cast<size_t>(channels));
}

void Decoder::decodeFloors(bitReader& reader, const mapping& m) {
  for (size_t c = 0; c < floorBuffer.size(); ++c) {
    floorData& data = floorBuffer[c];
    data.config = floors[m.submaps[m.mux[c]].floor].get();
    data.hasData = data.config->Decode(reader, codebooks, data);
    data.noResidue = !data.hasData;
  }
  // A coupled pair is decoded when either of its channels has a floor.
  for (size_t k = 0; k < m.couplingSteps; ++k) {
    floorData& magnitude = floorBuffer[m.magnitude[k]];
    floorData& angle = floorBuffer[m.angle[k]];
    if (!magnitude.noResidue || !angle.noResidue) magnitude.noResidue = angle.noResidue = false;
  }
}

void Decoder::decodeResidue(bitReader& reader, const mapping& m, uint32_t n) {
  std::array<bool, 256> flags;
  std::array<float*, 256> vectors;
  for (size_t s = 0; s < m.submaps.size(); ++s) {
    size_t count = 0;
    for (size_t c = 0; c < floorBuffer.size(); ++c) {
      if (m.mux[c] != s) continue;
      flags[count] = floorBuffer[c].noResidue;
      vectors[count] = residueBuffer[c].data();
      ++count;
    }
    residues[m.submaps[s].residue].Decode(reader, std::span(flags.data(), count), n, codebooks,
                                          std::span(vectors.data(), count));
  }
}

namespace {

using floats4 = float __attribute__((vector_size(16)));
using mask4 = int32_t __attribute__((vector_size(16)));

floats4 select(mask4 mask, floats4 yes, floats4 no) {
  return reinterpret_cast<floats4>((reinterpret_cast<mask4>(yes) & mask) | (reinterpret_cast<mask4>(no) & ~mask));
}

}  // namespace

// The Vorbis I table in short: with s = -a for m > 0 and a otherwise, a > 0
// gives (m, m + s), else (m - s, m). Four values at a time, without branches
// (the signs are close to random); the arithmetic is the same as one by one.
void Decoder::inverseCoupling(const mapping& m, uint32_t n) {
  for (size_t k = m.couplingSteps; k-- > 0;) {
    float* magnitude = residueBuffer[m.magnitude[k]].data();
    float* angle = residueBuffer[m.angle[k]].data();
    uint32_t j = 0;
    for (; j + 4 <= n; j += 4) {
      floats4 mv, av;
      std::memcpy(&mv, magnitude + j, sizeof mv);
      std::memcpy(&av, angle + j, sizeof av);
      const mask4 angleAbove = av > 0;
      const floats4 s = select(mv > 0, -av, av);
      const floats4 newMagnitude = select(angleAbove, mv, mv - s);
      const floats4 newAngle = select(angleAbove, mv + s, mv);
      std::memcpy(magnitude + j, &newMagnitude, sizeof mv);
      std::memcpy(angle + j, &newAngle, sizeof av);
    }
    for (; j < n; ++j) {
      const float mv = magnitude[j], av = angle[j];
      const float s = mv > 0 ? -av : av;
      magnitude[j] = av > 0 ? mv : mv - s;
      angle[j] = av > 0 ? mv + s : mv;
    }
  }
}

void Decoder::applyFloor(uint32_t n) {
  for (size_t c = 0; c < floorBuffer.size(); ++c) {
    floorData& data = floorBuffer[c];
    auto v = std::span(residueBuffer[c].data(), n);
    if (!data.hasData) {
      std::fill(v.begin(), v.end(), 0.0f);
    } else {
      data.config->Apply(v, data);
    }
  }
}

void Decoder::applyWindow(const windowSizes& sizes) {
  const int n = sizes.current, p = sizes.previous, nx = sizes.next;
  const float* left = windows[p == blocksize[1] ? 1 : 0].data();
  const float* right = windows[nx == blocksize[1] ? 1 : 0].data() + nx / 2;
  const int ls = n / 4 - p / 4, rs = n / 4 - nx / 4;
  for (auto& channel : rawBuffer) {
    float* raw = channel.data();
    std::fill_n(raw, ls, 0.0f);
    for (int i = 0; i < p / 2; ++i) raw[ls + i] *= left[i];
    for (int i = 0; i < nx / 2; ++i) raw[n / 2 + rs + i] *= right[i];
    std::fill_n(raw + n - rs, rs, 0.0f);
  }
}

// Writes the finished frames: this block's left half added to the previous
// block's right half. Returns the frame count.
size_t Decoder::overlapAdd(int n, bool longBlock, bool previousLong, std::span<float> out) {
  const size_t ch = static_cast<size_t>(channels);
  const size_t h = static_cast<size_t>(n / 2);
  const size_t d = static_cast<size_t>(blocksize[1] / 4 - blocksize[0] / 4);
  size_t count = 0;
  if (longBlock) {
    const size_t skip = previousLong ? 0 : d;
    if (hasOverlap) {
      count = h - skip;
      addFrames(out.data(), skip, skip, count);
    }
    overlapShort = false;
  } else {
    if (hasOverlap && overlapShort) {
      count = h;
      addFrames(out.data(), 0, d, h);
    } else if (hasOverlap) {
      count = h + d;
      std::copy_n(overlap.data(), d * ch, out.data());
      addFrames(out.data() + d * ch, 0, d, h);
    }
    overlapShort = true;
  }
  return count;
}

// out frame j = raw frame rawStart + j + overlap frame overlapStart + j.
void Decoder::addFrames(float* out, size_t rawStart, size_t overlapStart, size_t frames) const {
  const size_t ch = static_cast<size_t>(channels);
  for (size_t c = 0; c < ch; ++c) {
    const float* raw = rawBuffer[c].data() + rawStart;
    const float* prior = overlap.data() + overlapStart * ch + c;
    float* target = out + c;
    for (size_t j = 0; j < frames; ++j) target[j * ch] = raw[j] + prior[j * ch];
  }
}

// Keeps this block's right half, centred in the long-block overlap frame.
void Decoder::saveOverlap(int n) {
  const size_t ch = static_cast<size_t>(channels);
  const size_t h = static_cast<size_t>(n / 2);
  const size_t e = static_cast<size_t>(blocksize[1] / 4 - n / 4);
  const size_t f = static_cast<size_t>(blocksize[1] / 4 + n / 4);
  const size_t used = static_cast<size_t>(blocksize[1] / 2) * ch;  // the rest is never written
  std::fill_n(overlap.begin(), e * ch, 0.0f);
  for (size_t c = 0; c < ch; ++c) {
    const float* raw = rawBuffer[c].data() + h;
    float* target = overlap.data() + e * ch + c;
    for (size_t j = 0; j < f - e; ++j) target[j * ch] = raw[j];
  }
  std::fill(overlap.begin() + static_cast<ptrdiff_t>(f * ch), overlap.begin() + static_cast<ptrdiff_t>(used), 0.0f);
}

}  // namespace vorbis

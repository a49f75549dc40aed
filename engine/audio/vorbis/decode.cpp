// One audio packet: floors, residues, inverse coupling, floor curves,
// inverse MDCT, windows and the overlap-add with the previous block.
#include <algorithm>

#include "audio/vorbis/simd.h"
#include "audio/vorbis/vorbis.h"

namespace vorbis {

util::Result<std::span<float>> Decoder::decodePacket(bitReader& reader, std::span<float> out) {
  if (reader.BitsLeft() == 0) return std::span<float>();  // nothing to decode, nothing changes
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
  // Above the residues' end every channel's spectrum stays zero.
  const uint32_t nonzero = spectrumEnd(m, half);
  inverseCoupling(m, nonzero);
  applyFloor(half, nonzero);
  for (size_t c = 0; c < residueBuffer.size(); ++c) {
    if (floorBuffer[c].hasData) imdct(lookup[md.blockflag], std::span(residueBuffer[c].data(), half), imdctScratch);
  }
  windowLeftHalves(sizes);
  const size_t count = overlapAdd(n, md.blockflag == 1, previousLong, out);
  windowRightHalves(sizes);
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

using simd::floats4;
using simd::mask4;
using simd::select;

// The Vorbis I table in short: with s = -a for m > 0 and a otherwise, a > 0
// gives (m, m + s), else (m - s, m). Four values at a time, without branches
// (the signs are close to random); the arithmetic is the same as one by one.
// Values from n on are zero in both channels, and a pair of zeros stays
// zero, so they are left alone.
void Decoder::inverseCoupling(const mapping& m, uint32_t n) {
  for (size_t k = m.couplingSteps; k-- > 0;) {
    float* magnitude = residueBuffer[m.magnitude[k]].data();
    float* angle = residueBuffer[m.angle[k]].data();
    uint32_t j = 0;
    for (; j + 4 <= n; j += 4) {
      const floats4 mv = simd::load(magnitude + j), av = simd::load(angle + j);
      const mask4 angleAbove = av > 0;
      const floats4 s = select(mv > 0, -av, av);
      const floats4 newMagnitude = select(angleAbove, mv, mv - s);
      const floats4 newAngle = select(angleAbove, mv + s, mv);
      simd::store(magnitude + j, newMagnitude);
      simd::store(angle + j, newAngle);
    }
    for (; j < n; ++j) {
      const float mv = magnitude[j], av = angle[j];
      const float s = mv > 0 ? -av : av;
      magnitude[j] = av > 0 ? mv : mv - s;
      angle[j] = av > 0 ? mv + s : mv;
    }
  }
}

// Where the residues of the mapping leave every channel's spectrum zero.
// Type 2 spreads its range over the submap's channels.
uint32_t Decoder::spectrumEnd(const mapping& m, uint32_t n) const {
  uint32_t end = 0;
  for (size_t s = 0; s < m.submaps.size(); ++s) {
    const residue& r = residues[m.submaps[s].residue];
    const auto ch = static_cast<uint64_t>(std::count(m.mux.begin(), m.mux.end(), s));
    const uint64_t last = r.residueType == 2 && ch > 0 ? (std::min<uint64_t>(r.end, n * ch) + ch - 1) / ch : r.end;
    end = std::max(end, static_cast<uint32_t>(std::min<uint64_t>(last, n)));
  }
  return end;
}

void Decoder::applyFloor(uint32_t n, uint32_t nonzero) {
  for (size_t c = 0; c < floorBuffer.size(); ++c) {
    floorData& data = floorBuffer[c];
    if (data.hasData) data.config->Apply(std::span(residueBuffer[c].data(), n), nonzero, data);
  }
}

namespace {

using simd::load;
using simd::splat;
using simd::store;

// Lane i: sample j + i of the block's left half (before the window) from
// the transform's values u, with q = n / 4; j is a multiple of four.
floats4 leftSamples(const float* u, int q, int j) {
  return j < q ? load(u + q + j) : -simd::reversed(load(u + 3 * q - 4 - j));
}

// The same for sample j + i of the right half.
floats4 rightSamples(const float* u, int q, int j) {
  return j < q ? -simd::reversed(load(u + q - 4 - j)) : -load(u + j - q);
}

// Writes frames frames of interleaved output: lane i of sample(c, t) is
// channel c of frame t + i. frames must be a multiple of four, as each step
// writes four frames.
template <typename Sample>
void interleave(float* out, size_t channels, size_t frames, Sample sample) {
  if (channels == 1) {
    for (size_t t = 0; t < frames; t += 4) store(out + t, sample(0, t));
  } else if (channels == 2) {
    for (size_t t = 0; t < frames; t += 4) {
      const floats4 a = sample(0, t), b = sample(1, t);
      store(out + 2 * t, __builtin_shufflevector(a, b, 0, 4, 1, 5));
      store(out + 2 * t + 4, __builtin_shufflevector(a, b, 2, 6, 3, 7));
    }
  } else {
    for (size_t c = 0; c < channels; ++c) {
      for (size_t t = 0; t < frames; t += 4) {
        const floats4 v = sample(c, t);
        for (size_t i = 0; i < 4; ++i) out[(t + i) * channels + c] = v[i];
      }
    }
  }
}

}  // namespace

// Each channel's left half, windowed, into leftHalves: zero up to the
// previous block's slope, the slope, then the samples as they are. Every
// bound is a multiple of four.
void Decoder::windowLeftHalves(const windowSizes& sizes) {
  const int n = sizes.current, p = sizes.previous, q = n / 4;
  const float* slope = windows[p == blocksize[1] ? 1 : 0].data();
  const int from = n / 4 - p / 4, to = from + p / 2;
  for (size_t c = 0; c < residueBuffer.size(); ++c) {
    float* w = halfOf(leftHalves, c);
    if (!floorBuffer[c].hasData) {
      std::fill_n(w, n / 2, 0.0f);  // the transform of silence
      continue;
    }
    const float* u = residueBuffer[c].data();
    std::fill_n(w, from, 0.0f);
    for (int j = from; j < to; j += 4) store(w + j, leftSamples(u, q, j) * load(slope + j - from));
    for (int j = to; j < n / 2; j += 4) store(w + j, leftSamples(u, q, j));
  }
}

// The same for the right halves, kept in rightHalves for the next block:
// the samples as they are, the slope down to the next block, then zero.
void Decoder::windowRightHalves(const windowSizes& sizes) {
  const int n = sizes.current, nx = sizes.next, q = n / 4;
  const float* slope = windows[nx == blocksize[1] ? 1 : 0].data() + nx / 2;
  const int from = n / 4 - nx / 4, to = from + nx / 2;
  for (size_t c = 0; c < residueBuffer.size(); ++c) {
    float* w = halfOf(rightHalves, c);
    if (!floorBuffer[c].hasData) {
      std::fill_n(w, n / 2, 0.0f);
      continue;
    }
    const float* u = residueBuffer[c].data();
    for (int j = 0; j < from; j += 4) store(w + j, rightSamples(u, q, j));
    for (int j = from; j < to; j += 4) store(w + j, rightSamples(u, q, j) * load(slope + j - from));
    std::fill(w + to, w + n / 2, 0.0f);
  }
}

// Writes the finished frames: this block's left half added to the previous
// block's right half, both placed as in a long block's overlap frame where
// the previous right half is centred. Returns the frame count.
size_t Decoder::overlapAdd(int n, bool longBlock, bool previousLong, std::span<float> out) {
  const bool previousShort = overlapShort;
  overlapShort = !longBlock;
  if (!hasOverlap) return 0;
  const int h = n / 2;
  const int d = blocksize[1] / 4 - blocksize[0] / 4;
  // Frame t is left half sample t + leftOffset and overlap frame position
  // t + overlapOffset.
  int leftOffset = 0, overlapOffset = 0, count = 0;
  if (longBlock) {
    leftOffset = overlapOffset = previousLong ? 0 : d;
    count = h - leftOffset;
  } else if (previousShort) {
    overlapOffset = d;
    count = h;
  } else {
    leftOffset = -d;
    count = h + d;
  }
  const int p = blocksize[previousShort ? 0 : 1];
  const int rightOffset = overlapOffset - (blocksize[1] / 4 - p / 4);  // right half sample of frame 0
  const int leftFrom = std::clamp(-leftOffset, 0, count);
  const int rightFrom = std::clamp(-rightOffset, 0, count), rightTo = std::clamp(p / 2 - rightOffset, 0, count);
  // Every cut is a multiple of four, as interleave needs: so are the halves
  // and offsets of block sizes that are powers of two from 64 on.
  std::array<int, 5> cuts = {0, leftFrom, rightFrom, rightTo, count};
  std::sort(cuts.begin(), cuts.end());
  const size_t ch = static_cast<size_t>(channels);
  for (size_t k = 0; k + 1 < cuts.size(); ++k) {
    const int from = cuts[k], frames = cuts[k + 1] - from;
    if (frames == 0) continue;
    const bool left = from >= leftFrom, right = from >= rightFrom && from < rightTo;
    // Sample t of channel c in this run; only taken where the half has it.
    const auto leftAt = [&](size_t c, size_t t) {
      return load(halfOf(leftHalves, c) + static_cast<size_t>(from + leftOffset) + t);
    };
    const auto rightAt = [&](size_t c, size_t t) {
      return load(halfOf(rightHalves, c) + static_cast<size_t>(from + rightOffset) + t);
    };
    float* target = out.data() + static_cast<size_t>(from) * ch;
    const auto run = static_cast<size_t>(frames);
    if (left && right) {
      interleave(target, ch, run, [&](size_t c, size_t t) { return leftAt(c, t) + rightAt(c, t); });
    } else if (left) {
      // Plus the overlap frame's zero, as the sum would be.
      interleave(target, ch, run, [&](size_t c, size_t t) { return leftAt(c, t) + splat(0.0f); });
    } else if (right) {
      interleave(target, ch, run, rightAt);
    } else {
      interleave(target, ch, run, [](size_t, size_t) { return splat(0.0f); });
    }
  }
  return static_cast<size_t>(count);
}

}  // namespace vorbis

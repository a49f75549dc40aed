/*
 * Floor 0 reads its header, then Prepare maps each bin of the short and the long half block to a
 * Bark map entry and tabulates a cosine per entry. Prepare reads rate and barkMapSize, so it runs
 * after ReadFrom and before Apply. Decode fills data.coefficients, which Reserve must have sized
 * to order. Apply turns those coefficients and the amplitude into one gain per run of bins that
 * share a map entry.
 */
#include "audio/vorbis/floor0.h"

#include <cmath>
#include <numbers>

namespace vorbis {
namespace {

util::Error decodingError() { return util::Error{"vorbis: decoding error"}; }

// The product over j of 4 (cos(coefficient first + 2j) - c)^2, j up to last
// (inclusive); empty products are 1.
double lspProduct(const std::vector<float>& coefficients, int first, int last, double c) {
  // Reads coefficients first, first + 2, ..., first + 2 last; a negative last, as (n - 3) / 2
  // gives for order 1, runs no step and leaves 1.
  double product = 1;
  for (int j = 0; j <= last; ++j) {
    const double d = std::cos(double{coefficients[static_cast<size_t>(first + 2 * j)]}) - c;
    product *= 4 * d * d;
  }
  return product;
}

}  // namespace

double bark(double x) { return 13.1 * std::atan(0.00074 * x) + 2.24 * std::atan(1.85e-8 * x * x) + 0.0001 * x; }

util::Status floor0::ReadFrom(bitReader& reader, std::span<const codebook> codebooks) {
  order = reader.Read8(8);
  rate = reader.Read16(16);
  barkMapSize = reader.Read16(16);
  amplitudeBits = reader.Read8(6);
  amplitudeOffset = reader.Read8(8);
  bookList.resize(reader.Read8(4) + 1u);
  for (uint8_t& book : bookList) {
    book = reader.Read8(8);
    // Decode calls DecodeVector on these books, so each must be in range and hold vectors.
    if (book >= codebooks.size() || !codebooks[book].HasVectors()) return decodingError();
  }
  // bark(0.5 * rate) is the divisor in mapResult and is 0 for rate 0, and barkMapSize divides in
  // Prepare.
  if (order == 0 || rate == 0 || barkMapSize == 0) return decodingError();
  return {};
}

int floor0::mapResult(uint32_t i, uint32_t n) const {
  if (i >= n) return -1;
  // Bin i's frequency in the rate's units: rate 8000, n 64 and i 32 give 2000. The Bark ratio is
  // then scaled to the map size and floored.
  const double f = static_cast<double>(rate) * i / (2.0 * n);
  const int result = static_cast<int>(std::floor(barkMapSize * bark(f) / bark(0.5 * rate)));
  return std::min(result, barkMapSize - 1);
}

void floor0::Prepare(uint32_t shortHalf, uint32_t longHalf) {
  const std::array<uint32_t, 2> halves = {shortHalf, longHalf};
  for (size_t s = 0; s < 2; ++s) {
    barkMap& m = maps_[s];
    m.map.resize(halves[s]);
    for (uint32_t i = 0; i < halves[s]; ++i) m.map[i] = mapResult(i, halves[s]);
    m.cosOmega.resize(barkMapSize);
    // Depends only on barkMapSize, so both sizes get the same table; with 32 entries, entry 16 is
    // cos(pi / 2) = 0.
    for (size_t k = 0; k < barkMapSize; ++k) m.cosOmega[k] = std::cos(std::numbers::pi * double(k) / barkMapSize);
  }
}

bool floor0::Decode(bitReader& reader, std::span<const codebook> codebooks, floorData& data) const {
  data.amplitude = reader.Read32(amplitudeBits);
  if (data.amplitude == 0) return false;
  const uint32_t bookNumber = reader.Read32(static_cast<unsigned>(ilog(static_cast<int64_t>(bookList.size()))));
  if (bookNumber >= bookList.size()) return false;
  const codebook& book = codebooks[bookList[bookNumber]];
  float last = 0;
  for (size_t stored = 0; stored < order;) {
    const float* vector = book.DecodeVector(reader);
    if (vector == nullptr) return false;
    // Each vector's entries add to the last coefficient of the previous vector, and entries past
    // order are dropped: dimension 2, order 3 and vectors (0.1, 0.2), (0.3, 0.4) give 0.1, 0.2,
    // 0.5.
    for (uint32_t l = 0; l < book.dimensions && stored < order; ++l) data.coefficients[stored++] = vector[l] + last;
    last = data.coefficients[stored - 1];
  }
  return true;
}

// The curve may overflow to infinity, and infinity times zero is not zero:
// every value is multiplied.
void floor0::Apply(std::span<float> v, size_t, const floorData& data) {
  const barkMap& m = maps_[v.size() == maps_[1].map.size() ? 1 : 0];
  const int n = order;
  const double scale = static_cast<double>(data.amplitude) * amplitudeOffset / (std::ldexp(1.0, amplitudeBits) - 1);
  for (size_t i = 0; i < v.size();) {
    const int map = m.map[i];
    const double c = m.cosOmega[static_cast<size_t>(map)];
    double p, q;
    // Odd-indexed coefficients go into p and even ones into q; the order's parity picks the
    // factors that weight each product.
    if (n % 2 == 1) {
      p = (1 - c * c) * lspProduct(data.coefficients, 1, (n - 3) / 2, c);
      q = 0.25 * lspProduct(data.coefficients, 0, (n - 1) / 2, c);
    } else {
      p = (1 - c) / 2 * lspProduct(data.coefficients, 1, (n - 2) / 2, c);
      q = (1 + c) / 2 * lspProduct(data.coefficients, 0, (n - 2) / 2, c);
    }
    const auto value = static_cast<float>(std::exp(0.11512925 * (scale / std::sqrt(p + q) - amplitudeOffset)));
    // Consecutive bins with the same map entry share this value; an entry met again after a
    // different one is simply computed again.
    for (; i < v.size() && m.map[i] == map; ++i) v[i] *= value;
  }
}

}  // namespace vorbis

/*
 * Reads a residue configuration from the setup header and adds its decoded values into one block's
 * spectral vectors. ReadFrom fills the public fields, and Prepare sizes the class table once for
 * the largest block and channel count. Decode then reuses that table across its passes: pass 0
 * reads class words and splits them into per-partition classes, and every pass adds the vectors of
 * the books those classes name. decodePartition serves types 0 and 1 and decodeInterleaved serves
 * type 2, each with a fixed-dimension fast path when no value needs clipping.
 */
#include "audio/vorbis/residue.h"

#include <algorithm>
#include <type_traits>

namespace vorbis {
namespace {

util::Error decodingError() { return util::Error{"vorbis: decoding error"}; }

// A pass book must exist and carry vectors, since decoding reads its codewords as vectors.
bool vectorBook(int book, std::span<const codebook> codebooks) {
  return static_cast<size_t>(book) < codebooks.size() && codebooks[static_cast<size_t>(book)].HasVectors();
}

}  // namespace

util::Status residue::ReadFrom(bitReader& reader, std::span<const codebook> codebooks) {
  residueType = reader.Read16(16);
  if (residueType > 2) return decodingError();
  begin = reader.Read32(24);
  end = reader.Read32(24);
  partitionSize = reader.Read32(24) + 1;
  classifications = static_cast<uint8_t>(reader.Read8(6) + 1);
  classbook = reader.Read8(8);
  // With a class book of dimension 0, each class word would cover zero partitions and Decode's
  // partition loop would never advance.
  if (begin > end || classbook >= codebooks.size() || codebooks[classbook].dimensions == 0) return decodingError();
  cascade.resize(classifications);
  // Each cascade is an 8-bit mask of the passes a class codes: three low bits, then optionally
  // five high ones. For example, low bits 5 with no high part select passes 0 and 2.
  for (uint8_t& c : cascade) {
    const unsigned low = reader.Read8(3);
    const unsigned high = reader.ReadBool() ? reader.Read8(5) : 0u;
    c = static_cast<uint8_t>(low + 8 * high);
  }
  books.resize(classifications);
  // Ends at one past the last pass any class codes, and at least 1.
  passes_ = 1;
  for (size_t c = 0; c < classifications; ++c) {
    for (unsigned pass = 0; pass < 8; ++pass) {
      int16_t book = -1;
      if (cascade[c] & (1u << pass)) {
        book = reader.Read8(8);
        if (!vectorBook(book, codebooks)) return decodingError();
      }
      books[c][pass] = book;
      if (book >= 0) passes_ = std::max(passes_, pass + 1);
    }
  }
  return {};
}

void residue::Prepare(uint32_t maxHalf, uint32_t maxChannels, std::span<const codebook> codebooks) {
  const uint64_t n = residueType == 2 ? uint64_t{maxHalf} * maxChannels : maxHalf;
  const uint64_t limitEnd = std::min<uint64_t>(end, n);
  const uint64_t limitBegin = std::min<uint64_t>(begin, n);
  const uint64_t partitions = (limitEnd - limitBegin) / partitionSize;
  // The extra dimensions entries leave room for the last class word, which writes all its classes
  // even past the final partition. For example, 1024 values, partitions of 16 and a class book of
  // dimension 2 give 64 partitions and a stride of 66.
  classStride_ = static_cast<size_t>(partitions) + codebooks[classbook].dimensions;
  // Type 2 decodes one interleaved vector and so needs one row; the other types need one row per
  // channel.
  classTable_.assign(classStride_ * (residueType == 2 ? 1 : maxChannels), 0);
}

void residue::Decode(bitReader& reader, std::span<const bool> doNotDecode, uint32_t n,
                     std::span<const codebook> codebooks, std::span<float* const> vectors) {
  size_t channels = vectors.size();
  const bool interleaved = residueType == 2;
  bool oneInterleaved = false;  // type 2 decodes one vector unless every flag is set
  if (interleaved) {
    // With every channel flagged there is nothing to decode, and no bits are read.
    if (std::all_of(doNotDecode.begin(), doNotDecode.end(), [](bool flag) { return flag; })) return;
    n *= static_cast<uint32_t>(channels);
    channels = 1;
    oneInterleaved = true;
  }
  const uint32_t limitBegin = std::min(begin, n);
  const uint32_t limitEnd = std::min(end, n);
  if (limitEnd <= limitBegin) return;
  const uint32_t partitions = (limitEnd - limitBegin) / partitionSize;
  const codebook& classBook = codebooks[classbook];
  const uint32_t classwords = classBook.dimensions;
  const auto skip = [&](size_t j) { return !oneInterleaved && doNotDecode[j]; };
  const smallDivisor divisor(classifications);

  // Passes run outermost because pass 0 fills the class table that later passes read. In pass 0
  // the stream interleaves one class word per channel with the data of every classwords
  // partitions.
  for (unsigned pass = 0; pass < passes_; ++pass) {
    for (uint32_t partition = 0; partition < partitions;) {
      if (pass == 0) {
        for (size_t j = 0; j < channels; ++j) {
          if (skip(j)) continue;
          const int32_t entry = classBook.DecodeScalar(reader);
          if (entry < 0) return;
          uint8_t* classes = &classTable_[j * classStride_ + partition];
          auto temp = static_cast<uint32_t>(entry);
          // Splits the class word into base-classifications digits, the last digit going to the
          // last partition. With 4 classes and 2 words, entry 9 gives classes 2 and 1.
          for (uint32_t i = classwords; i-- > 0;) {
            const uint32_t quotient = divisor.Divide(temp);
            classes[i] = static_cast<uint8_t>(temp - quotient * classifications);
            temp = quotient;
          }
        }
      }
      for (uint32_t i = 0; i < classwords && partition < partitions; ++i, ++partition) {
        for (size_t j = 0; j < channels; ++j) {
          if (skip(j)) continue;
          // Rows of skipped channels were never filled in pass 0, so they must be skipped here
          // too.
          const int book = books[classTable_[j * classStride_ + partition]][pass];
          if (book < 0) continue;
          const uint32_t offset = limitBegin + partition * partitionSize;
          const codebook& b = codebooks[static_cast<size_t>(book)];
          const bool more = interleaved ? decodeInterleaved(reader, b, offset, n, vectors)
                                        : decodePartition(reader, b, offset, n, vectors[j]);
          if (!more) return;
        }
      }
    }
  }
}

namespace {

// Calls run with the dimension as a constant for the common ones, 0 (to
// be read at run time) for the others.
template <typename Run>
bool withDimension(uint32_t d, Run run) {
  switch (d) {
    case 2: return run(std::integral_constant<uint32_t, 2>{});
    case 4: return run(std::integral_constant<uint32_t, 4>{});
    case 8: return run(std::integral_constant<uint32_t, 8>{});
    default: return run(std::integral_constant<uint32_t, 0>{});
  }
}

// Adds the vectors of the codewords that cover count values to v. False
// at the end of the packet.
template <uint32_t Fixed>
bool addVectors(bitReader& reader, const codebook& book, float* v, uint32_t count) {
  const uint32_t d = Fixed ? Fixed : book.dimensions;
  // Reads ceil(count / d) codewords. With count 16 and d 3 that is 6 codewords writing 18 values,
  // so callers must allow d values of slack past the partition.
  return book.DecodeVectors<Fixed>(reader, (count + d - 1) / d, [&](const float* w) {
    for (uint32_t l = 0; l < d; ++l) v[l] += w[l];
    v += d;
  });
}

// The same for values alternating between two channels, from left.
template <uint32_t Fixed>
bool addVectorPairs(bitReader& reader, const codebook& book, float* left, float* right, uint32_t count) {
  const uint32_t d = Fixed ? Fixed : book.dimensions;
  return book.DecodeVectors<Fixed>(reader, (count + d - 1) / d, [&](const float* w) {
    // The even and odd values of each codeword go to left and right in turn, which needs an even
    // d.
    for (uint32_t l = 0; l < d / 2; ++l) {
      left[l] += w[2 * l];
      right[l] += w[2 * l + 1];
    }
    left += d / 2;
    right += d / 2;
  });
}

}  // namespace

// Types 0 and 1 into one channel's vector of n values; writes past the
// vector's end are dropped. False at the end of the packet.
bool residue::decodePartition(bitReader& reader, const codebook& book, uint32_t offset, uint32_t n,
                              float* v) const {
  const uint32_t d = book.dimensions;
  if (residueType == 0) {
    // Type 0 spreads each codeword across the partition at a stride of partitionSize / d. With 16
    // and d 4, codeword 1 adds to offsets 1, 5, 9 and 13.
    const uint32_t step = partitionSize / d;
    for (uint32_t k = 0; k < step; ++k) {
      const float* w = book.DecodeVector(reader);
      if (w == nullptr) return false;
      for (uint32_t l = 0; l < d; ++l) {
        const size_t index = size_t{offset} + k + size_t{l} * step;
        if (index < n) v[index] += w[l];
      }
    }
    return true;
  }
  // The common case: nothing to clip.
  if (size_t{offset} + partitionSize + d <= n) {
    return withDimension(d, [&](auto fixed) { return addVectors<fixed()>(reader, book, v + offset, partitionSize); });
  }
  for (size_t k = offset, stop = size_t{offset} + partitionSize; k < stop; k += d) {
    const float* w = book.DecodeVector(reader);
    if (w == nullptr) return false;
    // Every codeword is still read, even when all its values are dropped, so the reader ends at
    // the start of the next one.
    const size_t count = k >= n ? 0 : std::min<size_t>(d, n - k);
    for (size_t l = 0; l < count; ++l) v[k + l] += w[l];
  }
  return true;
}

// Type 2: value p of the interleaved vector (n values over all channels)
// belongs to channel p mod channels at index p / channels.
bool residue::decodeInterleaved(bitReader& reader, const codebook& book, uint32_t offset, uint32_t n,
                                std::span<float* const> vectors) const {
  const size_t channels = vectors.size();
  const uint32_t d = book.dimensions;
  // The common case: two channels, frames whole, nothing to clip.
  if (channels == 2 && offset % 2 == 0 && d % 2 == 0 && size_t{offset} + partitionSize + d <= n) {
    float* left = vectors[0] + offset / 2;
    float* right = vectors[1] + offset / 2;
    return withDimension(
        d, [&](auto fixed) { return addVectorPairs<fixed()>(reader, book, left, right, partitionSize); });
  }
  // Start channel and index for value offset. With 3 channels, offset 16 is channel 1 at index 5,
  // and the next values go to channel 2 at 5, then channel 0 at 6.
  size_t channel = offset % channels;
  size_t index = offset / channels;
  for (size_t k = offset, stop = size_t{offset} + partitionSize; k < stop; k += d) {
    const float* w = book.DecodeVector(reader);
    if (w == nullptr) return false;
    const size_t count = k >= n ? 0 : std::min<size_t>(d, n - k);
    for (size_t l = 0; l < count; ++l) {
      vectors[channel][index] += w[l];
      if (++channel == channels) {
        channel = 0;
        ++index;
      }
    }
  }
  return true;
}

}  // namespace vorbis

// Huffman decoding trees of the codebooks: a flat array of two-way nodes
// plus a first-level table over the next few bits, so that short codewords
// (almost all of them) cost one peek and one index.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "audio/vorbis/bitreader.h"

namespace vorbis {

class huffmanCode {
 public:
  static constexpr int32_t kNoEntry = -1;

  huffmanCode() : huffmanCode(std::vector<uint32_t>{}) {}
  // slots: the tree (see huffmanBuilder); an odd slot 2e + 1 is a leaf for
  // entry e, an even non-zero slot k an inner node with children k, k + 1,
  // and 0 an empty slot, from which the walk starts again at the root.
  explicit huffmanCode(std::vector<uint32_t> slots);

  // The entry of the next codeword, or kNoEntry when the packet ends before
  // a codeword is complete (the packet's remaining bits are then consumed).
  int32_t Lookup(bitReader& reader) const {
    bitRun run(reader);
    return lookup(run);
  }

  // Looks up count codewords one after another, calling take(entry) for
  // each; false when the packet ends first.
  template <typename Take>
  bool LookupEach(bitReader& reader, uint32_t count, Take take) const {
    bitRun run(reader);
    for (uint32_t i = 0; i < count; ++i) {
      const int32_t entry = lookup(run);
      if (entry < 0) return false;
      take(entry);
    }
    return true;
  }

 private:
  // A table entry: the bits it consumes (1 to kMaxTableBits) in the low
  // four bits, its kind in the next two, and the entry of a leaf or the node
  // of an inner entry above them. Four bytes, so that the tables of a
  // stream's books stay in the first-level cache together.
  enum entryKind : uint32_t { kLeaf, kEmpty, kInner };
  static constexpr unsigned kMaxTableBits = 10;
  static constexpr uint32_t kLengthBits = 4, kKindBits = 2;
  // Entries and nodes of a book of up to 2^24 entries fit above them.
  static_assert(kMaxTableBits < (1u << kLengthBits) && 24 + 1 + kLengthBits + kKindBits <= 32);
  static uint32_t tableEntry(uint32_t value, unsigned length, entryKind kind) {
    return value << (kLengthBits + kKindBits) | kind << kLengthBits | length;
  }

  static constexpr int32_t kRestart = -2;

  int32_t lookup(bitRun& run) const {
    const uint32_t* table = table_.data();
    for (;;) {
      const uint32_t hit = table[run.Peek(tableBits_) & tableMask_];
      const unsigned length = hit & ((1u << kLengthBits) - 1);
      if (length > run.BitsLeft()) break;
      run.Skip(length);  // every entry takes at least one bit
      const auto kind = static_cast<entryKind>(hit >> kLengthBits & ((1u << kKindBits) - 1));
      const uint32_t value = hit >> (kLengthBits + kKindBits);
      if (kind == kLeaf) return static_cast<int32_t>(value);
      if (kind == kInner) {
        const int32_t entry = walk(run.Sync(), value);
        run.Resume();
        if (entry != kRestart) return entry;
      }
    }
    run.MarkEnd();
    return kNoEntry;
  }

  // Walks below node bit by bit: the entry, kNoEntry when the bits run out,
  // or kRestart when an empty slot sends the walk back to the root.
  int32_t walk(bitReader& reader, uint32_t node) const;
  void buildTable();
  void fillTable(uint32_t node, unsigned depth, uint32_t path);

  std::vector<uint32_t> slots_;
  std::vector<uint32_t> table_;
  uint64_t tableMask_ = 0;
  unsigned tableBits_ = 1;
};

// Gives each entry, in entry order, the first free codeword of its length
// (bit 0 before bit 1, the first bit read at the root): the Vorbis I
// assignment. A length that no longer fits leaves its entry without a
// codeword. The free codewords are kept as at most one free subtree per
// depth, the deeper ones first in codeword order, so each placement takes
// the deepest free subtree not below its length.
class huffmanBuilder {
 public:
  explicit huffmanBuilder(uint32_t entryCount);

  // False when the length no longer fits; the entry then has no codeword.
  bool Put(uint32_t entry, unsigned length);
  // An incomplete code needed more node pairs than the tree holds.
  bool Overflowed() const { return overflowed_; }
  std::vector<uint32_t> Take() { return std::move(slots_); }

 private:
  static constexpr unsigned kMaxLength = 32;

  void insert(uint64_t codeword, unsigned length, uint32_t entry);

  std::vector<uint32_t> slots_;
  std::array<uint64_t, kMaxLength + 1> free_{};  // the free subtree at each depth, by its path
  std::array<bool, kMaxLength + 1> hasFree_{};
  uint32_t nextFree_ = 2;
  bool overflowed_ = false;
};

}  // namespace vorbis

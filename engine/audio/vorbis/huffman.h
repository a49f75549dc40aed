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
    for (;;) {
      const fastEntry& hit = table_[reader.Peek() & tableMask_];
      if (hit.length > reader.BitsLeft()) break;
      reader.Skip(hit.length);  // every entry takes at least one bit
      if (hit.kind == kLeaf) return static_cast<int32_t>(hit.value);
      if (hit.kind == kInner) {
        const int32_t entry = walk(reader, hit.value);
        if (entry != kRestart) return entry;
      }
    }
    reader.MarkEnd();
    return kNoEntry;
  }

 private:
  enum entryKind : uint8_t { kLeaf, kEmpty, kInner };
  struct fastEntry {
    uint32_t value = 0;  // entry for a leaf, node for an inner entry
    uint8_t length = 0;  // bits consumed by this table entry
    entryKind kind = kEmpty;
  };

  static constexpr int32_t kRestart = -2;

  // Walks below node bit by bit: the entry, kNoEntry when the bits run out,
  // or kRestart when an empty slot sends the walk back to the root.
  int32_t walk(bitReader& reader, uint32_t node) const;
  void buildTable();
  void fillTable(uint32_t node, unsigned depth, uint32_t path);

  std::vector<uint32_t> slots_;
  std::vector<fastEntry> table_;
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

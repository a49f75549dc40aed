#include "audio/vorbis/huffman.h"

#include <algorithm>

namespace vorbis {
namespace {

bool isLeaf(uint32_t slot) { return (slot & 1) != 0; }

}  // namespace

huffmanCode::huffmanCode(std::vector<uint32_t> slots) : slots_(std::move(slots)) { buildTable(); }

int32_t huffmanCode::walk(bitReader& reader, uint32_t node) const {
  for (;;) {
    if (reader.BitsLeft() == 0) {
      reader.MarkEnd();
      return kNoEntry;
    }
    const uint32_t slot = slots_[node + reader.Read1()];
    if (isLeaf(slot)) return static_cast<int32_t>(slot >> 1);
    if (slot == 0) return kRestart;
    node = slot;
  }
}

// The table covers the deepest codeword, up to kMaxTableBits. Children come
// after their parents in the array, so one pass finds every pair's depth.
void huffmanCode::buildTable() {
  unsigned depthNeeded = 1;
  std::vector<uint8_t> depth(slots_.size() / 2, 1);
  for (size_t index = 0; index < slots_.size(); ++index) {
    const uint32_t slot = slots_[index];
    if (slot == 0) continue;
    const unsigned level = depth[index / 2];
    if (!isLeaf(slot)) depth[slot / 2] = static_cast<uint8_t>(std::min(level + 1, 255u));
    depthNeeded = std::max(depthNeeded, level);
  }
  tableBits_ = std::min(depthNeeded, kMaxTableBits);
  table_.assign(size_t{1} << tableBits_, tableEntry(0, 1, kEmpty));
  tableMask_ = (uint64_t{1} << tableBits_) - 1;
  if (!slots_.empty()) fillTable(0, 0, 0);
}

// Fills the table entries whose low bits are the path to node (depth bits,
// first bit lowest): every leaf or empty slot above the table's depth covers
// all the patterns that share its path.
void huffmanCode::fillTable(uint32_t node, unsigned depth, uint32_t path) {
  for (uint32_t bit = 0; bit < 2; ++bit) {
    const uint32_t slot = slots_[node + bit];
    const uint32_t code = path | bit << depth;
    const auto length = static_cast<uint8_t>(depth + 1);
    if (slot != 0 && !isLeaf(slot) && length < tableBits_) {
      fillTable(slot, length, code);
      continue;
    }
    uint32_t entry = tableEntry(slot, length, kInner);
    if (isLeaf(slot)) entry = tableEntry(slot >> 1, length, kLeaf);
    if (slot == 0) entry = tableEntry(0, length, kEmpty);
    for (size_t pattern = code; pattern < table_.size(); pattern += size_t{1} << length) table_[pattern] = entry;
  }
}

huffmanBuilder::huffmanBuilder(uint32_t entryCount) : slots_(2 * size_t{entryCount - 1}) {
  hasFree_[0] = !slots_.empty();  // the whole tree
}

bool huffmanBuilder::Put(uint32_t entry, unsigned length) {
  if (length == 0 || length > kMaxLength) return false;
  unsigned depth = length;
  while (!hasFree_[depth]) {
    if (depth-- == 0) return false;
  }
  uint64_t codeword = free_[depth];
  hasFree_[depth] = false;
  // Descend along bit 0; each bit-1 sibling passed becomes free.
  for (unsigned d = depth + 1; d <= length; ++d) {
    codeword <<= 1;
    free_[d] = codeword | 1;
    hasFree_[d] = true;
  }
  insert(codeword, length, entry);
  return !overflowed_;
}

// Walks the codeword's bits from the first read, making node pairs in order.
void huffmanBuilder::insert(uint64_t codeword, unsigned length, uint32_t entry) {
  uint32_t node = 0;
  for (unsigned i = length; i-- > 1;) {
    uint32_t& slot = slots_[node + ((codeword >> i) & 1)];
    if (slot == 0) {
      if (nextFree_ >= slots_.size()) {
        overflowed_ = true;
        return;
      }
      slot = nextFree_;
      nextFree_ += 2;
    }
    node = slot;
  }
  slots_[node + (codeword & 1)] = 2 * entry + 1;
}

}  // namespace vorbis

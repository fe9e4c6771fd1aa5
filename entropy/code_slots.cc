#include "entropy/code_slots.h"

#include <algorithm>
#include <stdexcept>

#include "entropy/value_code.h"

namespace {

// Codes spanning at most this range (relative to the records) are numbered
// through a direct array over the range, as ValueCountTable lays them out.
uint64_t DenseLimit(uint32_t rows) { return 2 * static_cast<uint64_t>(rows) + 1024; }

constexpr uint32_t kEmpty = UINT32_MAX;

// Fibonacci hashing onto 2^bits positions: consecutive codes land far apart.
size_t HashPosition(int32_t code, unsigned bits) {
  return static_cast<size_t>(
      (static_cast<uint64_t>(static_cast<uint32_t>(code)) * 0x9E3779B97F4A7C15ull) >> (64 - bits));
}

}  // namespace

struct CodeSlots::Scratch {
  std::vector<uint32_t> ranks;  // dense: slot per code offset
  struct Entry {
    int32_t code;
    uint32_t slot;  // kEmpty: free
  };
  std::vector<Entry> entries;  // hashed: open addressing, linear probing
  std::vector<int32_t> distinct;
};

void CodeSlots::Build(const double* entries, uint32_t rows, uint32_t columns) {
  rows_ = rows;
  columns_ = columns;
  slots_.reset(new uint32_t[static_cast<size_t>(rows) * columns]);
  bounds_.reset(new uint32_t[static_cast<size_t>(columns) + 1]);
  codes_.clear();
  bounds_[0] = 0;
  Scratch scratch;
  for (uint32_t j = 0; j < columns; ++j) {
    const double* source = entries + static_cast<size_t>(j) * rows;
    uint32_t* column = slots_.get() + static_cast<size_t>(j) * rows;
    // The codes first, in the slots' own place.
    int32_t low = INT32_MAX;
    int32_t high = INT32_MIN;
    for (uint32_t i = 0; i < rows; ++i) {
      const int32_t code = ValueCode(source[i]);
      column[i] = static_cast<uint32_t>(code);
      low = std::min(low, code);
      high = std::max(high, code);
    }
    CheckColumnCodes(source, rows, j, low);
    if (rows != 0) {
      const uint64_t range = static_cast<uint64_t>(static_cast<int64_t>(high) - low) + 1;
      if (range <= DenseLimit(rows)) {
        NumberDense(j, low, static_cast<uint32_t>(range), scratch);
      } else {
        NumberHashed(j, scratch);
      }
    }
    bounds_[j + 1] = static_cast<uint32_t>(codes_.size());
  }
}

void CodeSlots::AddCodes(size_t count, uint32_t attribute) {
  // UINT32_MAX itself is no slot: it marks a free hash entry.
  if (codes_.size() + count >= UINT32_MAX) {
    throw std::length_error("too many distinct value codes for one call");
  }
  const size_t needed = codes_.size() + count;
  if (needed <= codes_.capacity()) return;
  // Room for as many codes again in each attribute still to come, and
  // geometric growth beyond that: a block or two in all, whatever M is.
  const size_t guess = needed + count * (columns_ - attribute - 1);
  codes_.reserve(std::min<size_t>(std::max(guess, 2 * codes_.capacity()), UINT32_MAX));
}

void CodeSlots::NumberDense(uint32_t attribute, int32_t low, uint32_t range, Scratch& scratch) {
  uint32_t* column = slots_.get() + static_cast<size_t>(attribute) * rows_;
  std::vector<uint32_t>& ranks = scratch.ranks;
  ranks.assign(range, 0);
  const uint32_t base = static_cast<uint32_t>(low);
  for (uint32_t i = 0; i < rows_; ++i) ranks[column[i] - base] = 1;
  size_t distinct = 0;
  for (uint32_t offset = 0; offset < range; ++offset) distinct += ranks[offset];
  AddCodes(distinct, attribute);
  for (uint32_t offset = 0; offset < range; ++offset) {
    if (ranks[offset] == 0) continue;
    ranks[offset] = static_cast<uint32_t>(codes_.size());
    codes_.push_back(static_cast<int32_t>(base + offset));
  }
  for (uint32_t i = 0; i < rows_; ++i) column[i] = ranks[column[i] - base];
}

void CodeSlots::NumberHashed(uint32_t attribute, Scratch& scratch) {
  uint32_t* column = slots_.get() + static_cast<size_t>(attribute) * rows_;
  // At most half full with every record distinct.
  unsigned bits = 4;
  while ((size_t{1} << bits) < 2 * static_cast<size_t>(rows_)) ++bits;
  std::vector<Scratch::Entry>& entries = scratch.entries;
  entries.assign(size_t{1} << bits, Scratch::Entry{0, kEmpty});
  const size_t mask = (size_t{1} << bits) - 1;
  std::vector<int32_t>& distinct = scratch.distinct;
  distinct.clear();
  distinct.reserve(rows_);
  auto find = [&entries, bits, mask](int32_t code) -> Scratch::Entry& {
    size_t position = HashPosition(code, bits);
    while (entries[position].slot != kEmpty && entries[position].code != code) {
      position = (position + 1) & mask;
    }
    return entries[position];
  };
  for (uint32_t i = 0; i < rows_; ++i) {
    const int32_t code = static_cast<int32_t>(column[i]);
    Scratch::Entry& entry = find(code);
    if (entry.slot == kEmpty) {
      entry = Scratch::Entry{code, 0};
      distinct.push_back(code);
    }
  }
  std::sort(distinct.begin(), distinct.end());
  AddCodes(distinct.size(), attribute);
  for (const int32_t code : distinct) {
    find(code).slot = static_cast<uint32_t>(codes_.size());
    codes_.push_back(code);
  }
  for (uint32_t i = 0; i < rows_; ++i) column[i] = find(static_cast<int32_t>(column[i])).slot;
}

/*
 * Counts codes in a flat array while they stay within the prepared range, and in a linear-probing
 * hash table otherwise. Both layouts test the range with one unsigned subtraction, which turns
 * codes below the low end into huge offsets. The first lookup outside the range moves the non-zero
 * counts to the hash table, and only Prepare can make the table dense again. The bulk methods run
 * a tight loop over the array and hand whatever remains to Count. Sorted visits of the hash table
 * use a position list that is rebuilt lazily.
 */
#include "entropy/value_count_table.h"

#include <algorithm>

#include "entropy/entropy_term.h"

namespace {

// A dense array may be a few times larger than the record count: it costs
// no more memory than the open-addressed slots would, and the full entropy
// sum walks it in time proportional to the records.
constexpr uint64_t kDenseSlack = 1024;

// CountCodes counts into this many interleaved copies of a small dense
// array and adds them up after: consecutive increments of one count would
// otherwise wait for each other through memory.
constexpr uint32_t kLanes = 4;
constexpr uint32_t kLaneRange = 1024;

uint32_t HashPosition(int32_t code, uint32_t mask) {
  // Fibonacci hashing: consecutive codes land far apart.
  return static_cast<uint32_t>(
             (static_cast<uint64_t>(static_cast<uint32_t>(code)) * 0x9E3779B97F4A7C15ull) >> 32) &
         mask;
}

}  // namespace

void ValueCountTable::Prepare(int32_t low, int32_t high, uint32_t records) {
  dense_.clear();
  denseSize_ = 0;
  low_ = 0;
  slots_.clear();
  used_ = 0;
  holdsEmptyCode_ = false;
  emptyCodeCount_ = 0;
  order_.clear();
  orderStale_ = false;
  const uint64_t range = static_cast<uint64_t>(static_cast<int64_t>(high) - low) + 1;
  // With 10 records the limit is 1044 codes. The range is formed in 64 bits because INT32_MIN to
  // INT32_MAX spans 2^32 codes, one more than 32 bits can hold.
  if (range <= 2 * static_cast<uint64_t>(records) + kDenseSlack) {
    low_ = low;
    denseSize_ = static_cast<uint32_t>(range);
    // The lanes of CountCodes follow the counts in the same block.
    dense_.assign(static_cast<size_t>(denseSize_) * (denseSize_ <= kLaneRange ? kLanes : 1), 0);
  }
}

int32_t& ValueCountTable::CountSlow(int32_t code) {
  if (IsDense()) MoveToHashed();
  // INT32_MAX would read as a free slot, so its count never enters slots_. It needs no stale mark
  // either, since visits append it last.
  if (code == kEmptyCode) {
    holdsEmptyCode_ = true;
    return emptyCodeCount_;
  }
  if (!slots_.empty()) {
    const uint32_t mask = static_cast<uint32_t>(slots_.size()) - 1;
    // The probe ends because at least half of the slots are free.
    for (uint32_t position = HashPosition(code, mask);; position = (position + 1) & mask) {
      Slot& slot = slots_[position];
      if (slot.code == code) return slot.count;
      if (slot.code == kEmptyCode) break;
    }
  }
  return Insert(code);
}

int32_t ValueCountTable::HashedCountOf(int32_t code) const {
  if (code == kEmptyCode) return holdsEmptyCode_ ? emptyCodeCount_ : 0;
  if (slots_.empty()) return 0;
  const uint32_t mask = static_cast<uint32_t>(slots_.size()) - 1;
  for (uint32_t position = HashPosition(code, mask);; position = (position + 1) & mask) {
    const Slot& slot = slots_[position];
    if (slot.code == code) return slot.count;
    if (slot.code == kEmptyCode) return 0;
  }
}

int32_t& ValueCountTable::Insert(int32_t code) {
  // Growing comes before the mask is taken, as it changes the capacity. 16 slots hold 8 codes; the
  // ninth gives 18 > 16 and doubles them.
  if (2 * (static_cast<uint64_t>(used_) + 1) > slots_.size()) Grow();
  const uint32_t mask = static_cast<uint32_t>(slots_.size()) - 1;
  uint32_t position = HashPosition(code, mask);
  while (slots_[position].code != kEmptyCode) position = (position + 1) & mask;
  slots_[position] = Slot{code, 0};
  ++used_;
  orderStale_ = true;
  return slots_[position].count;
}

void ValueCountTable::Grow() { Rehash(slots_.empty() ? 16 : 2 * slots_.size()); }

void ValueCountTable::Reserve(uint32_t codes) {
  if (IsDense()) return;
  // Starts from the present capacity, so the table never shrinks. For 1000 codes it reaches 2048
  // slots.
  size_t capacity = slots_.empty() ? 16 : slots_.size();
  while (capacity < 2 * static_cast<size_t>(codes)) capacity *= 2;
  if (capacity != slots_.size()) Rehash(capacity);
}

void ValueCountTable::Rehash(size_t capacity) {
  std::vector<Slot> old;
  old.swap(slots_);
  slots_.assign(capacity, Slot{kEmptyCode, 0});
  const uint32_t mask = static_cast<uint32_t>(slots_.size()) - 1;
  // A slot's position depends on the mask, so each code is placed anew. Codes are distinct, so no
  // equality test is needed, and used_ stays as it is.
  for (const Slot& slot : old) {
    if (slot.code == kEmptyCode) continue;
    uint32_t position = HashPosition(slot.code, mask);
    while (slots_[position].code != kEmptyCode) position = (position + 1) & mask;
    slots_[position] = slot;
  }
  // The codes are the same, but order_ holds positions, and those have changed.
  orderStale_ = true;
}

void ValueCountTable::MoveToHashed() {
  std::vector<int32_t> dense;
  dense.swap(dense_);
  const uint32_t size = denseSize_;
  const int32_t low = low_;
  // Must be cleared before the loop: CountSlow would otherwise see a dense table and call this
  // method again.
  denseSize_ = 0;
  low_ = 0;
  for (uint32_t offset = 0; offset < size; ++offset) {
    if (dense[offset] == 0) continue;
    const int32_t code = static_cast<int32_t>(static_cast<uint32_t>(low) + offset);
    CountSlow(code) = dense[offset];
  }
}

// Writes mutable members from a const visit, so threads must not share the first visit after an
// insertion.
void ValueCountTable::SortOrder() const {
  order_.clear();
  order_.reserve(used_);
  for (uint32_t position = 0; position < slots_.size(); ++position) {
    if (slots_[position].code != kEmptyCode) order_.push_back(position);
  }
  std::sort(order_.begin(), order_.end(), [this](uint32_t left, uint32_t right) {
    return slots_[left].code < slots_[right].code;
  });
  orderStale_ = false;
}

void ValueCountTable::CountCodes(const int32_t* codes, uint32_t n) {
  uint32_t i = 0;
  if (IsDense()) {
    // One indexed increment per code while the codes stay in the range.
    int32_t* dense = dense_.data();
    const uint32_t low = static_cast<uint32_t>(low_);
    const uint32_t size = denseSize_;
    // Holds only when Prepare allotted the extra lanes, that is, for ranges of up to 1024 codes.
    if (dense_.size() >= static_cast<size_t>(kLanes) * size) {
      int32_t* lane1 = dense + size;
      int32_t* lane2 = lane1 + size;
      int32_t* lane3 = lane2 + size;
      for (; i + kLanes <= n; i += kLanes) {
        const uint32_t offset0 = static_cast<uint32_t>(codes[i]) - low;
        const uint32_t offset1 = static_cast<uint32_t>(codes[i + 1]) - low;
        const uint32_t offset2 = static_cast<uint32_t>(codes[i + 2]) - low;
        const uint32_t offset3 = static_cast<uint32_t>(codes[i + 3]) - low;
        // Leaves before any code of the group is counted, so the loop below can start again at its
        // first code without counting twice.
        if ((offset0 >= size) | (offset1 >= size) | (offset2 >= size) | (offset3 >= size)) break;
        ++dense[offset0];
        ++lane1[offset1];
        ++lane2[offset2];
        ++lane3[offset3];
      }
      // Runs after an early break too: lookups and MoveToHashed read only the first `size`
      // entries, and the next call expects zeroed lanes.
      for (uint32_t offset = 0; offset < size; ++offset) {
        dense[offset] += lane1[offset] + lane2[offset] + lane3[offset];
        lane1[offset] = lane2[offset] = lane3[offset] = 0;
      }
    }
    for (; i < n; ++i) {
      const uint32_t offset = static_cast<uint32_t>(codes[i]) - low;
      if (offset >= size) break;
      ++dense[offset];
    }
  }
  // Takes over at the first code out of range. With range 0 to 5 and codes 1 2 2 9 3, the loop
  // above counts three, 9 moves the table to hashing, and 3 is counted there.
  for (; i < n; ++i) ++Count(codes[i]);
}

// Not const, because Count inserts codes that are absent.
void ValueCountTable::AddCounts(const int32_t* codes, uint32_t n, double* sums) {
  uint32_t i = 0;
  if (IsDense()) {
    const int32_t* dense = dense_.data();
    const uint32_t low = static_cast<uint32_t>(low_);
    for (; i < n; ++i) {
      const uint32_t offset = static_cast<uint32_t>(codes[i]) - low;
      if (offset >= denseSize_) break;
      sums[i] += static_cast<double>(dense[offset]);
    }
  }
  for (; i < n; ++i) sums[i] += static_cast<double>(Count(codes[i]));
}

double ValueCountTable::AddEntropyTerms(double sum, uint32_t total) const {
  // Continues the caller's running sum; adding a separate subtotal could round differently.
  ForEachAscending([&sum, total](int32_t, int32_t count) { sum += EntropyTerm(count, total); });
  return sum;
}

/*
 * Keeps all codes end to end in one array, with begin offsets, counts and hashes per entry, and a
 * probing table of entry numbers beside them. Add looks a transaction up by hash, then raises the
 * count of the equal entry or appends a new one. Entries are numbered by first arrival and never
 * move; Order sorts the numbers alone.
 */
#include "itemsets/scoring/hashed_transactions.h"

#include <algorithm>
#include <cstring>

uint64_t HashedTransactions::Hash(const uint32_t* codes, size_t count) {
  uint64_t hash = 0x9e3779b97f4a7c15ull ^ count;
  for (size_t i = 0; i < count; ++i) {
    hash = (hash ^ codes[i]) * 0xff51afd7ed558ccdull;
    hash ^= hash >> 32;
  }
  return hash;
}

bool HashedTransactions::Equal(size_t entry, const uint32_t* codes, size_t count) const {
  return Length(entry) == count &&
         (count == 0 || std::memcmp(Codes(entry), codes, count * sizeof(uint32_t)) == 0);
}

void HashedTransactions::Grow() {
  slots_.assign(std::max<size_t>(64, slots_.size() * 2), 0);
  const size_t mask = slots_.size() - 1;
  // The entries are already distinct, so placing them again needs their stored hashes but no
  // comparison of codes.
  for (size_t e = 0; e < hashes_.size(); ++e) {
    size_t at = hashes_[e] & mask;
    while (slots_[at] != 0) at = (at + 1) & mask;
    slots_[at] = static_cast<uint32_t>(e + 1);
  }
}

void HashedTransactions::Add(const uint32_t* codes, size_t count, uint64_t multiplicity) {
  // Growing before the probe keeps empty slots in the table, without which the loop below might
  // not end. With 64 slots, a call that finds 32 entries doubles them to 128.
  if (2 * (Size() + 1) > slots_.size()) Grow();
  const uint64_t hash = Hash(codes, count);
  const size_t mask = slots_.size() - 1;
  size_t at = hash & mask;
  while (slots_[at] != 0) {
    const size_t entry = slots_[at] - 1;
    if (hashes_[entry] == hash && Equal(entry, codes, count)) {
      multiplicities_[entry] += multiplicity;
      return;
    }
    at = (at + 1) & mask;
  }
  slots_[at] = static_cast<uint32_t>(Size() + 1);
  codes_.insert(codes_.end(), codes, codes + count);
  begins_.push_back(codes_.size());
  multiplicities_.push_back(multiplicity);
  hashes_.push_back(hash);
}

std::vector<uint32_t> HashedTransactions::Order() const {
  std::vector<uint32_t> order(Size());
  for (size_t e = 0; e < order.size(); ++e) order[e] = static_cast<uint32_t>(e);
  std::sort(order.begin(), order.end(), [this](uint32_t a, uint32_t b) {
    return std::lexicographical_compare(Codes(a), Codes(a) + Length(a), Codes(b),
                                        Codes(b) + Length(b));
  });
  return order;
}

#include "itemsets/mining/transaction_multiset.h"

#include <algorithm>
#include <cstring>

namespace {
// The store is filled at level 2.
constexpr uint32_t kLevel = 2;

// The bytes of an entry's codes and its 0, from its start.
size_t CodeBytes(const uint8_t* entry) {
  const uint8_t* at = entry;
  while (*at != 0) at += OrderedVarintLength(*at);
  return static_cast<size_t>(at - entry) + 1;
}

// The entries' order: the bytes of their codes (the 0 that ends a proper
// prefix is below every gap, which is at least 1).
bool EntryLess(const uint8_t* a, const uint8_t* b) {
  while (true) {
    if (*a != *b) return *a < *b;
    if (*a == 0) return false;
    const size_t length = OrderedVarintLength(*a);
    for (size_t i = 1; i < length; ++i) {
      if (a[i] != b[i]) return a[i] < b[i];
    }
    a += length;
    b += length;
  }
}
}  // namespace

TransactionMultiset::~TransactionMultiset() { ReleaseCharged(bytes_, budget_); }

void TransactionMultiset::Add(const uint32_t* codes, size_t count) {
  // Five bytes at most per code and for the multiplicity, and the 0.
  const size_t size = bytes_.size();
  ReserveCharged(bytes_, size + 5 * count + 6, budget_, kLevel);
  bytes_.resize(size + 5 * count + 6);
  uint8_t* out = bytes_.data() + size;
  for (size_t p = 0; p < count; ++p) {
    out = PutOrderedVarint(p == 0 ? codes[0] + 1 : codes[p] - codes[p - 1], out);
  }
  *out++ = 0;
  out = PutOrderedVarint(1, out);
  bytes_.resize(static_cast<size_t>(out - bytes_.data()));
  ++entries_;
  codes_ += count;
  longest_ = std::max(longest_, count);
  ++multiplicity_;
}

void TransactionMultiset::Reserve(uint64_t codes, uint64_t transactions, size_t items) {
  uint8_t widest[5];
  const uint64_t perCode = PutOrderedVarint(static_cast<uint32_t>(items), widest) - widest;
  // Each entry's 0 and multiplicity 1 take a byte each.
  ReserveCharged(bytes_, bytes_.size() + codes * perCode + 2 * transactions, budget_, kLevel);
}

void TransactionMultiset::CountSubsets(std::vector<uint64_t>& out) const {
  std::fill(out.begin(), out.end(), 0);
  ForEach([&out](const uint32_t*, size_t length, uint32_t multiplicity) {
    // C(length, k) from C(length, k - 1), saturating (a product that
    // overflows counts as too many).
    uint64_t subsets = 1;
    for (size_t k = 0; k < out.size() && k <= length; ++k) {
      uint64_t product = 0;
      if (k > 0 && subsets != UINT64_MAX) {
        subsets = __builtin_mul_overflow(subsets, uint64_t{length - k + 1}, &product)
                      ? UINT64_MAX
                      : product / k;
      }
      uint64_t sum = 0;
      out[k] = subsets == UINT64_MAX || __builtin_mul_overflow(subsets, uint64_t{multiplicity},
                                                               &product) ||
                       __builtin_add_overflow(product, out[k], &sum)
                   ? UINT64_MAX
                   : sum;
    }
  });
}

void TransactionMultiset::Consolidate() {
  if (entries_ == 0) return;
  std::vector<size_t> order;
  ReserveCharged(order, entries_, budget_, kLevel);
  {
    const uint8_t* at = bytes_.data();
    const uint8_t* const end = at + bytes_.size();
    while (at < end) {
      order.push_back(static_cast<size_t>(at - bytes_.data()));
      at += CodeBytes(at);
      at += OrderedVarintLength(*at);
    }
  }
  const uint8_t* const base = bytes_.data();
  std::sort(order.begin(), order.end(),
            [base](size_t a, size_t b) { return EntryLess(base + a, base + b); });

  // The merged copy is built beside the original, then replaces it: at
  // most as long, since merging only drops bytes.
  std::vector<uint8_t> merged;
  ReserveCharged(merged, bytes_.size(), budget_, kLevel);
  merged.resize(bytes_.size());
  uint8_t* out = merged.data();
  size_t entries = 0;
  size_t codes = codes_;
  uint64_t multiplicity = 0;  // of the entry being written
  const uint8_t* previous = nullptr;
  size_t previousLength = 0;
  for (const size_t start : order) {
    const uint8_t* const entry = base + start;
    const size_t length = CodeBytes(entry);
    uint32_t added = 0;
    GetOrderedVarint(entry + length, added);
    // Each entry has one encoding: equal bytes are equal codes.
    if (length == previousLength && std::memcmp(previous, entry, length) == 0) {
      multiplicity += added;
      for (const uint8_t* at = entry; *at != 0; at += OrderedVarintLength(*at)) --codes;
      continue;
    }
    // The sum never exceeds the transaction count, a 32-bit number.
    if (previous != nullptr) out = PutOrderedVarint(static_cast<uint32_t>(multiplicity), out);
    std::memcpy(out, entry, length);
    out += length;
    ++entries;
    multiplicity = added;
    previous = entry;
    previousLength = length;
  }
  out = PutOrderedVarint(static_cast<uint32_t>(multiplicity), out);
  merged.resize(static_cast<size_t>(out - merged.data()));
  ReleaseCharged(order, budget_);
  ReleaseCharged(bytes_, budget_);
  bytes_ = std::move(merged);
  entries_ = entries;
  codes_ = codes;
}

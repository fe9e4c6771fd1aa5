// The memory budget of one mining run. A low minimum support on a wide
// table asks for more itemsets than any machine holds, and on Linux an
// allocation rarely fails: the process (and the host with it) is killed
// instead. So the miner counts the bytes of its large structures (the trie
// levels and the candidates, the pair counts, the transaction store, the
// transaction bitsets, and what the export hands to the provider) before it
// allocates them, and stops with MiningMemoryExhausted when a request would
// pass the budget. The figures are payload bytes (capacities), not the
// allocator's own overhead.
//
// The default budget is the lowest of: a quarter of the machine's physical
// memory (4 GiB when the size cannot be read), half the address space left
// under RLIMIT_AS, and half the memory left in the process's cgroup
// (memory_limits.h); the rest is room for the host, the input and the
// scoring that follows.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>

struct MemoryLimits;

// The default budget in bytes, from the limits the process runs under now.
uint64_t DefaultMiningMemoryBudget();
// The same rule for given limits.
uint64_t MiningMemoryBudgetFor(const MemoryLimits& limits);

// Thrown when the budget is exhausted. what() is the whole message, e.g.
// "mining at a minimum support of 1 (0.0001 of 8124 transactions) needs more
// than the memory budget of 6 GiB at level 5; raise the minimum support\n",
// and the miner adds a line with a support to try (AppendSuggestion).
// Holds its text in place: no allocation while it travels.
class MiningMemoryExhausted : public std::exception {
 public:
  MiningMemoryExhausted(uint64_t threshold, double minimumFrequency, uint32_t transactions,
                        uint64_t budget, uint32_t level);
  const char* what() const noexcept override { return message_; }

  // Appends the line that suggests a support: below `lowestThreshold` (of
  // `transactions`) the itemsets counted so far alone pass the budget, a
  // lower bound of what fits; above `transactions`, none fits.
  void AppendSuggestion(uint64_t lowestThreshold, uint32_t transactions);

 private:
  char message_[512];
};

class MiningMemoryBudget {
 public:
  explicit MiningMemoryBudget(uint64_t limitBytes) : limit_(limitBytes) {}

  // What the message reports: the support threshold t, the minimum
  // frequency it came from and the transaction count N.
  void SetRun(uint64_t threshold, double minimumFrequency, uint32_t transactions) {
    threshold_ = threshold;
    minimumFrequency_ = minimumFrequency;
    transactions_ = transactions;
  }

  // Records `bytes` more in use for work on `level`; throws
  // MiningMemoryExhausted (recording nothing) when that passes the limit.
  void Charge(uint64_t bytes, uint32_t level);
  // Records `bytes` released. REQUIRES: charged before.
  void Release(uint64_t bytes);

  uint64_t InUse() const { return inUse_.load(std::memory_order_relaxed); }
  uint64_t Limit() const { return limit_; }

 private:
  uint64_t limit_;
  // Atomic: the depth-first growth's worker threads charge it at once.
  std::atomic<uint64_t> inUse_{0};
  uint64_t threshold_ = 1;
  double minimumFrequency_ = 0.0;
  uint32_t transactions_ = 0;
};

// Grows `vector` to room for at least `needed` elements (by half again, so
// that appends stay amortised), charging `budget` (null: untracked) before
// allocating. While the elements move, the old block and the new one are
// both alive: the whole new block is charged first and the old one released
// after, so that the budget bounds the true peak.
template <class Vector>
void ReserveCharged(Vector& vector, size_t needed, MiningMemoryBudget* budget, uint32_t level) {
  const size_t capacity = vector.capacity();
  if (needed <= capacity) return;
  size_t grown = capacity < 16 ? 16 : capacity + capacity / 2;
  if (grown < needed) grown = needed;
  const uint64_t elementBytes = sizeof(typename Vector::value_type);
  if (budget != nullptr) budget->Charge(uint64_t(grown) * elementBytes, level);
  vector.reserve(grown);
  if (budget != nullptr) budget->Release(uint64_t(capacity) * elementBytes);
}

// Releases the storage of `vector` and its charge.
template <class Vector>
void ReleaseCharged(Vector& vector, MiningMemoryBudget* budget) {
  if (budget != nullptr) {
    budget->Release(uint64_t(vector.capacity()) * sizeof(typename Vector::value_type));
  }
  Vector().swap(vector);
}

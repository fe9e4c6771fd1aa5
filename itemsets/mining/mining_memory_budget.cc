/*
 * Derives one byte limit from what the machine and process have left, keeps a running total
 * against it, and words the refusal when a request does not fit. Charge and Release share one
 * atomic counter, and a refused Charge throws an exception built from the figures SetRun stored.
 * Those figures are plain fields, so they must be set before worker threads start charging. The
 * exception's text sits in a fixed buffer, which AppendSuggestion later extends in place.
 */
#include "itemsets/mining/mining_memory_budget.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "itemsets/mining/memory_limits.h"
#include "itemsets/mining/support_threshold.h"

namespace {

constexpr uint64_t kFallbackBudget = uint64_t{4} << 30;

// "6 GiB", "1.5 MiB", "512 KiB", "300 bytes".
void FormatBytes(uint64_t bytes, char* text, size_t size) {
  static const char* const kUnits[] = {"GiB", "MiB", "KiB"};
  static const int kShifts[] = {30, 20, 10};
  // Largest unit first, so the first that fits wins: 3 GiB / 2 prints as "1.5 GiB".
  for (int u = 0; u < 3; ++u) {
    if (bytes >= (uint64_t{1} << kShifts[u])) {
      std::snprintf(text, size, "%.3g %s",
                    static_cast<double>(bytes) / static_cast<double>(uint64_t{1} << kShifts[u]),
                    kUnits[u]);
      return;
    }
  }
  std::snprintf(text, size, "%" PRIu64 " bytes", bytes);
}

}  // namespace

uint64_t MiningMemoryBudgetFor(const MemoryLimits& limits) {
  uint64_t budget = limits.physical != 0 ? limits.physical / 4 : kFallbackBudget;
  // What the budget counts is payload: allocator overhead, the scoring
  // after the mining and the host's own needs come on top of it.
  for (const uint64_t left : {limits.addressSpaceLeft, limits.cgroupLeft}) {
    // Zero means no figure, so it must not pull the budget to 0. With 24 GiB physical, 8 GiB of
    // address space and 3 GiB of cgroup left, the budget goes 6, 4, then 1.5 GiB.
    if (left != 0 && left / 2 < budget) budget = left / 2;
  }
  return budget;
}

uint64_t DefaultMiningMemoryBudget() { return MiningMemoryBudgetFor(ReadMemoryLimits()); }

MiningMemoryExhausted::MiningMemoryExhausted(uint64_t threshold, double minimumFrequency,
                                             uint32_t transactions, uint64_t budget,
                                             uint32_t level) {
  char budgetText[32];
  FormatBytes(budget, budgetText, sizeof budgetText);
  std::snprintf(message_, sizeof message_,
                "mining at a minimum support of %" PRIu64
                " (%g of %u transactions) needs more than the memory budget of %s at level %u; "
                "raise the minimum support\n",
                threshold, minimumFrequency, transactions, budgetText, level);
}

void MiningMemoryExhausted::AppendSuggestion(uint64_t lowestThreshold, uint32_t transactions) {
  const size_t used = std::strlen(message_);
  char* const end = message_ + used;
  // Includes the old terminator's byte, which the new text overwrites; text too long for it is
  // cut.
  const size_t room = sizeof message_ - used;
  if (lowestThreshold > transactions) {
    std::snprintf(end, room,
                  "(the itemsets counted so far do not fit at any minimum support)\n");
    return;
  }
  // The shortest fraction that gives at least that threshold.
  const double exact = static_cast<double>(lowestThreshold) / transactions;
  // Rounded to the nearest, or else up, at the fewest digits that still
  // give it.
  char fraction[32];
  // Tests the printed text parsed back, not the double, and leaves it in `fraction` for the
  // message.
  auto gives = [&](double value, int digits) {
    std::snprintf(fraction, sizeof fraction, "%.*g", digits, value);
    return SupportThreshold(transactions, std::strtod(fraction, nullptr)) >= lowestThreshold;
  };
  for (int digits = 2; digits <= 17; ++digits) {
    if (gives(exact, digits)) break;
    // For 4 of 9 at two digits the scale is 100: 0.44 falls short, so 44.4 goes up to 45, giving
    // 0.45.
    const double scale = std::pow(10.0, digits - 1 - std::floor(std::log10(exact)));
    if (gives(std::ceil(exact * scale) / scale, digits)) break;
  }
  std::snprintf(end, room,
                "at least to %s: below a support of %" PRIu64
                " of %u transactions the itemsets counted so far alone do not fit (a lower bound; "
                "the levels not counted yet can only need more)\n",
                fraction, lowestThreshold, transactions);
}

void MiningMemoryBudget::Charge(uint64_t bytes, uint32_t level) {
  uint64_t used = inUse_.load(std::memory_order_relaxed);
  do {
    // Compared by subtraction because `used + bytes` could wrap; the first test keeps the
    // subtraction valid. A failed exchange reloads `used`, so other threads' charges are checked
    // too.
    if (bytes > limit_ || used > limit_ - bytes) {
      throw MiningMemoryExhausted(threshold_, minimumFrequency_, transactions_, limit_, level);
    }
  } while (!inUse_.compare_exchange_weak(used, used + bytes, std::memory_order_relaxed));
}

void MiningMemoryBudget::Release(uint64_t bytes) {
  uint64_t used = inUse_.load(std::memory_order_relaxed);
  // Clamped at zero: a wrapped counter would make later charges fail.
  while (!inUse_.compare_exchange_weak(used, used - (bytes < used ? bytes : used),
                                       std::memory_order_relaxed)) {
  }
}

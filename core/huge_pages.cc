/*
 * Rounds large blocks to 2 MiB boundaries and asks the platform for huge pages inside them; blocks
 * under 4 MiB pass through unchanged.
 */
#include "core/huge_pages.h"

#include <cstdint>

#include "platform/huge_page_advice.h"

namespace {

constexpr size_t kHugePage = size_t{2} << 20;

// Below this, a huge page saves too few faults to be worth asking for.
constexpr size_t kWorthwhile = 2 * kHugePage;

}  // namespace

void PreferHugePages(void* begin, size_t bytes) {
  if (bytes < kWorthwhile) return;
  // Start rounds up and end rounds down, so the advice stays inside the block: 5 MiB beginning at
  // 1 MiB gives [2, 6) MiB.
  const uintptr_t start = (reinterpret_cast<uintptr_t>(begin) + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(begin) + bytes) & ~(kHugePage - 1);
  if (end > start) AdviseHugePages(reinterpret_cast<void*>(start), end - start);
}

size_t HugePageRoom(size_t bytes) { return bytes < kWorthwhile ? bytes : bytes + kHugePage; }

void* AlignForHugePages(void* block, size_t bytes) {
  if (bytes < kWorthwhile) return block;
  const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + kHugePage - 1) & ~(kHugePage - 1);
  return reinterpret_cast<void*>(start);
}

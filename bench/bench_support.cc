/*
 * Holds the process-wide tier setting, the table of known mining counts, and helpers for
 * thresholds, thread counts and output. The tier starts as quick and is compared each time
 * TierEnabled is called, so SetTier has to run before configurations are chosen. StdoutSilenced
 * works on the file descriptor beneath stdout, so it has to flush the stream's buffer at each
 * switch.
 */
#include "bench/bench_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <thread>

#include "bench/bench_data.h"
#include "host/standalone/standalone_host.h"

namespace bench {
namespace {

Tier enabledTier = Tier::kQuick;

}  // namespace

void SetTier(Tier tier) { enabledTier = tier; }

std::vector<int> ThreadCounts() {
  const unsigned cores = std::thread::hardware_concurrency();
  // hardware_concurrency may return 0 for unknown, taken as one core. Eight cores give 1, 2, 4;
  // three give 1, 2, 3; two give 1, 2.
  const int most = cores >= 4 ? 4 : cores == 0 ? 1 : static_cast<int>(cores);
  std::vector<int> counts = {1};
  if (most >= 2) counts.push_back(2);
  if (most > 2) counts.push_back(most);
  return counts;
}

// Relies on the enumerators being declared from shortest to longest run.
bool TierEnabled(Tier tier) { return static_cast<int>(tier) <= static_cast<int>(enabledTier); }

const char* TierName(Tier tier) {
  switch (tier) {
    case Tier::kQuick:
      return "quick";
    case Tier::kFull:
      return "full";
    case Tier::kSlowest:
      return "slowest";
  }
  return "?";
}

const std::vector<MiningAnchor>& MiningAnchors() {
  static const std::vector<MiningAnchor> anchors = {
      {"mushroom", 1625, 53583, 188036196368ull, Tier::kQuick},
      {"mushroom", 813, 574431, 0, Tier::kQuick},
      {"mushroom", 407, 3755511, 0, Tier::kQuick},
      {"chess", 1918, 254944, 0, Tier::kQuick},
      {"retail", 9, 240852, 0, Tier::kQuick},
      {"T10I4D100K", 10, 411365, 0, Tier::kQuick},
  };
  return anchors;
}

// The result points into the static table and stays valid for the whole run; it is null when no
// count is recorded for this file and threshold.
const MiningAnchor* FindMiningAnchor(const std::string& file, uint32_t threshold) {
  // An added item of support 1 ("FILE@VALUE") changes no count.
  const std::string plain = FimiFile(file);
  for (const MiningAnchor& anchor : MiningAnchors()) {
    if (plain == anchor.file && threshold == anchor.threshold) return &anchor;
  }
  return nullptr;
}

double FractionForThreshold(uint32_t threshold, uint64_t transactions) {
  // Half a transaction above t keeps the product clear of t and t + 1.
  const double fraction = (threshold + 0.5) / static_cast<double>(transactions);
  // For t = 3 and n = 10 the fraction is 0.35 and the product 3.5, which truncates to 3. With n =
  // 0 the product is NaN, which differs from any threshold and aborts.
  if (std::trunc(static_cast<double>(transactions) * fraction) != threshold) std::abort();
  return fraction;
}

uint64_t AllocationRequests() { return standalone::AllocationRequests(); }

std::FILE* NullStream() {
  static std::FILE* sink = std::fopen("/dev/null", "w");
  return sink;
}

StdoutSilenced::StdoutSilenced() {
  // Text already buffered must go to the real output before the descriptor changes.
  std::fflush(stdout);
  saved_ = dup(STDOUT_FILENO);
  const int sink = open("/dev/null", O_WRONLY);
  if (sink >= 0) {
    dup2(sink, STDOUT_FILENO);
    // Descriptor 1 now refers to /dev/null by itself, so the extra one can go.
    close(sink);
  }
}

StdoutSilenced::~StdoutSilenced() {
  // Flushed while still redirected; otherwise text printed during the silence would appear once
  // stdout is restored.
  std::fflush(stdout);
  if (saved_ >= 0) {
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
  }
}

}  // namespace bench

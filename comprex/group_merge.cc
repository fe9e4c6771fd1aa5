/*
 * Builds one group out of two by greedily joining pairs of patterns. MergeGroups forms the union
 * over the joint tuples, sums its code table into running totals, and lets each pass list its
 * candidates and try them in order. An accepted pair changes the table, the covers and the totals
 * together, and the next length comparison relies on all three agreeing. Pattern numbers stay
 * fixed until the passes are over; then unused patterns are removed.
 */
#include "comprex/group_merge.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "comprex/code_table_totals.h"
#include "comprex/joint_tuples.h"

namespace {

// A pair of patterns p < q of the merged table and the joint tuples whose
// covers held both when the pass began.
struct Candidate {
  uint32_t p;
  uint32_t q;
  int64_t weight = 0;  // records, when the merge began
  std::vector<uint32_t> tuples;
};

double Log2(int64_t u) { return std::log2(static_cast<double>(u)); }

// u log2 u and log2 u, both 0 for an unused pattern.
double UsageLog(int64_t u) { return u > 0 ? static_cast<double>(u) * Log2(u) : 0.0; }
double LogOrZero(int64_t u) { return u > 0 ? Log2(u) : 0.0; }

bool Holds(const std::vector<uint32_t>& cover, uint32_t pattern) {
  return std::find(cover.begin(), cover.end(), pattern) != cover.end();
}

// The merged group before any joined pattern: the union of both tables and
// of both covers of every joint tuple.
FeatureGroup UnionGroup(const FeatureGroup& a, const FeatureGroup& b, const JointTuples& joint) {
  FeatureGroup merged;
  merged.columns = a.columns;
  merged.columns.insert(merged.columns.end(), b.columns.begin(), b.columns.end());
  std::sort(merged.columns.begin(), merged.columns.end());
  merged.tupleOfRecord = joint.tupleOfRecord;
  merged.tupleWeight = joint.weight;
  merged.patterns = a.patterns;
  merged.patterns.insert(merged.patterns.end(), b.patterns.begin(), b.patterns.end());
  // b's patterns follow a's, so their numbers shift by a's table size: with 3 patterns in a,
  // pattern 1 of b becomes 4. Usages carry over unchanged because both groups describe the same
  // records.
  const uint32_t offset = static_cast<uint32_t>(a.patterns.size());
  merged.covers.resize(joint.weight.size());
  for (size_t t = 0; t < joint.weight.size(); ++t) {
    std::vector<uint32_t>& cover = merged.covers[t];
    cover = a.covers[joint.first[t]];
    for (uint32_t q : b.covers[joint.second[t]]) cover.push_back(q + offset);
  }
  return merged;
}

// The pairs of patterns that covers hold together, each pair shared by two
// records or more, the most frequent first (ties by pattern numbers).
std::vector<Candidate> Candidates(const FeatureGroup& group) {
  std::vector<Candidate> candidates;
  std::unordered_map<uint64_t, uint32_t> index;
  for (uint32_t t = 0; t < group.covers.size(); ++t) {
    const std::vector<uint32_t>& cover = group.covers[t];
    for (uint32_t p : cover) {
      for (uint32_t q : cover) {
        // Covers need not be in ascending order once joined patterns replace old ones, so both
        // orders are scanned and the pair is taken where p < q.
        if (q <= p) continue;
        const uint64_t key = (static_cast<uint64_t>(p) << 32) | q;
        // A new key gets the position the next push_back fills; for a known key emplace changes
        // nothing and returns the stored position.
        const auto found = index.emplace(key, static_cast<uint32_t>(candidates.size()));
        if (found.second) candidates.push_back(Candidate{p, q, 0, {}});
        Candidate& candidate = candidates[found.first->second];
        candidate.weight += group.tupleWeight[t];
        candidate.tuples.push_back(t);
      }
    }
  }
  candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                  [](const Candidate& c) { return c.weight < 2; }),
                   candidates.end());
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& l, const Candidate& r) {
    if (l.weight != r.weight) return l.weight > r.weight;
    if (l.p != r.p) return l.p < r.p;
    return l.q < r.q;
  });
  return candidates;
}

// The change in description length when `joined` of the records take p + q
// instead of p and q.
double LengthChange(const CodeTableTotals& totals, const Pattern& p, const Pattern& q,
                    int64_t joined) {
  // With usages 5 and 3 and 3 joined, p keeps 2 and q drops to 0, so the number of used patterns
  // stays the same. The codes written fall by 3, as each joined record writes one instead of two.
  const int64_t up = p.usage - joined;
  const int64_t uq = q.usage - joined;
  const int64_t usage = totals.usage - joined;
  const int64_t used = totals.used + 1 - (up == 0) - (uq == 0);
  const double usageLogs = totals.usageLogs + (UsageLog(up) - UsageLog(p.usage)) +
                           (UsageLog(uq) - UsageLog(q.usage)) + UsageLog(joined);
  const double logs = totals.logs + (LogOrZero(up) - LogOrZero(p.usage)) +
                      (LogOrZero(uq) - LogOrZero(q.usage)) + LogOrZero(joined);
  // The new pattern lists the cells of both, and a parent left without use takes its own cells out
  // of the table.
  const double cells = totals.cells + (p.cellsLength + q.cellsLength) -
                       (up == 0 ? p.cellsLength : 0.0) - (uq == 0 ? q.cellsLength : 0.0);
  // Records cost usage * log2(usage) - usageLogs and pattern codes cost used * log2(usage) - logs,
  // which add up to this. The remaining usage is at least joined, so its logarithm is finite for
  // the caller's joined of 2 or more.
  const double after =
      static_cast<double>(usage + used) * Log2(usage) - usageLogs - logs + cells;
  return after - totals.Length();
}

// The merge by column needs both cell lists ascending; patterns from one cover share no column, so
// no column comes up twice.
Pattern Joined(const Pattern& p, const Pattern& q, int64_t usage) {
  Pattern joined;
  joined.cells.resize(p.cells.size() + q.cells.size());
  std::merge(p.cells.begin(), p.cells.end(), q.cells.begin(), q.cells.end(),
             joined.cells.begin(),
             [](const Cell& l, const Cell& r) { return l.column < r.column; });
  joined.usage = usage;
  joined.cellsLength = p.cellsLength + q.cellsLength;
  return joined;
}

// Counts again before deciding, because a pair taken earlier in the pass may have replaced p or q
// in some of these covers and left the candidate's weight too high.
void TryCandidate(FeatureGroup& merged, CodeTableTotals& totals, const Candidate& candidate) {
  int64_t joined = 0;
  for (uint32_t t : candidate.tuples) {
    const std::vector<uint32_t>& cover = merged.covers[t];
    if (Holds(cover, candidate.p) && Holds(cover, candidate.q)) joined += merged.tupleWeight[t];
  }
  if (joined < 2) return;
  Pattern& p = merged.patterns[candidate.p];
  Pattern& q = merged.patterns[candidate.q];
  // Asks for a gain above a share of the whole length, so that a difference of rounding size does
  // not count.
  if (!(LengthChange(totals, p, q, joined) < -kRoundingShare * totals.Length())) return;

  // Taken: the totals as recomputed terms, then the covers.
  const double pCells = p.cellsLength;
  const double qCells = q.cellsLength;
  const int64_t pUsage = p.usage;
  const int64_t qUsage = q.usage;
  Pattern pattern = Joined(p, q, joined);
  p.usage -= joined;
  q.usage -= joined;
  totals.usage -= joined;
  totals.used += 1 - (p.usage == 0) - (q.usage == 0);
  totals.usageLogs += (UsageLog(p.usage) - UsageLog(pUsage)) +
                      (UsageLog(q.usage) - UsageLog(qUsage)) + UsageLog(joined);
  totals.logs += (LogOrZero(p.usage) - LogOrZero(pUsage)) +
                 (LogOrZero(q.usage) - LogOrZero(qUsage)) + LogOrZero(joined);
  totals.cells += (pCells + qCells) - (p.usage == 0 ? pCells : 0.0) -
                  (q.usage == 0 ? qCells : 0.0);
  const uint32_t number = static_cast<uint32_t>(merged.patterns.size());
  // May move the table's storage, so the references p and q must not be used after this.
  merged.patterns.push_back(std::move(pattern));
  for (uint32_t t : candidate.tuples) {
    std::vector<uint32_t>& cover = merged.covers[t];
    // The same test as in the count, so the covers change for exactly `joined` records.
    if (!Holds(cover, candidate.p) || !Holds(cover, candidate.q)) continue;
    *std::find(cover.begin(), cover.end(), candidate.p) = number;
    cover.erase(std::find(cover.begin(), cover.end(), candidate.q));
  }
}

// Drops the patterns no cover uses, keeping the others in order.
void DropUnused(FeatureGroup& group) {
  // Dropped patterns keep the entry 0, which is not read, since no cover refers to a pattern of
  // usage 0.
  std::vector<uint32_t> renumbered(group.patterns.size(), 0);
  std::vector<Pattern> kept;
  for (size_t p = 0; p < group.patterns.size(); ++p) {
    if (group.patterns[p].usage == 0) continue;
    renumbered[p] = static_cast<uint32_t>(kept.size());
    kept.push_back(std::move(group.patterns[p]));
  }
  group.patterns = std::move(kept);
  for (std::vector<uint32_t>& cover : group.covers) {
    for (uint32_t& p : cover) p = renumbered[p];
  }
}

}  // namespace

FeatureGroup MergeGroups(const FeatureGroup& a, const FeatureGroup& b) {
  FeatureGroup merged = UnionGroup(a, b, JoinTuples(a, b));
  CodeTableTotals totals;
  for (const Pattern& pattern : merged.patterns) totals.Add(pattern.usage, pattern.cellsLength);
  // Every kept pattern takes codes away, so the passes end.
  for (;;) {
    // The table can only grow during the passes, so an unchanged size means no pair was taken.
    const size_t before = merged.patterns.size();
    for (const Candidate& candidate : Candidates(merged)) TryCandidate(merged, totals, candidate);
    if (merged.patterns.size() == before) break;
  }
  DropUnused(merged);
  return merged;
}

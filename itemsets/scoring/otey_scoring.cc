#include "itemsets/scoring/otey_scoring.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>

#include "itemsets/mining/apriori_miner.h"
#include "itemsets/mining/contained_itemsets.h"
#include "itemsets/mining/itemset_trie.h"
#include "itemsets/scoring/bit_sliced_counts.h"
#include "itemsets/scoring/itemset_bitset_walk.h"
#include "itemsets/scoring/itemset_trace.h"
#include "itemsets/scoring/record_rows.h"
#include "itemsets/scoring/row_parts.h"
#include "itemsets/scoring/same_record_groups.h"
#include "core/flag_most_extreme.h"

namespace {

void WriteCounts(RunLog& log, const std::vector<int64_t>& counts) {
  for (size_t t = 0; t < counts.size(); ++t) {
    log.Printf("%d-Subsets: %lld\n", static_cast<int>(t + 1), static_cast<long long>(counts[t]));
  }
}

// counts[row * sizes + s - 1] += the itemsets of size s the rows `order`
// contain, by bit sets over blocks of those rows, one set per group of
// itemsets in the same records (made from the group's first itemset),
// weighted by the group's members of each size. The work comes in units,
// a block of rows by a stretch of groups, block by block; this takes the
// units numbered by `next` until there are none left, so that threads
// sharing `next` share them out as they go.
void CountUnits(const SameRecordGroups& groups, const RecordRows& rows,
                const std::vector<uint32_t>& order, std::atomic<size_t>& next, int64_t* counts) {
  const FrequentItemsetList& starters = groups.Starters();
  const size_t sizes = groups.Largest();
  const size_t blockRows = ItemsetBitsetWalk::BlockRows(rows.ItemCount(), sizes);
  const size_t blocks = (order.size() + blockRows - 1) / blockRows;
  const size_t stretches = groups.Checkpoints().size();
  const size_t most = std::min(blockRows, order.size());
  ItemsetBitsetWalk walk(rows.ItemCount(), sizes, most);
  BitSlicedCounts sliced(sizes, (most + 63) / 64);
  std::vector<int64_t> block(most * sizes);
  size_t loaded = blocks;  // none yet
  auto finish = [&]() {
    if (loaded == blocks) return;
    sliced.Finish();
    const size_t first = loaded * blockRows;
    const size_t taken = std::min(blockRows, order.size() - first);
    for (size_t i = 0; i < taken; ++i) {
      int64_t* to = counts + size_t(order[first + i]) * sizes;
      for (size_t s = 0; s < sizes; ++s) to[s] += block[i * sizes + s];
    }
  };
  for (size_t unit; (unit = next.fetch_add(1, std::memory_order_relaxed)) < blocks * stretches;) {
    const size_t at = unit / stretches;
    const size_t stretch = unit % stretches;
    if (at != loaded) {
      finish();
      loaded = at;
      const size_t first = at * blockRows;
      walk.Load(rows, order.data() + first, std::min(blockRows, order.size() - first));
      std::fill(block.begin(), block.end(), 0);
      sliced.Start(block.data());
    }
    const size_t from = stretch * SameRecordGroups::kStride;
    walk.Run(
        starters, groups.Checkpoints()[stretch],
        std::min(SameRecordGroups::kStride, starters.Size() - from), from,
        [](size_t) { return false; },
        [&](size_t group, size_t size, int32_t, const uint64_t* words, size_t lo, size_t hi) {
          const uint32_t* members = groups.Members(group);
          const size_t memberSizes = groups.MemberSizes(group);
          for (size_t s = 0; s < memberSizes; ++s) {
            sliced.Add(size - 1 + s, members[s], words, lo, hi);
          }
        });
  }
  finish();
}

// The counts of every row and size. The threads take the units (blocks of
// rows by stretches of groups) as they go, each into counts of its own,
// added up after (integers: the same sums in any order), while those
// counts fit in a few megabytes; else each takes a part of the rows
// (row_parts.h) with all its units.
void CountByBitsets(const SameRecordGroups& groups, const RecordRows& rows, int threads,
                    int64_t* counts) {
  const size_t sizes = groups.Largest();
  const size_t blockRows = ItemsetBitsetWalk::BlockRows(rows.ItemCount(), sizes);
  const size_t units =
      (rows.RowCount() + blockRows - 1) / blockRows * groups.Checkpoints().size();
  const size_t countsBytes = rows.RowCount() * sizes * sizeof(int64_t);
  const size_t workers = std::min<size_t>(threads > 1 ? size_t(threads) : 1, units);
  if (workers > 1 && countsBytes * (workers - 1) <= (size_t{64} << 20)) {
    const std::vector<uint32_t> all = RowsOfPart(0, 1, rows.RowCount());
    std::atomic<size_t> next{0};
    std::vector<std::vector<int64_t>> own(workers - 1);
    ForEachRowPart(workers, [&](size_t part) {
      int64_t* target = counts;
      if (part > 0) {
        own[part - 1].assign(rows.RowCount() * sizes, 0);
        target = own[part - 1].data();
      }
      CountUnits(groups, rows, all, next, target);
    });
    for (const std::vector<int64_t>& part : own) {
      for (size_t i = 0; i < part.size(); ++i) counts[i] += part[i];
    }
    return;
  }
  const size_t parts = RowPartCount(threads, rows.RowCount(), kRowRun);
  ForEachRowPart(parts, [&](size_t part) {
    std::atomic<size_t> next{0};
    CountUnits(groups, rows, RowsOfPart(part, parts, rows.RowCount()), next, counts);
  });
}

// The same counts by the walk over the contained itemsets of the trie.
void CountByTrie(const ItemsetTrie& trie, const RecordRows& rows, size_t sizes, int threads,
                 int64_t* counts) {
  const size_t parts = RowPartCount(threads, rows.RowCount(), kRowRun);
  ForEachRowPart(parts, [&](size_t part) {
    ContainedItemsets contained(trie);
    std::vector<int64_t> perSize(std::max<size_t>(sizes, trie.LevelCount()));
    for (uint32_t row : RowsOfPart(part, parts, rows.RowCount())) {
      std::fill(perSize.begin(), perSize.end(), 0);
      contained.CountBySize(rows.Codes(row), rows.Length(row), perSize.data());
      std::copy(perSize.begin(), perSize.begin() + static_cast<std::ptrdiff_t>(sizes),
                counts + size_t(row) * sizes);
    }
  });
}

}  // namespace

std::vector<int64_t> OteySubsetCounts(int32_t m) {
  // Pascal's rule: additions only, so no intermediate value exceeds the
  // largest coefficient.
  std::vector<int64_t> row(static_cast<size_t>(m) + 1, 0);
  row[0] = 1;
  for (int32_t i = 1; i <= m; ++i) {
    for (int32_t j = i; j >= 1; --j) row[j] += row[j - 1];
  }
  return std::vector<int64_t>(row.begin() + 1, row.end());
}

double OteyScore(const std::vector<int64_t>& infrequent) {
  double score = 0.0;
  for (size_t t = 0; t < infrequent.size(); ++t) {
    if (infrequent[t] != 0) {
      score += static_cast<double>(infrequent[t]) / static_cast<double>(t + 1);
    }
  }
  return score;
}

std::vector<double> OteyRowScores(const std::vector<int64_t>& subsetCounts, const int64_t* counts,
                                  size_t rows, size_t sizes) {
  std::vector<double> scores(rows);
  std::vector<int64_t> working;
  for (size_t row = 0; row < rows; ++row) {
    working.assign(subsetCounts.begin(), subsetCounts.end());
    for (size_t t = 0; t < sizes; ++t) working[t] -= counts[row * sizes + t];
    scores[row] = OteyScore(working);
  }
  return scores;
}

void CountFrequentSubsets(ScoreResult& result, const TessarAprioriDataProvider& provider,
                          const ItemSet& transaction, const FrequentItemsetList& itemsets,
                          std::vector<int64_t>& counts) {
  RunLog& log = result.log;
  const bool tracing = log.IsOpen();
  itemsets.ForEach([&](const uint32_t* items, size_t size, int32_t) {
    bool contained = true;
    for (size_t i = 0; i < size; ++i) {
      const uint32_t value = provider.GetItemValue(static_cast<int32_t>(items[i]));
      if (tracing) log.Printf("Current Literal: %d,", static_cast<int>(value));
      if (!transaction.Contains(value)) {
        contained = false;
        break;
      }
    }
    if (contained) {
      --counts[size - 1];
      if (tracing) {
        log.Printf("\nFrequent Itemset Found.\nNumber of Combinations: \n");
        WriteCounts(log, counts);
        log.Printf("\n");
      }
    } else if (tracing) {
      log.Printf("\nFrequent Itemset Not Found.\n\n");
    }
  });
}

bool ScoreOtey(ScoreResult& result, TessarAprioriDataProvider& provider, double minimumFrequency,
               int32_t k, uint64_t miningBudget) {
  const TessarAprioriDataProvider::MatrixView& view = provider.GetMatrixView();
  const int32_t m = static_cast<int32_t>(view.columns);
  AprioriMiner miner(result.progress, miningBudget);
  miner.SetInterruption(result.interruption);
  miner.SetThreads(result.threads);
  const int32_t n = static_cast<int32_t>(view.rows);
  if (k >= n) return false;

  result.recordCount = n;
  result.attributeCount = m;
  result.AllocateArrays(n);

  miner.Run(minimumFrequency, 0.0, provider);
  const FrequentItemsetList& itemsets = provider.GetFrequentItemsets();
  provider.Rewind();

  RunLog& log = result.log;
  if (result.logEnabled) {
    log.Open("fimOtey ");
    itemset_scoring::WriteItemsetDump(log, provider, itemsets);
  }

  const std::vector<int64_t> subsetCounts = OteySubsetCounts(m);
  if (log.IsOpen()) {
    log.Printf("Initial Number of Combinations:\n");
    WriteCounts(log, subsetCounts);
    log.Printf("\n");
  }

  ItemSet transaction;
  double* scores = result.scores.data();
  if (log.IsOpen()) {
    std::vector<int64_t> working;
    for (int32_t r = 0; provider.NextTransaction(transaction) != 0; ++r) {
      working.assign(subsetCounts.begin(), subsetCounts.end());
      itemset_scoring::WriteTransactionLine(log, transaction);
      CountFrequentSubsets(result, provider, transaction, itemsets, working);
      scores[r] = OteyScore(working);
      log.Printf("\n");
    }
  } else {
    // Without a trace only the counts matter, in no order: per row (the
    // records with the same frequent items) and size, found without
    // visiting each contained itemset where bit sets pay.
    const size_t sizes = itemsets.LargestSize();
    const bool bitsets = ItemsetBitsetWalk::Pays(itemsets, size_t(n));
    const bool grouped = bitsets && sizes != 0;
    RecordRows rows;
    std::unique_ptr<SameRecordGroups> groups;
    if (grouped && result.threads > 1) {
      // The rows are read on another thread while the grouping finds where
      // its ranges start (the grouping stays on the calling thread: on a new
      // one it ran slower).
      ForEachRowPart(2, [&](size_t part) {
        if (part == 0) {
          groups = std::make_unique<SameRecordGroups>(itemsets, result.threads);
        } else {
          rows = ReadRecordRows(provider, bitsets);
        }
      });
    } else {
      rows = ReadRecordRows(provider, bitsets);
      if (grouped) groups = std::make_unique<SameRecordGroups>(itemsets);
    }
    std::vector<int64_t> counts(rows.RowCount() * sizes, 0);
    if (sizes == 0) {
      // No itemset: every count stays C(M, t).
    } else if (bitsets) {
      CountByBitsets(*groups, rows, result.threads, counts.data());
    } else {
      CountByTrie(*miner.GetTrie(), rows, sizes, result.threads, counts.data());
    }
    const std::vector<double> rowScores =
        OteyRowScores(subsetCounts, counts.data(), rows.RowCount(), sizes);
    for (int32_t r = 0; r < n; ++r) scores[r] = rowScores[rows.RowOf(size_t(r))];
  }

  FlagMostExtreme(scores, static_cast<size_t>(n), k, ScoreDirection::kHigherIsOutlying,
                  result.flags.data());
  if (log.IsOpen()) {
    itemset_scoring::WriteScoreTable(log, scores, result.flags.data(), n);
    log.Close();
  }
  return true;
}

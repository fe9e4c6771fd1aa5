#include "entropy/avf.h"

#include <algorithm>
#include <atomic>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/flag_most_extreme.h"
#include "core/worker_threads.h"
#include "entropy/avf_columns.h"

namespace {

// Entries a worker should have at least: below that, starting a thread
// costs more than it saves.
constexpr uint64_t kEntriesPerWorker = 1 << 18;

constexpr ScoreDirection kDirection = ScoreDirection::kLowerIsOutlying;

// scores[i] = sums[i] / entries for i from 0 to count - 1, four at a time
// where SSE2 is there: the same correctly rounded quotients of the same
// exact doubles.
void Divide(const uint32_t* sums, uint32_t count, double entries, double* scores) {
  uint32_t i = 0;
#if defined(__SSE2__)
  // A uint32 as a double: its flipped value as an int32, plus 2^31, both
  // exact.
  const __m128i flip = _mm_set1_epi32(INT32_MIN);
  const __m128d half = _mm_set1_pd(2147483648.0);
  const __m128d by = _mm_set1_pd(entries);
  for (; i + 4 <= count; i += 4) {
    const __m128i four =
        _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + i)), flip);
    const __m128d low = _mm_add_pd(_mm_cvtepi32_pd(four), half);
    const __m128d high = _mm_add_pd(_mm_cvtepi32_pd(_mm_unpackhi_epi64(four, four)), half);
    _mm_storeu_pd(scores + i, _mm_div_pd(low, by));
    _mm_storeu_pd(scores + i + 2, _mm_div_pd(high, by));
  }
#endif
  for (; i < count; ++i) scores[i] = static_cast<double>(sums[i]) / entries;
}

void Divide(const uint64_t* sums, uint32_t count, double entries, double* scores) {
  for (uint32_t i = 0; i < count; ++i) scores[i] = static_cast<double>(sums[i]) / entries;
}

// scores[i] = (the sum of record i's counts) / entries, in blocks of
// records taken in turn from `next` by the workers; each block's scores go
// to the worker's keeper (when there is one) while they are in cache.
template <class Sum>
void Score(const AvfColumns& columns, uint32_t n, double entries, std::atomic<uint32_t>& next,
           double* scores, MostExtremeKeeper* keeper) {
  const uint32_t blocks = (n + AvfColumns::kBlock - 1) / AvfColumns::kBlock;
  // On a line of its own: placed anywhere on the stack, it cost up to a
  // sixth of the scoring on one thread (measured).
  alignas(64) Sum sums[AvfColumns::kBlock];
  // A worker's blocks rise, as its keeper requires.
  for (uint32_t block = next++; block < blocks; block = next++) {
    const uint32_t first = block * AvfColumns::kBlock;
    const uint32_t count = std::min(AvfColumns::kBlock, n - first);
    columns.SumCounts(first, count, sums);
    Divide(sums, count, entries, scores + first);
    if (keeper != nullptr) keeper->Add(scores, first, first + count);
  }
}

}  // namespace

bool Avf(CategoricalDataSet& dataSet, uint32_t k) {
  const uint32_t n = dataSet.recordCount;
  const uint32_t m = dataSet.attributeCount;
  if (k > n) return false;

  // Each count is an integer, and so is every partial sum of a record's
  // counts (below 2^53): added as integers in any order they give the very
  // sum that adding them as doubles in attribute order gives, so the scores
  // keep their bits for every thread count.
  const uint64_t entryCount = static_cast<uint64_t>(n) * m;
  const int workers = WorkersFor(dataSet.threads, entryCount, kEntriesPerWorker);
  AvfColumns columns(dataSet, dataSet.codes != nullptr);
  // For k small against N, each worker keeps the k lowest of the blocks it
  // scores; they are merged once all are scored. Their room is taken here,
  // outside the workers.
  const bool keep = KeepsMostExtreme(n, k);
  std::vector<MostExtremeKeeper> keepers;
  if (keep) {
    keepers.reserve(static_cast<size_t>(workers));
    for (int worker = 0; worker < workers; ++worker) keepers.emplace_back(k, kDirection);
  }
  // Formed in 64 bits: a 32-bit product would wrap for tables of 2^32
  // entries or more, and is the same number below that.
  const double entries = static_cast<double>(entryCount);

  // One team for all phases; every item is taken from a shared counter, so
  // the team may be smaller than asked. The steps between the phases run
  // on worker 0, the calling thread, alone.
  std::atomic<uint32_t> nextPiece{0};
  std::atomic<uint32_t> nextJoin{0};
  std::atomic<uint32_t> nextColumn{0};
  std::atomic<uint32_t> nextBlock{0};
  bool wide = false;
  RunAsTeam(workers, [&](int worker, WorkerTeam& team) {
    // Filling flags and scores writes 12 bytes a record on one thread: it
    // runs while the other workers count, and touches nothing they use.
    if (worker == 0) {
      dataSet.AllocateFlags();
      dataSet.AllocateScores();
    }
    for (uint32_t piece = nextPiece++; piece < columns.Pieces(); piece = nextPiece++) {
      columns.Survey(piece);
    }
    team.Sync();
    // The pieces' counts were written on every worker's cache: joining them
    // on one thread alone took a tenth of a millisecond at four.
    for (uint32_t j = nextJoin++; j < m; j = nextJoin++) columns.Join(j);
    team.Sync();
    if (worker == 0) wide = columns.PrepareTables();
    team.Sync();
    if (wide) {
      // Dense tables take their counts on the workers; hashed ones may
      // grow, which only this thread does.
      if (worker == 0) {
        for (uint32_t j = 0; j < m; ++j) {
          if (columns.NeedsWide(j) && !columns.WideIsDense(j)) columns.CountWide(j);
        }
      }
      for (uint32_t j = nextColumn++; j < m; j = nextColumn++) {
        if (columns.NeedsWide(j) && columns.WideIsDense(j)) columns.CountWide(j);
      }
      team.Sync();
    }
    MostExtremeKeeper* keeper = keep ? &keepers[static_cast<size_t>(worker)] : nullptr;
    if (entryCount < (uint64_t{1} << 32)) {
      Score<uint32_t>(columns, n, entries, nextBlock, dataSet.scores.data(), keeper);
    } else {
      Score<uint64_t>(columns, n, entries, nextBlock, dataSet.scores.data(), keeper);
    }
  });
  int32_t* flags = dataSet.flags.data();
  const double* scores = dataSet.scores.data();
  // Opened once every entry has proved a code: a refused table leaves no log.
  if (dataSet.logEnabled) dataSet.logFile.Open("avf ");
  dataSet.logFile.Printf("AVF Scores:\n\n");

  if (keep) {
    FlagKept(scores, n, k, keepers, flags);
  } else {
    FlagMostExtreme(scores, n, k, kDirection, flags, dataSet.threads);
  }
  if (dataSet.codes != nullptr) *dataSet.codes = columns.TakeCodes();

  for (uint32_t i = 0; i < k; ++i) {
    dataSet.logFile.Printf("Point %d\t\tScore: %f\t\tFlag: %d\n", static_cast<int>(i), scores[i],
                           flags[i]);
  }
  return true;
}

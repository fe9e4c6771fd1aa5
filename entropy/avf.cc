#include "entropy/avf.h"

#include <algorithm>
#include <atomic>
#include <exception>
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

// Runs visit(j) for every item j (a column, or a piece of one) for which
// wanted(j), on `workers` threads taking the items in turn; the calling
// thread runs first() before it takes any.
template <class First, class Wanted, class Visit>
void ForColumns(int workers, uint32_t columns, First first, Wanted wanted, Visit visit) {
  std::atomic<uint32_t> next{0};
  RunOnWorkers(workers, [&](int worker) {
    if (worker == 0) first();
    for (uint32_t j = next++; j < columns; j = next++) {
      if (wanted(j)) visit(j);
    }
  });
}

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
// records taken in turn by the workers.
template <class Sum>
void Score(const AvfColumns& columns, uint32_t n, double entries, int workers, double* scores) {
  const uint32_t blocks = (n + AvfColumns::kBlock - 1) / AvfColumns::kBlock;
  std::atomic<uint32_t> next{0};
  RunOnWorkers(workers, [&](int) {
    Sum sums[AvfColumns::kBlock];
    for (uint32_t block = next++; block < blocks; block = next++) {
      const uint32_t first = block * AvfColumns::kBlock;
      const uint32_t count = std::min(AvfColumns::kBlock, n - first);
      columns.SumCounts(first, count, sums);
      Divide(sums, count, entries, scores + first);
    }
  });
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
  const int columnWorkers = static_cast<int>(std::min<uint64_t>(workers, m));
  // Filling flags and scores writes 12 bytes a record on one thread: it
  // runs while the other workers count, and touches nothing they use.
  ForColumns(
      workers, columns.Pieces(),
      [&dataSet] {
        dataSet.AllocateFlags();
        dataSet.AllocateScores();
      },
      [](uint32_t) { return true; }, [&columns](uint32_t piece) { columns.Survey(piece); });
  int32_t* flags = dataSet.flags.data();
  double* scores = dataSet.scores.data();
  if (columns.PrepareTables()) {
    // Dense tables take their counts on the workers; hashed ones may grow,
    // which only this thread does.
    ForColumns(columnWorkers, m, [] {}, [&columns](uint32_t j) {
      return columns.NeedsWide(j) && columns.WideIsDense(j);
    }, [&columns](uint32_t j) { columns.CountWide(j); });
    for (uint32_t j = 0; j < m; ++j) {
      if (columns.NeedsWide(j) && !columns.WideIsDense(j)) columns.CountWide(j);
    }
  }
  // Opened once every entry has proved a code: a refused table leaves no log.
  if (dataSet.logEnabled) dataSet.logFile.Open("avf ");
  dataSet.logFile.Printf("AVF Scores:\n\n");

  // Formed in 64 bits: a 32-bit product would wrap for tables of 2^32
  // entries or more, and is the same number below that.
  const double entries = static_cast<double>(entryCount);
  if (entryCount < (uint64_t{1} << 32)) {
    Score<uint32_t>(columns, n, entries, workers, scores);
  } else {
    Score<uint64_t>(columns, n, entries, workers, scores);
  }

  FlagMostExtreme(scores, n, k, ScoreDirection::kLowerIsOutlying, flags, dataSet.threads);
  if (dataSet.codes != nullptr) *dataSet.codes = columns.TakeCodes();

  for (uint32_t i = 0; i < k; ++i) {
    dataSet.logFile.Printf("Point %d\t\tScore: %f\t\tFlag: %d\n", static_cast<int>(i), scores[i],
                           flags[i]);
  }
  return true;
}

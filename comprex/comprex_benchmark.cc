// How CompreX's time grows with the records: mushroom (8,124 x 22, the class
// left out) whole and by its first N rows, and generated tables of 20
// columns from 8 prototypes, each value replaced at random one time in ten,
// from 10^4 to 1.6 x 10^5 rows. The counter "per_record" is the time per
// record: flat when the growth is linear.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "comprex/comprex_detector.h"

namespace {

struct Matrix {
  uint32_t rows = 0;
  uint32_t columns = 0;
  std::vector<double> values;  // column-major
};

// mushroom.dat: each line the class item, then one item per attribute in
// attribute order; the class is left out.
const Matrix& Mushroom() {
  static const Matrix matrix = [] {
    std::ifstream file(KORVATH_MUSHROOM_DAT);
    if (!file) {
      std::fprintf(stderr, "cannot open %s\n", KORVATH_MUSHROOM_DAT);
      std::exit(1);
    }
    std::vector<std::vector<double>> rows;
    for (std::string line; std::getline(file, line);) {
      std::istringstream items(line);
      std::vector<double> row;
      for (double item; items >> item;) row.push_back(item);
      if (!row.empty()) rows.emplace_back(row.begin() + 1, row.end());
    }
    Matrix m;
    m.rows = static_cast<uint32_t>(rows.size());
    m.columns = static_cast<uint32_t>(rows[0].size());
    m.values.resize(static_cast<size_t>(m.rows) * m.columns);
    for (uint32_t r = 0; r < m.rows; ++r) {
      for (uint32_t c = 0; c < m.columns; ++c) m.values[r + c * m.rows] = rows[r][c];
    }
    return m;
  }();
  return matrix;
}

Matrix FirstRows(const Matrix& whole, uint32_t rows) {
  Matrix m;
  m.rows = rows;
  m.columns = whole.columns;
  m.values.resize(static_cast<size_t>(rows) * whole.columns);
  for (uint32_t c = 0; c < whole.columns; ++c) {
    for (uint32_t r = 0; r < rows; ++r) m.values[r + c * rows] = whole.values[r + c * whole.rows];
  }
  return m;
}

Matrix Prototypes(uint32_t rows) {
  const uint32_t columns = 20;
  const uint32_t kinds = 8;
  const uint32_t values = 5;
  std::mt19937_64 random(42);
  std::vector<uint32_t> prototype(kinds * columns);
  for (uint32_t& v : prototype) v = static_cast<uint32_t>(random() % values);
  Matrix m;
  m.rows = rows;
  m.columns = columns;
  m.values.resize(static_cast<size_t>(rows) * columns);
  for (uint32_t r = 0; r < rows; ++r) {
    const uint32_t kind = static_cast<uint32_t>(random() % kinds);
    for (uint32_t c = 0; c < columns; ++c) {
      const bool noise = random() % 10 == 0;
      m.values[r + c * rows] = noise ? random() % values : prototype[kind * columns + c];
    }
  }
  return m;
}

void Measure(benchmark::State& state, const Matrix& m) {
  TableView table{m.values.data(), m.rows, m.columns};
  DetectorOptions options;
  options.k = 10;
  for (auto _ : state) {
    DetectionResult result = DetectComprex(table, options);
    if (result.Refused() || result.scores.size() != m.rows) {
      state.SkipWithError("the detector refused or lost records");
      return;
    }
    benchmark::DoNotOptimize(result.scores.data());
  }
  state.counters["rows"] = m.rows;
  state.counters["per_record"] = benchmark::Counter(
      m.rows, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ComprexMushroom(benchmark::State& state) {
  const Matrix& whole = Mushroom();
  const uint32_t rows = static_cast<uint32_t>(state.range(0));
  Measure(state, rows >= whole.rows ? whole : FirstRows(whole, rows));
}
BENCHMARK(BM_ComprexMushroom)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8124)
    ->Unit(benchmark::kMillisecond);

void BM_ComprexPrototypes(benchmark::State& state) {
  Measure(state, Prototypes(static_cast<uint32_t>(state.range(0))));
}
BENCHMARK(BM_ComprexPrototypes)->RangeMultiplier(2)->Range(10000, 160000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

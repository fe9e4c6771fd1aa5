// Writes the benchmark matrices for the Octave script: every FIMI file as
// its zero-padded matrix (and mushroom with one added item of value 2e8), every CSV table coded per
// column, and the generated Zipf tables the script uses. One file per matrix, OUT_DIR/NAME.f64: the
// row and column counts as two little-endian uint64, then the entries as column-major little-endian
// doubles.
//
// usage: korvath_bench_export OUT_DIR
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_data.h"

namespace {

bool Write(const std::string& path, uint64_t rows, uint64_t columns,
           const std::vector<double>& entries) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    std::perror(path.c_str());
    return false;
  }
  const uint64_t shape[2] = {rows, columns};
  bool ok = std::fwrite(shape, sizeof shape, 1, file) == 1 &&
            std::fwrite(entries.data(), sizeof(double), entries.size(), file) == entries.size();
  ok = std::fclose(file) == 0 && ok;
  if (!ok) std::fprintf(stderr, "%s: write failed\n", path.c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT_DIR\n", argv[0]);
    return 2;
  }
  const std::string out = argv[1];
  bool ok = true;
  for (const char* name : {"mushroom", "chess", "retail", "T10I4D100K", "mushroom@200000000"}) {
    const bench::TransactionTable& table = bench::FimiTable(name);
    ok = Write(out + "/" + name + ".f64", table.Count(), table.longest,
               bench::PaddedMatrix(table)) &&
         ok;
  }
  for (const char* name : {"votes", "breast-cancer-wisconsin", "soybean"}) {
    const bench::CategoricalTable& table = bench::CsvTable(name);
    ok = Write(out + "/" + name + ".f64", table.rows, table.columns, table.entries) && ok;
  }
  for (uint32_t rows : {10000u, 100000u, 1000000u}) {
    const bench::CategoricalTable& table = bench::ZipfTable(rows, 20);
    ok = Write(out + "/" + table.name + ".f64", table.rows, table.columns, table.entries) && ok;
  }
  return ok ? 0 : 1;
}

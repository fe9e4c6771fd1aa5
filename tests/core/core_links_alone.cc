// Links the three cores and nothing else (no host layer, no standalone host,
// no allocator), and runs each detector once on a small table: the cores
// stand on their own.
#include <cstdio>
#include <vector>

#include "comprex/comprex_detector.h"
#include "entropy/selbrin_detectors.h"
#include "itemsets/scoring/korvath_detectors.h"

namespace {

int Check(const char* name, const DetectionResult& result, const std::vector<int32_t>& flags) {
  if (result.Refused() || result.flags != flags) {
    std::fprintf(stderr, "%s: unexpected result%s%s", name, result.Refused() ? ": " : "\n",
                 result.refusal.message.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main() {
  // Five records, two columns; record 3 is the odd one in both.
  const std::vector<double> values = {1, 1, 1, 2, 1,  //
                                      3, 3, 3, 4, 3};
  TableView table;
  table.values = values.data();
  table.rows = 5;
  table.columns = 2;
  DetectorOptions options;
  options.k = 1;
  options.minimumSupport = 0.5;
  const std::vector<int32_t> fourth = {0, 0, 0, 1, 0};
  int failures = 0;
  failures += Check("fpof", DetectFpof(table, options), fourth);
  failures += Check("otey", DetectOtey(table, options), fourth);
  failures += Check("avf", DetectAvf(table, options), fourth);
  failures += Check("greedy", DetectGreedy(table, options), fourth);
  failures += Check("local search", DetectLocalSearch(table, options), fourth);
  failures += Check("comprex", DetectComprex(table, options), fourth);
  return failures == 0 ? 0 : 1;
}

#include "itemsets/scoring/row_term_sums.h"

#include <algorithm>
#include <vector>

#include "itemsets/scoring/itemset_bitset_walk.h"
#include "itemsets/scoring/row_parts.h"
#include "itemsets/scoring/row_term_adds.h"

namespace {

// Four long runs of rows a part: at mushroom 407 on four threads the
// slowest part needs 7 % less time and all parts 12 % less than with
// every fourth run of kRowRun rows.
constexpr size_t kRunsPerPart = 4;

}  // namespace

void SumRowTerms(const FrequentItemsetList& list, const RecordRows& rows, const double* terms,
                 int threads, double* sums) {
  const size_t largest = list.LargestSize();
  const size_t blockRows = ItemsetBitsetWalk::BlockRows(rows.ItemCount(), largest);
  const size_t parts = RowPartCount(threads, rows.RowCount(), kRowRun);
  ForEachRowPart(parts, [&](size_t part) {
    const std::vector<uint32_t> mine =
        RowsOfPartBackAndForth(part, parts, rows.RowCount(), kRunsPerPart);
    const size_t most = std::min(blockRows, mine.size());
    const size_t words = (most + 63) / 64;
    ItemsetBitsetWalk walk(rows.ItemCount(), largest, most);
    // Whole words of rows: the adder may touch every row of a word.
    std::vector<double> block(words * 64);
    RowTermBatch batch(words);
    for (size_t start = 0; start < mine.size(); start += blockRows) {
      const size_t size = std::min(blockRows, mine.size() - start);
      walk.Load(rows, mine.data() + start, size);
      std::fill(block.begin(), block.end(), 0.0);
      batch.Start(block.data());
      FrequentItemsetList::Reader reader(list);
      while (reader.Next()) {
        // Each set is written into the batch itself; each row's terms
        // arrive one at a time in list order.
        uint64_t* room = batch.Room();
        const ItemsetBitsetWalk::Rows found = walk.Step(reader, room);
        if (found.lo < found.hi) {
          batch.Take(size_t(found.words - room), found.lo, found.hi, terms[reader.Support()]);
        }
      }
      batch.Finish();
      for (size_t i = 0; i < size; ++i) sums[mine[start + i]] = block[i];
    }
  });
}

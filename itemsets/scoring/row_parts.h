// Scoring rows on worker threads: the rows [0, rows) are cut into parts,
// one per thread, each scored on its own into its own rows of the results,
// so that every thread count gives the same bits. A part takes every
// parts-th run of kRowRun rows: rows alike stay together within a run,
// while the heavy rows (those at the front of RecordRows' order contain
// the most itemsets) are shared out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// How many parts to cut `rows` rows into for `threads` threads: at most
// `threads`, at least 1, none of fewer than `leastRows` rows (below that a
// thread costs more than it saves).
size_t RowPartCount(int threads, size_t rows, size_t leastRows);

// The rows of a run.
constexpr size_t kRowRun = 256;

// The rows of part `part` of `parts` (runs part, part + parts, ...), in
// ascending order.
std::vector<uint32_t> RowsOfPart(size_t part, size_t parts, size_t rows);

// The rows of part `part` of `parts` when the rows are cut into
// parts x runsEach runs of (nearly) equal length, dealt out back and forth
// (0, 1, ..., parts - 1, parts - 1, ..., 0, 0, 1, ...), in ascending
// order. Long runs keep an itemset's rows in fewer parts than short ones
// do (less work per part), and dealing back and forth evens out rows
// that grow lighter towards the end. REQUIRES: runsEach >= 1.
std::vector<uint32_t> RowsOfPartBackAndForth(size_t part, size_t parts, size_t rows,
                                             size_t runsEach);

// Calls work(part) for part = 0 .. parts - 1: the first on the calling
// thread, the others each on a thread of its own (on the calling thread
// too when no thread can be started), and returns when all are done. An
// exception thrown by a part is thrown here after every thread has ended
// (the first part's first). REQUIRES: parts >= 1.
void ForEachRowPart(size_t parts, const std::function<void(size_t part)>& work);

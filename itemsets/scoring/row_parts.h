// Scoring rows on worker threads: the rows [0, rows) are cut into
// contiguous parts, one per thread, each scored on its own into its own
// slice of the results, so that every thread count gives the same bits.
#pragma once

#include <cstddef>
#include <functional>

// How many parts to cut `rows` rows into for `threads` threads: at most
// `threads`, at least 1, none of fewer than `leastRows` rows (below that a
// thread costs more than it saves).
size_t RowPartCount(int threads, size_t rows, size_t leastRows);

// Calls work(part, first, count) for the `parts` parts of rows [0, rows),
// nearly equal and in order; the first on the calling thread, the others
// each on a thread of its own (on the calling thread too when no thread
// can be started), and returns when all are done. An exception
// thrown by a part is thrown here after every thread has ended (the first
// part's first). REQUIRES: parts >= 1.
void ForEachRowPart(size_t parts, size_t rows,
                    const std::function<void(size_t part, size_t first, size_t count)>& work);

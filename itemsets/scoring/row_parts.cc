/*
 * Divides rows among parts and runs one piece of work per part, on threads where they can be had.
 * The part count is settled first, and each part then lists its own rows, which no other part
 * lists. Failures are kept in one slot per part and looked at only after the joins.
 */
#include "itemsets/scoring/row_parts.h"

#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

size_t RowPartCount(int threads, size_t rows, size_t leastRows) {
  if (threads <= 1) return 1;
  const size_t most = std::max<size_t>(1, rows / std::max<size_t>(1, leastRows));
  return std::min(static_cast<size_t>(threads), most);
}

std::vector<uint32_t> RowsOfPart(size_t part, size_t parts, size_t rows) {
  std::vector<uint32_t> mine;
  for (size_t run = part * kRowRun; run < rows; run += parts * kRowRun) {
    for (size_t row = run; row < std::min(rows, run + kRowRun); ++row) {
      mine.push_back(static_cast<uint32_t>(row));
    }
  }
  return mine;
}

std::vector<uint32_t> RowsOfPartBackAndForth(size_t part, size_t parts, size_t rows,
                                             size_t runsEach) {
  std::vector<uint32_t> mine;
  const size_t runs = parts * runsEach;
  for (size_t run = 0; run < runs; ++run) {
    const size_t lap = run / parts;
    const size_t at = run % parts;
    if ((lap % 2 == 0 ? at : parts - 1 - at) != part) continue;
    // Neighbouring runs share the cut point rows * run / runs, so no row is lost or doubled; 5
    // rows in 12 runs leave some runs empty.
    for (size_t row = rows * run / runs; row < rows * (run + 1) / runs; ++row) {
      mine.push_back(static_cast<uint32_t>(row));
    }
  }
  return mine;
}

void ForEachRowPart(size_t parts, const std::function<void(size_t part)>& work) {
  std::vector<std::exception_ptr> failures(parts);
  auto run = [&](size_t part) {
    // An exception leaving a thread's function would end the program, so it is caught here.
    try {
      work(part);
    } catch (...) {
      failures[part] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  size_t started = 1;
  try {
    threads.reserve(parts - 1);
    for (; started < parts; ++started) threads.emplace_back(run, started);
  } catch (...) {
    // No more threads to be had: the calling thread takes the rest.
  }
  run(0);
  for (size_t part = started; part < parts; ++part) run(part);
  // Joining comes before rethrowing: destroying a thread that is still joinable ends the program.
  for (std::thread& thread : threads) thread.join();
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

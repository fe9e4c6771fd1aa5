/*
 * Turns the text of --threads into a worker count, falling back to the core count when it is
 * empty.
 */
#include "cli/thread_count.h"

#include <cerrno>
#include <cstdlib>
#include <thread>

#include "cli/tool_error.h"

namespace {

// More threads than this only cost memory and start-up time.
constexpr long long kMostThreads = 1024;

}  // namespace

int DefaultThreadCount() {
  const unsigned cores = std::thread::hardware_concurrency();
  if (cores == 0) return 1;
  // Capped so that the default obeys the same limit as a typed count.
  return cores < kMostThreads ? static_cast<int>(cores) : static_cast<int>(kMostThreads);
}

int ParseThreadCount(const std::string& text) {
  if (text.empty()) return DefaultThreadCount();
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  // "4x" stops the parse before the end of the text, and a number too large for long long sets
  // errno.
  const bool whole = end == text.c_str() + text.size() && errno == 0;
  if (!whole || value < 1 || value > kMostThreads) {
    throw ToolError("--threads " + text + ": expected a whole number of worker threads from 1 to " +
                    std::to_string(kMostThreads) + " (default: the cores, " +
                    std::to_string(DefaultThreadCount()) + " here)");
  }
  return static_cast<int>(value);
}

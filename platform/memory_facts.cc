/*
 * Asks the system for the machine's memory and for the room left under the process's own limit,
 * with separate Windows and POSIX code. Since 0 stands for an unknown value or a missing limit, a
 * limit that is already used up is reported as 1 byte.
 */
#include "platform/memory_facts.h"

#if defined(_WIN32)
#include <windows.h>
#include <psapi.h>
#else
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#endif

#if defined(_WIN32)

uint64_t PhysicalMemoryBytes() {
  MEMORYSTATUSEX status;
  // GlobalMemoryStatusEx fails unless dwLength holds the structure's size.
  status.dwLength = sizeof status;
  return GlobalMemoryStatusEx(&status) ? status.ullTotalPhys : 0;
}

uint64_t ProcessLimitLeftBytes() {
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION job;
  // A null job handle means the job this process runs in.
  if (!QueryInformationJobObject(nullptr, JobObjectExtendedLimitInformation, &job, sizeof job,
                                 nullptr) ||
      (job.BasicLimitInformation.LimitFlags & JOB_OBJECT_LIMIT_PROCESS_MEMORY) == 0) {
    return 0;
  }
  PROCESS_MEMORY_COUNTERS counters;
  const uint64_t limit = job.ProcessMemoryLimit;
  if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
  const uint64_t used = counters.PagefileUsage;
  return limit > used ? limit - used : 1;
}

#else

namespace {

// The first number in statm is the mapped size in pages. Where it cannot be read this gives 0, and
// ProcessLimitLeftBytes then reports the whole limit as left.
uint64_t MappedBytes() {
  std::FILE* file = std::fopen("/proc/self/statm", "r");
  if (file == nullptr) return 0;
  unsigned long long pages = 0;
  const bool read = std::fscanf(file, "%llu", &pages) == 1;
  std::fclose(file);
  const long pageSize = sysconf(_SC_PAGESIZE);
  return read && pageSize > 0 ? pages * static_cast<uint64_t>(pageSize) : 0;
}

}  // namespace

uint64_t PhysicalMemoryBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

uint64_t ProcessLimitLeftBytes() {
  struct rlimit limit;
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 0;
  const uint64_t mapped = MappedBytes();
  const uint64_t cap = static_cast<uint64_t>(limit.rlim_cur);
  // A cap of 4 GiB with 1 GiB mapped leaves 3 GiB.
  return cap > mapped ? cap - mapped : 1;
}

#endif

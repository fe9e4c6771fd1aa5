#include "itemsets/mining/memory_limits.h"

#include <cstdio>
#include <cstring>

#include "platform/memory_facts.h"

namespace {

// The first number of a file, or 0 ("max" and unreadable files give 0).
uint64_t ReadNumber(const char* path) {
  std::FILE* file = std::fopen(path, "r");
  if (file == nullptr) return 0;
  unsigned long long value = 0;
  const bool read = std::fscanf(file, "%llu", &value) == 1;
  std::fclose(file);
  return read ? value : 0;
}

// The smaller of `tightest` and limit - usage, for a real limit (v1 reports
// "none" as a number near 2^63; 0 is unreadable).
void Consider(uint64_t limit, uint64_t usage, uint64_t& tightest) {
  if (limit == 0 || limit >= (uint64_t{1} << 62)) return;
  const uint64_t left = limit > usage ? limit - usage : 1;
  if (tightest == 0 || left < tightest) tightest = left;
}

// Fixed buffers throughout: the budget is read inside a MEX call, where
// every heap block is the host's.
constexpr size_t kPath = 4096;

// The v2 group and its parents up to the root.
void ConsiderV2(const char* group, uint64_t& tightest) {
  char path[kPath];
  std::snprintf(path, sizeof path, "%s", group);
  for (;;) {
    char limit[kPath + 64];
    char usage[kPath + 64];
    const char* folder = std::strcmp(path, "/") == 0 ? "" : path;
    std::snprintf(limit, sizeof limit, "/sys/fs/cgroup%s/memory.max", folder);
    std::snprintf(usage, sizeof usage, "/sys/fs/cgroup%s/memory.current", folder);
    Consider(ReadNumber(limit), ReadNumber(usage), tightest);
    char* slash = std::strrchr(path, '/');
    if (slash == nullptr || std::strcmp(path, "/") == 0) return;
    if (slash == path) {
      path[1] = '\0';
    } else {
      *slash = '\0';
    }
  }
}

uint64_t CgroupLeft() {
  std::FILE* file = std::fopen("/proc/self/cgroup", "r");
  if (file == nullptr) return 0;
  char line[kPath];
  uint64_t tightest = 0;
  while (std::fgets(line, sizeof line, file) != nullptr) {
    line[std::strcspn(line, "\n")] = '\0';
    if (std::strncmp(line, "0::", 3) == 0) ConsiderV2(line + 3, tightest);
    const char* memory = std::strstr(line, ":memory:");
    if (memory != nullptr) {
      const char* group = memory + 8;
      const char* folder = std::strcmp(group, "/") == 0 ? "" : group;
      char limit[kPath + 64];
      char usage[kPath + 64];
      std::snprintf(limit, sizeof limit, "/sys/fs/cgroup/memory%s/memory.limit_in_bytes", folder);
      std::snprintf(usage, sizeof usage, "/sys/fs/cgroup/memory%s/memory.usage_in_bytes", folder);
      Consider(ReadNumber(limit), ReadNumber(usage), tightest);
    }
  }
  std::fclose(file);
  return tightest;
}

}  // namespace

MemoryLimits ReadMemoryLimits() {
  MemoryLimits limits;
  limits.physical = PhysicalMemoryBytes();
  limits.addressSpaceLeft = ProcessLimitLeftBytes();
  limits.cgroupLeft = CgroupLeft();
  return limits;
}

// How much more memory this process may take, from the limits it runs
// under: physical memory, the address space left under RLIMIT_AS (the limit
// minus what the process has mapped already), and the memory left in its
// cgroup (memory.max under cgroup v2, memory.limit_in_bytes under v1, minus
// what the group uses). Each figure is 0 when it cannot be read or there is
// no such limit.
#pragma once

#include <cstdint>

struct MemoryLimits {
  uint64_t physical = 0;
  uint64_t addressSpaceLeft = 0;
  uint64_t cgroupLeft = 0;
};

MemoryLimits ReadMemoryLimits();

// What the operating system tells of the memory this process may take: the
// machine's physical memory, and what the process's own limit leaves it
// (the address space under RLIMIT_AS on POSIX, minus what is mapped; the
// process memory limit of its job object on Windows, minus what it has
// committed). Each is 0 when it cannot be read or there is no such limit.
#pragma once

#include <cstdint>

uint64_t PhysicalMemoryBytes();
uint64_t ProcessLimitLeftBytes();

// Asking the operating system to back a range of memory by huge pages:
// madvise(MADV_HUGEPAGE) on Linux (transparent huge pages); elsewhere, where
// huge pages need privileges or are not granted on request, nothing.
#pragma once

#include <cstddef>

// `begin` and `bytes` are 2 MiB aligned. A refusal changes nothing.
void AdviseHugePages(void* begin, size_t bytes);

/*
 * Passes the range to madvise where MADV_HUGEPAGE exists, and ignores the result.
 */
#include "platform/huge_page_advice.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

void AdviseHugePages(void* begin, size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  madvise(begin, bytes, MADV_HUGEPAGE);
#else
  (void)begin;
  (void)bytes;
#endif
}

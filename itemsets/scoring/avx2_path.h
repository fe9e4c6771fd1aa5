// Whether the AVX2 forms of the scoring loops can be built and run: built
// on x86 with target attributes (the rest of the tree keeps the baseline
// instruction set), chosen at run time only where the processor has AVX2.
// The AVX2 forms give the same bits as the plain ones.
#pragma once

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KORVATH_HAVE_AVX2_PATH 1
#else
#define KORVATH_HAVE_AVX2_PATH 0
#endif

inline bool ProcessorRunsAvx2() {
#if KORVATH_HAVE_AVX2_PATH
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

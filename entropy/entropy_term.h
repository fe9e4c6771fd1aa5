// The entropy contribution of one value code: -p log2 p for p = count /
// total, computed in one fixed order of operations so that every method
// gets the same bits for the same count and total.
#pragma once

#include <cstdint>

// 0.0 when count is 0 (whatever the total); otherwise, with p = count /
// total in double precision, 0.0 - ((ln p / ln 2) * p).
double EntropyTerm(int32_t count, uint32_t total);

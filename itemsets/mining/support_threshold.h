// The support threshold t of a mining run: an itemset is frequent when its
// support is at least t.
#pragma once

#include <cstdint>

// t = trunc(transactionCount * minimumFrequency), the product taken in
// double precision and truncated toward zero, and at least 1. A product of
// 2^32 or more yields 2^32, above every possible support, so a huge
// frequency (+Inf included) makes nothing frequent; a product below 1
// (negative and -Inf frequencies, NaN) yields 1. The result is a whole
// number from 1 to 2^32, exact as a double too.
uint64_t SupportThreshold(uint32_t transactionCount, double minimumFrequency);

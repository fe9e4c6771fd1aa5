// The usual preparation of a labelled table for judging outlier methods:
// every record outside the outlier class is kept, and the class is sampled
// down to a given share of the result, so that it is rare. The sample is
// drawn from a seed with a generator and a draw whose results the C++
// standard fixes, so a seed gives the same records on every platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// How many class records a share asks for beside `others` records:
// round(share * others / (1 - share)), at least 1. REQUIRES 0 < share < 1.
size_t SampledClassSize(size_t others, double share);

// The records kept (ascending): all those outside the class and `count` of
// the class (all of it when it has no more). `inClass` has one entry per
// record.
std::vector<size_t> SampleRecords(const std::vector<bool>& inClass, size_t count, uint64_t seed);

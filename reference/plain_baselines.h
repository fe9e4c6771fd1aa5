// The Selbrin methods written the plain way, as the baselines the module's
// optimised versions are measured against: one std::unordered_map from
// value code to count per attribute (a lookup inserts 0), and every entropy
// term computed with std::log.
//
// The steps are those of the Selbrin methods, term for term and in the same
// order, so the scores and flags agree with the module's: codes (not the
// stored doubles) decide whether two records share a value; the full
// entropy sum visits each attribute's codes in ascending order; two records
// whose codes agree in every attribute are never exchanged; and local
// search stops when a pass ends on an outlier set that an earlier pass
// ended on.
//
// The table is rows x columns value codes stored as doubles, column-major
// (entry (r, c) at values[r + c * rows]). Plain C++ with no product header,
// so that tools/bench can build it into an older tree as well.
#pragma once

#include <cstdint>
#include <vector>

namespace reference {

struct PlainSearchResult {
  std::vector<int32_t> flags;  // 1 = outlier
  uint64_t evaluated = 0;      // exchanges evaluated (each costs M steps)
  uint64_t carriedOut = 0;     // exchanges carried out
  uint32_t passes = 0;         // local search: passes run
};

// -p log2 p for p = count / total, 0 for a zero count; the module's order of
// operations.
double PlainEntropyTerm(int32_t count, uint32_t total);

// AVF's scores: the counts of a record's values summed in attribute order,
// then one division by N M, as the module forms them.
std::vector<double> PlainAvfScores(const double* values, uint32_t rows, uint32_t columns);

// REQUIRES: k <= rows.
PlainSearchResult PlainGreedy(const double* values, uint32_t rows, uint32_t columns, uint32_t k);
PlainSearchResult PlainLocalSearch(const double* values, uint32_t rows, uint32_t columns,
                                   uint32_t k);

}  // namespace reference

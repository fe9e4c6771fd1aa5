// The counting passes as first written, record by record through the value
// count tables: what the reference methods count with, and what the tests
// hold the methods' own counting (column by column, or through CodeSlots
// and LoadCounts) to.
#pragma once

#include <cstdint>

#include "entropy/categorical_data_set.h"

namespace reference {

// Lays every table out for the codes of its attribute, then counts records
// first to N - 1 (all of them for first = 0). Throws EntryNotACode at the
// first entry that is no code.
void CountingPass(CategoricalDataSet& dataSet, uint32_t first);
// Puts the record back into the counts, attribute by attribute.
void CountRecord(CategoricalDataSet& dataSet, uint32_t record);

}  // namespace reference

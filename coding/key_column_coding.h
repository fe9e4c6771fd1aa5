// Per-column codes for a column a door holds as integer keys (an integer,
// boolean or dictionary-encoded column) rather than as strings: the codes
// CodeColumns (table_coding.h) gives a column of strings in which equal
// keys are equal strings and different keys different ones, so the door
// need not write every cell out as a string. Codes 1, 2, ... go to the keys
// in the order of their first appearance, 0 to a missing entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Writes the codes of keys[0..rows) to codes[0..rows) and returns the
// distinct keys in code order (the key of code c is entry c - 1). An entry
// i with missing[i] != 0 is missing, whatever its key (missing null: none).
std::vector<int64_t> CodeKeyColumn(const int64_t* keys, const uint8_t* missing, size_t rows,
                                   double* codes);

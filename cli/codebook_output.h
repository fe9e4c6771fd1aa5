// The codebook written beside --write-matrix: what each number of the
// matrix stands for, so that the very matrix fed to the MEX files can be
// read back in the table's own words.
//
// CSV with the header "matrix_column,code,column,value", one line per code:
// the matrix column (from 1, as Octave counts), the number in the matrix,
// the table column's header name and the category. Per-column codes (avf,
// greedy, local-search, comprex) run from 1 in each column, with a line for
// code 0, the missing value (an empty value), in a column that has one;
// item numbers (fpof, otey) are distinct over the whole matrix, and a
// missing value is no item (0, no line).
#pragma once

#include <cstdio>
#include <string>

#include "cli/value_names.h"

void WriteCodebookCsv(std::FILE* stream, const ValueNames& names, const CodedMatrix& codes,
                      bool items);

// Where the codebook of a matrix written to `matrixPath` goes: the path
// with ".csv" replaced by (or, without it, followed by) ".codebook.csv";
// empty for standard output ("-") and for a matrix written through a
// device or FIFO (/dev/null), which have no "beside".
std::string CodebookPath(const std::string& matrixPath);

// Refuses (ToolError) a codebook path that is the --output or the matrix
// file itself.
void CheckCodebookPath(const std::string& codebookPath, const std::string& output,
                       const std::string& matrixOutput);

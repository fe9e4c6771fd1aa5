// What the tool writes: the per-record result and the coded matrix, as CSV,
// and the files they go to.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "cli/detection_run.h"
#include "coding/table_coding.h"

// "record,flag" or "record,flag,score", then one line per record: the record
// number counted from 1 (the first record after the header is 1), the flag
// (1 = flagged) and the score with 17 significant digits, so that it reads
// back as the very same double (NaN and Inf as NaN, Inf, -Inf).
// With `order`, the lines come in that order of the records (their numbers
// unchanged), e.g. OutlyingOrder's.
void WriteResultCsv(std::FILE* stream, const DetectionResult& result,
                    const std::vector<size_t>* order = nullptr);

// The matrix handed to the module, one record per line, no header.
void WriteMatrixCsv(std::FILE* stream, const CodedMatrix& matrix);

// The detectors of the Selbrin module under the one contract of
// core/detector.h. Each truncates every entry to a value code counted per
// column (value_code.h):
//
//   DetectAvf          AVF (avf.h); scores, the lower is more outlying;
//                      with options.log the "avf " run log.
//   DetectGreedy       greedy entropy search (greedy.h); flags and the
//                      order of its picks, no scores; with options.log the
//                      "greedy " run log.
//   DetectLocalSearch  local-search entropy (local_search.h); flags only;
//                      writes no run log.
//
// Refusals: kInput for an entry that is no code (+-Inf, or truncating
// outside -2147483647 to 2147483647; value_code.h; NaN is a category of its
// own; subject kTable); kOutlierCount (subject kK) when k is below 0 or
// above N ("k must be between 0 and N (N = 5), got 6; nothing was
// computed").
#pragma once

#include <cstdint>

#include "core/detector.h"
#include "entropy/coded_table.h"
#include "entropy/learned_value_counts.h"

DetectionResult DetectAvf(const TableView& table, const DetectorOptions& options);
DetectionResult DetectGreedy(const TableView& table, const DetectorOptions& options);
DetectionResult DetectLocalSearch(const TableView& table, const DetectorOptions& options);

// The same AVF run, which also leaves in `learned` (not null) the value
// counts it scored with, unless refused: what scoring other records takes
// (learned_avf_scoring.h).
DetectionResult DetectAvf(const TableView& table, const DetectorOptions& options,
                          LearnedValueCounts* learned);
// ... and also leaves in `codes` (not null) the table as codes (coded_table.h),
// made by its counting pass: the byte columns of whole numbers as bytes, a
// copy of the others.
DetectionResult DetectAvf(const TableView& table, const DetectorOptions& options,
                          LearnedValueCounts* learned, CodedTable* codes);

// The largest k the Selbrin detectors accept for `records` records.
inline int64_t SelbrinLargestK(int64_t records) { return records; }

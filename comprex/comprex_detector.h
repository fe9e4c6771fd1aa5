// CompreX: outliers as the records that compress worst, under the contract
// of core/detector.h.
//
// After L. Akoglu, H. Tong, J. Vreeken and C. Faloutsos, "Fast and Reliable
// Anomaly Detection in Categorical Data", CIKM 2012. The table is described
// by the minimum description length principle: its columns are split into
// groups of columns that depend on one another, and each group has a code
// table of value combinations (patterns) in which the records of the table
// are written, a frequent pattern with a short code. A record's score is the
// number of bits its own encoding takes: the sum, over the groups, of the
// code lengths of the patterns that cover it. Records made of the patterns
// the table is full of cost few bits; a record whose values go together in
// a way the rest of the table does not, costs many, even when each of its
// values is common. The groups and code tables are chosen without a
// parameter: merges of groups and new patterns are kept when they shorten
// the whole description, patterns and code tables included (group_search.h,
// group_merge.h). The higher score is the more outlying; the k highest are
// flagged (FlagMostExtreme).
//
// Where this differs from the paper:
//   - a new pattern p + q replaces p and q in the covers of the records that
//     hold both, instead of every record being covered anew from the code
//     table in a fixed cover order; the covers stay partitions of each
//     record's cells, every length is exact for them, and the change one
//     pattern brings is a few terms (code_table_totals.h);
//   - the code table of a merge grows in passes over the pairs of patterns
//     that covers hold together, the most frequent first, until a pass keeps
//     none; any two patterns of the merged table may join, and a pair held
//     by one record is skipped;
//   - the description leaves out the terms no choice changes (the number of
//     records, the partition of the columns, the columns' standard codes);
//   - a merge that failed is not tried again while its two groups stay as
//     they are.
// Ties in every choice go by value codes and column numbers, never by row
// order: permuting the records permutes the scores, bit for bit.
//
// Each column is read as the Selbrin methods read it: every entry truncated
// to its value code, NaN one more category (entropy/value_code.h); a
// missing value coded 0 is one more value.
//
// Refusal: kOutlierCount when k is below 0 or above N ("k must be between 0
// and N (N = 5), got 6; nothing was computed"). options.minimumSupport and
// options.log are not used; the method writes no run log.
#pragma once

#include <cstdint>
#include <vector>

#include "core/detector.h"

DetectionResult DetectComprex(const TableView& table, const DetectorOptions& options);

// The largest k the detector accepts for `records` records.
inline int64_t ComprexLargestK(int64_t records) { return records; }

// Algorithm 3 of the Selbrin module: attribute value frequency (AVF)
// scoring. The score of a record is the mean over the attributes of the
// relative frequency of its value, (count(0, i) + ... + count(M - 1, i)) /
// (N * M), every count over all N records; the k lowest scores are the
// outliers, chosen as k passes in index order would choose them, in which a
// later record replaces a pass's candidate only when its score is strictly
// smaller (ties go to the lower index; a NaN score never replaces one, and
// a NaN candidate is never replaced). The passes are not run as such: one
// ordering of the records gives the same flags (core/flag_most_extreme.h).
//
// Counting and scoring run on dataSet.threads threads (avf_columns.h): the
// counts and every score have the same bits for every thread count.
#pragma once

#include <cstdint>

#include "entropy/categorical_data_set.h"

// Returns false, having allocated, counted and opened nothing, when k > N.
// Otherwise fills dataSet.flags and dataSet.scores (N entries each), and
// dataSet.codes when not null (AvfColumns::TakeCodes), and,
// when dataSet.logEnabled, writes the "avf " run log: "AVF Scores:", an
// empty line, then one line per record 0 to k - 1 (in index order, whatever
// its flag) with its score and flag.
bool Avf(CategoricalDataSet& dataSet, uint32_t k);

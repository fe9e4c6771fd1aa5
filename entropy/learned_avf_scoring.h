// AVF scores of records against the value counts an AVF fit learned
// (learned_value_counts.h): the scores those records would have had in the
// fit, had its counts been the ones they were scored with. Each entry is
// read as the fit reads its entries (value_code.h); a record's score is the
// sum over the attributes, in order, of the fit's count of its code (0 for a
// code the fit did not see), over N x M of the fit. Lower is more outlying.
// On the fit's own table this gives the fit's scores bit for bit.
//
// Refusals (kInput): a table whose column count is not the fit's; an entry
// that is no code (value_code.h: +-Inf, or truncating outside the 32-bit
// range), as the fit refuses it; learned counts no fit gives (offsets that do not ascend to the end of the codes,
// codes not ascending within an attribute, counts below 1 or not adding up
// to N in each attribute).
#pragma once

#include "core/record_scores.h"
#include "core/table_view.h"
#include "entropy/learned_value_counts.h"

RecordScores ScoreAvfRecords(const LearnedValueCounts& learned, const TableView& table);

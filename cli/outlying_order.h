// The records of a detection from the most outlying to the least, for
// --sort and the score plot: the order in which the method's own selection
// flags them, so that the k flagged records always come first.
//
// - Scored methods: the order of FlagMostExtreme's passes run to the end
//   (core/flag_most_extreme.h): the most extreme score first, ties by the
//   lower record; a record whose score is NaN comes where a pass reaches it
//   as its first unflagged record.
// - Greedy: its picks in the order it made them, then the other records.
// - Local search (flags alone): the flagged records, then the others.
// Within "the others" the records keep their order.
#pragma once

#include <cstddef>
#include <vector>

#include "core/detector.h"

std::vector<size_t> OutlyingOrder(const DetectionResult& result);

// Where each record stands in the order in which the scored detectors flag
// (core/flag_most_extreme.h): rank 1 is the record the first pass takes,
// rank N the one the last pass of N would take. Non-NaN scores go most
// extreme first, ties to the lower index; a pass whose first unflagged
// record scores NaN takes that record, so NaN records are ranked where the
// passes reach them.
#pragma once

#include <cstdint>
#include <vector>

#include "core/detector.h"

// ranks[r] for every record r, from 1 to scores.size().
// REQUIRES: direction is not kNone.
std::vector<uint32_t> OutlyingRanks(const std::vector<double>& scores, ScoreDirection direction);

// CompreX's search for the feature groups: every column starts as a group
// of its own; pairs of groups are tried in order of the bits they share
// (their mutual information, the highest first), and the first pair whose
// merged group (group_merge.h) is described in fewer bits than the two apart
// is merged. Then the order is made anew, and the search stops when no pair
// shortens the description.
//
// A pair that failed is not tried again while both groups stay as they are:
// the merge of the same two groups gives the same length. So the search
// tries each pair of groups at most once, about M^2 / 2 merges in all for M
// columns, each linear in the records up to sorting.
#pragma once

#include <vector>

#include "comprex/feature_group.h"
#include "comprex/value_columns.h"

class Interruption;

// The groups in ascending order of their first column. Asks `interruption`
// (null: never stops) before every merge it tries.
std::vector<FeatureGroup> SearchGroups(const ColumnValues& values, Interruption* interruption);

// Merging two feature groups into one, CompreX's step: the merged code table
// starts as the union of the two (each record keeps both covers, now written
// with one code table) and grows by joined patterns p + q, for pairs of
// patterns that covers hold together. In each pass every such pair is tried
// once, the pairs held by the most records first; a pair is kept when it
// shortens the merged group's description length, and then p + q replaces p
// and q in the covers of the records that hold both. The passes go on until
// one keeps no pair.
//
// A pair held by a single record is not tried: its pattern would cost more
// to describe than its one use saves.
#pragma once

#include "comprex/feature_group.h"
#include "comprex/value_columns.h"

// The merged group; its patterns that no cover uses any more are dropped.
FeatureGroup MergeGroups(const FeatureGroup& a, const FeatureGroup& b);

// RecordScores: the scores of given records against what a fit learned
// (FPOF, Otey and AVF can score records they were not fitted on), in the
// fit's direction, or the refusal that kept them from being computed.
#pragma once

#include <vector>

#include "core/detector.h"

struct RecordScores {
  Refusal refusal;
  std::vector<double> scores;  // one per record; empty after a refusal
  ScoreDirection direction = ScoreDirection::kNone;

  bool Refused() const { return refusal.kind != RefusalKind::kNone; }
};

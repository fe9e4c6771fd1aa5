// The frame of every Selbrin detector around its method (the data set bound
// to the table, the run log routed, the k range checked, the method timed,
// its arrays handed on), for a method given by the caller: the detectors of
// selbrin_detectors.h are this frame around Avf, Greedy and LocalSearch, and
// the tests and benchmarks put the reference methods in it. The doors call
// selbrin_detectors.h.
#pragma once

#include <cstdint>

#include "core/detector.h"

class CategoricalDataSet;
class CodedTable;
struct LearnedValueCounts;

// A Selbrin method: false, having computed nothing, when k > N; throws
// EntryNotACode (value_code.h) for an entry that is no code.
using SelbrinMethod = bool (*)(CategoricalDataSet& dataSet, uint32_t k);

// With `learned` (not null), a run that is not refused also leaves there the
// value counts of the data set's tables as the method left them (AVF's are
// over every record); with `codes`, a method that codes the table as it
// reads it (Avf) leaves those codes there.
DetectionResult DetectByMethod(SelbrinMethod method, ScoreDirection direction,
                               const TableView& table, const DetectorOptions& options,
                               LearnedValueCounts* learned = nullptr, CodedTable* codes = nullptr);

// --plot FILE.png|.svg: the scores of a run sorted from the most outlying,
// the cut after the k flagged records and, with a --label, the records of
// the outlier class marked. Drawn by gnuplot, run as a child process
// (platform/child_program.h, no shell): the script and its data go to its
// standard input, the image comes from its standard output into the
// caller's file (an OutputFile, so that a failed plot replaces nothing).
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "core/detector.h"

enum class PlotFormat { kPng, kSvg };

// The picture's size in pixels (an SVG's width and height).
constexpr int kPlotWidth = 800;
constexpr int kPlotHeight = 500;

// The format a --plot file name asks for by its ending (.png, .svg, in any
// case); a ToolError for another.
PlotFormat PlotFormatOf(const std::string& path);

struct ScorePlot {
  std::string method;  // as titles name it: "FPOF"
  std::string source;  // the input, for the title
  size_t k = 0;
  // With a label: per record, whether it is of the outlier class, and how
  // the legend names the class ("class = republican"). Empty: no label.
  std::vector<bool> inClass;
  std::string outlierClass;
};

// The gnuplot script, its data inline. REQUIRES: the result has scores.
std::string ScorePlotScript(const DetectionResult& result, const ScorePlot& plot,
                            PlotFormat format);

// Runs gnuplot on `script`, the image written to `image`; `path` names the
// file in messages. ToolErrors: gnuplot not found, failed, or wrote nothing.
void RunGnuplot(const std::string& script, std::FILE* image, const std::string& path);

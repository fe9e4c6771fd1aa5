// korvath-outliers: the outlier methods of Korvath and Selbrin for CSV
// tables, calling the detectors of both cores directly.
#include "cli/outliers_tool.h"
#include "platform/binary_stdio.h"

int main(int argc, char** argv) {
  UseBinaryStandardStreams();
  return RunOutliersTool(argc, argv);
}

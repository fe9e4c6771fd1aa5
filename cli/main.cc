// korvath-outliers: the outlier methods of Korvath and Selbrin for CSV
// tables, run through the modules' own entry points on the standalone host.
#include "cli/outliers_tool.h"

int main(int argc, char** argv) { return RunOutliersTool(argc, argv); }

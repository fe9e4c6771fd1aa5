// The tool's --threads option: how many worker threads the detectors may
// use for counting, scoring and AVF (DetectorOptions::threads). Every count
// gives the same flags and score bits; only the time changes.
#pragma once

#include <string>

// The default: the cores the system reports (1 when it reports none).
int DefaultThreadCount();

// The count `text` gives: a whole number from 1 to 1024, else a ToolError
// "--threads TEXT: expected ...". An empty text is the default.
int ParseThreadCount(const std::string& text);

// TableView: a caller's table as the detectors read it, in place and never
// copied: rows x columns doubles, column-major (entry (r, c) at
// values[r + c * rows]), as MATLAB, Octave and Fortran-ordered numpy arrays
// hold them. The caller owns the storage and keeps it alive for the call.
#pragma once

#include <cstddef>
#include <cstdint>

struct TableView {
  const double* values = nullptr;
  uint32_t rows = 0;     // N, the records
  uint32_t columns = 0;  // M, the attributes

  double At(uint32_t row, uint32_t column) const {
    return values[static_cast<size_t>(row) + static_cast<size_t>(column) * rows];
  }
};

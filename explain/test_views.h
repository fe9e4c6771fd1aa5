// The tests' tables: column-major values viewed as a detector reads them.
#pragma once

#include <cstdint>
#include <vector>

#include "core/table_view.h"

namespace explaintest {

// REQUIRES: values outlives the view and holds rows x columns entries.
inline TableView View(const std::vector<double>& values, uint32_t rows, uint32_t columns) {
  TableView table;
  table.values = values.data();
  table.rows = rows;
  table.columns = columns;
  return table;
}

}  // namespace explaintest

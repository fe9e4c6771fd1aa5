/*
 * Turns the columns of a data frame into one Fortran-ordered table of doubles, with the category
 * strings that belong to the codes. Each column arrives as a tuple whose first element names its
 * kind: strings, integer keys or values read as they are. CodeFrame numbers the categories afresh
 * and returns them, with None for columns read as they are; CodeFrameWith takes that list back and
 * puts new data into the fitted numbering. Both can finally replace the codes by item numbers,
 * which needs categories for every column.
 */
#include "frame_coding_call.h"

#include <Python.h>
#include <pybind11/stl.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "as_is_columns.h"
#include "coding/category_recoding.h"
#include "coding/key_column_coding.h"
#include "coding/table_coding.h"

namespace korvath_python {

namespace {

using Categories = std::vector<std::string>;

std::string ColumnName(size_t j) { return "column " + std::to_string(j) + " of X"; }

// One column of cells as the coding reads them: views of the UTF-8 text of
// str objects the column holds or keeps alive.
class StringColumn final : public CategoryTable {
 public:
  StringColumn(const py::tuple& column, size_t rows, size_t j);
  size_t CategoryRows() const override { return cells_.size(); }
  std::string_view CategoryCell(size_t row, size_t) const override { return cells_[row]; }

 private:
  // The views do not own their text. For cells that are str it belongs to objects in the column's
  // array, so the column has to outlive this object.
  std::vector<std::string_view> cells_;
  std::vector<py::object> made_;  // the str() of cells that are not str
};

StringColumn::StringColumn(const py::tuple& column, size_t rows, size_t j) {
  const py::array cells = column[1].cast<py::array>();
  // ensure() returns a null object instead of throwing when the conversion fails, so the check
  // below can report the column's name.
  const auto missing = py::array_t<uint8_t, py::array::c_style | py::array::forcecast>::ensure(column[2]);
  if (cells.dtype().kind() != 'O' || cells.ndim() != 1 ||
      static_cast<size_t>(cells.shape(0)) != rows || !missing ||
      static_cast<size_t>(missing.size()) != rows) {
    throw py::value_error(ColumnName(j) + ": a strings column takes an object array and its "
                          "missing flags, one per record");
  }
  // The array may be a slice of a larger one, so cells are reached through the stride: at a stride
  // of 16 bytes, cell 3 lies 48 bytes after the base.
  const char* base = static_cast<const char*>(cells.data());
  const py::ssize_t stride = cells.strides(0);
  cells_.resize(rows);
  for (size_t i = 0; i < rows; ++i) {
    // A missing cell is not looked at, so whatever marker it holds is not turned into text and
    // does not become a category.
    if (missing.data()[i] != 0) continue;  // missing: the empty view
    PyObject* cell = *reinterpret_cast<PyObject* const*>(base + stride * static_cast<py::ssize_t>(i));
    if (!PyUnicode_Check(cell)) {
      // The new str has no other owner, so it is kept here. Growing made_ moves the handles, not
      // the str objects, and earlier views stay valid. The integer 5 and the string "5" give the
      // same text.
      made_.push_back(py::str(py::handle(cell)));
      cell = made_.back().ptr();
    }
    Py_ssize_t size = 0;
    const char* text = PyUnicode_AsUTF8AndSize(cell, &size);
    // Fails for text that has no UTF-8 form, such as a lone surrogate; Python's error is passed
    // on.
    if (text == nullptr) throw py::error_already_set();
    cells_[i] = std::string_view(text, static_cast<size_t>(size));
  }
}

// Without names a key's category is its decimal text. With names the key is a position in that
// list.
struct KeyColumn {
  py::array_t<int64_t> keys;
  py::array_t<uint8_t> missing;  // empty: none missing
  std::optional<Categories> names;
};

// Reads the parts (kind, keys, missing flags or None, names or None) and checks the lengths here,
// because CodeKeyColumn gets bare pointers and trusts the row count.
KeyColumn ReadKeys(const py::tuple& column, size_t rows, size_t j) {
  KeyColumn keys;
  const auto values = py::array_t<int64_t, py::array::c_style | py::array::forcecast>::ensure(column[1]);
  if (!values || values.ndim() != 1 || static_cast<size_t>(values.shape(0)) != rows) {
    throw py::value_error(ColumnName(j) + ": a keys column takes one integer per record");
  }
  keys.keys = values;
  if (!column[2].is_none()) {
    keys.missing = py::array_t<uint8_t, py::array::c_style | py::array::forcecast>::ensure(column[2]);
    if (!keys.missing || static_cast<size_t>(keys.missing.size()) != rows) {
      throw py::value_error(ColumnName(j) + ": the missing flags must be one per record");
    }
  }
  if (!column[3].is_none()) keys.names = column[3].cast<Categories>();
  return keys;
}

// The category strings of the keys in code order.
Categories NamesOf(const std::vector<int64_t>& order, const KeyColumn& keys, size_t j) {
  Categories names;
  names.reserve(order.size());
  // Position in the result equals position in `order`: the keys {2, 0} with the names {a, b, c}
  // give {c, a}, and without names {2, 0} as text. A negative key is an error only when there are
  // names.
  for (const int64_t key : order) {
    if (!keys.names) {
      names.push_back(std::to_string(key));
    } else if (key < 0 || static_cast<uint64_t>(key) >= keys.names->size()) {
      throw py::value_error(ColumnName(j) + ": the key " + std::to_string(key) +
                            " has no name among the " + std::to_string(keys.names->size()));
    } else {
      names.push_back((*keys.names)[static_cast<size_t>(key)]);
    }
  }
  return names;
}

// Writes the codes to `out` without the GIL. The names are looked up after the scope. A null
// pointer tells the coder that no key is missing.
Categories CodeKeys(const KeyColumn& keys, size_t rows, size_t j, double* out) {
  std::vector<int64_t> order;
  {
    py::gil_scoped_release release;
    order = CodeKeyColumn(keys.keys.data(), keys.missing.size() == 0 ? nullptr : keys.missing.data(),
                          rows, out);
  }
  return NamesOf(order, keys, j);
}

// Codes column 0, the only one a StringColumn has, and copies its codes into the table's column at
// `out`. The cells have to stay alive until this returns.
Categories CodeStrings(const StringColumn& cells, double* out) {
  CategoryCoding coding;
  {
    py::gil_scoped_release release;
    coding = CodeColumns(cells, {0});
    std::copy(coding.codes.values.begin(), coding.codes.values.end(), out);
  }
  return std::move(coding.categories[0]);
}

// An "as_is" column the fit cannot read as codes: coded as keys.
Categories CodeAsKeys(const AsIsColumn& column, size_t rows, size_t j, double* out) {
  // Signed and unsigned integers pass; floats and booleans are refused. The KeyColumn below leaves
  // flags and names unset, so nothing is missing and the categories are decimal texts.
  if (column.values.dtype().kind() != 'i' && column.values.dtype().kind() != 'u') {
    throw py::type_error(ColumnName(j) + ": only integer columns are read as they are");
  }
  KeyColumn keys;
  keys.keys = py::array_t<int64_t, py::array::c_style | py::array::forcecast>::ensure(column.values);
  return CodeKeys(keys, rows, j, out);
}

// Checks the form of a description, stores its kind in `kind` and returns it as a tuple. The
// length test comes before element 0 is read and also lets RowsOf read element 1.
py::tuple Descriptor(const py::handle& column, size_t j, std::string& kind) {
  if (!py::isinstance<py::tuple>(column) || py::len(column) < 2 ||
      !py::isinstance<py::str>(column[py::int_(0)])) {
    throw py::value_error(ColumnName(j) + ": expected a (kind, ...) column description");
  }
  py::tuple described = py::reinterpret_borrow<py::tuple>(column);
  kind = described[0].cast<std::string>();
  // The number of parts each kind must have. An unknown kind gives 0 and is refused whatever its
  // length; ("keys", values, None) is refused because it has 3 parts instead of 4.
  const size_t expected = kind == "strings" ? 3 : kind == "keys" ? 4 : kind == "as_is" ? 2 : 0;
  if (expected == 0 || py::len(described) != expected) {
    throw py::value_error(ColumnName(j) + ": no column description (\"" + kind + "\", ...) of " +
                          std::to_string(py::len(described)) + " parts");
  }
  return described;
}

// The first column sets the number of rows for the whole table; strings and keys columns of
// another length are refused when they are read.
size_t RowsOf(const py::list& columns) {
  if (columns.empty()) throw py::value_error("X has no columns to code");
  std::string kind;
  const py::tuple first = Descriptor(columns[0], 0, kind);
  return static_cast<size_t>(py::len(first[1]));
}

// Codes column j into `out` (rows entries) and returns its categories, or
// nothing for an as-is column that reads as codes (asIs collects those).
std::optional<Categories> CodeColumn(const py::handle& column, size_t rows, size_t j, double* out,
                                     std::vector<AsIsColumn>& asIs) {
  std::string kind;
  const py::tuple described = Descriptor(column, j, kind);
  // The temporary StringColumn lives until the end of this statement and `described` keeps the
  // column's array alive, so the views hold while the cells are coded.
  if (kind == "strings") return CodeStrings(StringColumn(described, rows, j), out);
  if (kind == "keys") return CodeKeys(ReadKeys(described, rows, j), rows, j, out);
  // Nothing is written to `out` yet: as-is columns are only collected, and the caller copies them
  // together later.
  asIs.push_back(AsIsColumn{described[1].cast<py::array>(), j});
  return std::nullopt;
}

// Replaces the codes of `table` by item numbers over `categories`.
void ToItemNumbers(double* table, size_t rows, const std::vector<Categories>& categories) {
  // Works on a copy of the table, since ItemNumbers takes a whole coding and returns a new matrix.
  // `categories` needs one entry per table column in column order, as its size is used as the
  // width.
  py::gil_scoped_release release;
  CategoryCoding coding;
  coding.categories = categories;
  coding.codes.rows = rows;
  coding.codes.columns = categories.size();
  coding.codes.values.assign(table, table + rows * categories.size());
  const CodedMatrix items = ItemNumbers(coding);
  std::copy(items.values.begin(), items.values.end(), table);
}

// Fortran order makes each column contiguous, so column j starts at j * rows; with 100 rows,
// column 2 starts at 200. The entries are uninitialised until the columns are written.
py::array_t<double> NewTable(size_t rows, size_t columns) {
  return py::array_t<double, py::array::f_style>(
      {static_cast<py::ssize_t>(rows), static_cast<py::ssize_t>(columns)});
}

}  // namespace

py::tuple CodeFrame(const py::list& columns, bool items) {
  const size_t rows = RowsOf(columns);
  const size_t width = columns.size();
  py::array_t<double> table = NewTable(rows, width);
  double* values = table.mutable_data();
  std::vector<std::optional<Categories>> categories(width);
  std::vector<AsIsColumn> asIs;
  for (size_t j = 0; j < width; ++j) {
    categories[j] = CodeColumn(columns[j], rows, j, values + j * rows, asIs);
  }
  // Item numbers need the categories of every column. Checking before the copy also ensures that
  // `coded` below has one entry per column.
  if (items && !asIs.empty()) {
    throw py::value_error("the itemset methods code every column; none is read as it is");
  }
  CopyAsIsColumns(asIs, rows, values);
  for (const AsIsColumn& column : asIs) {
    // The flag is looked at only after CopyAsIsColumns has run. A column that does not read as
    // codes is coded as keys over the same place in the table and gets categories after all.
    if (!column.codes) {
      categories[column.target] = CodeAsKeys(column, rows, column.target, values + column.target * rows);
    }
  }
  py::list names;
  std::vector<Categories> coded;
  for (std::optional<Categories>& column : categories) {
    if (column) {
      // Cast first, moved second: the Python list needs the strings before they are given away to
      // `coded`.
      names.append(py::cast(*column));
      if (items) coded.push_back(std::move(*column));
    } else {
      names.append(py::none());
    }
  }
  if (items) ToItemNumbers(values, rows, coded);
  return py::make_tuple(table, names);
}

py::array_t<double> CodeFrameWith(const py::list& columns, const py::list& categories,
                                  bool items) {
  const size_t rows = RowsOf(columns);
  const size_t width = columns.size();
  if (categories.size() != width) {
    throw py::value_error("X has " + std::to_string(width) + " columns; the fit had " +
                          std::to_string(categories.size()));
  }
  py::array_t<double> table = NewTable(rows, width);
  double* values = table.mutable_data();
  std::vector<Categories> fitted;
  std::vector<AsIsColumn> asIs;
  // Decides what becomes of a category the fit did not have: no item for the itemset methods, a
  // code of its own otherwise.
  const UnseenCategory unseen = items ? UnseenCategory::kNoItem : UnseenCategory::kCodeOfItsOwn;
  for (size_t j = 0; j < width; ++j) {
    double* out = values + j * rows;
    const bool readAsIs = categories[j].is_none();
    std::optional<Categories> fresh = CodeColumn(columns[j], rows, j, out, asIs);
    // None in `categories` means the fit read the column as it is, and an empty `fresh` means the
    // new column is described that way; the two must agree. An integer column that the fit ended
    // up coding as keys therefore has to come as a keys column here.
    if (readAsIs != !fresh) {
      throw py::value_error(ColumnName(j) + (readAsIs ? ": the fit read it as it is"
                                                      : ": the fit coded its categories"));
    }
    if (readAsIs) continue;
    fitted.push_back(categories[j].cast<Categories>());
    CategoryCoding coding;
    // The column was just coded in the order of the new data. Recoding matches the strings, so if
    // the fit had {a, b} and the new data gives {b, a}, each cell gets the code its text had in
    // the fit.
    coding.categories = {std::move(*fresh)};
    coding.codes.rows = rows;
    coding.codes.columns = 1;
    {
      py::gil_scoped_release release;
      coding.codes.values.assign(out, out + rows);
      const CategoryCoding recoded = RecodeWithCategories(coding, {fitted.back()}, unseen);
      std::copy(recoded.codes.values.begin(), recoded.codes.values.end(), out);
    }
  }
  if (items && !asIs.empty()) {
    throw py::value_error("the itemset methods code every column; none is read as it is");
  }
  CopyAsIsColumns(asIs, rows, values);
  // With `items` set no column was read as it is, so `fitted` has one entry per column. The
  // numbers come from the fit's categories, not from those of the new data.
  if (items) ToItemNumbers(values, rows, fitted);
  return table;
}

}  // namespace korvath_python

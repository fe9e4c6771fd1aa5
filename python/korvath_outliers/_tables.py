"""X as the cores read it: a Fortran-ordered float64 table.

A numpy array is read as the MEX files read their matrix: its numbers as
they are (FPOF and Otey take every positive entry, truncated, as an item
whatever its column; AVF, greedy and local search count each column's
truncated codes). A Fortran-ordered float64 array is handed over in place,
any other real array converted once.

A pandas DataFrame is coded as the command-line tool codes a CSV file,
through the same coding library (the extension's code_frame): each column's
categories get codes 1, 2, ... in the order of their first appearance, a
missing value (None, NaN, pd.NA, an empty string) code 0, a category of its
own for AVF, greedy and local search and no item for FPOF and Otey, whose
items are the (column, category) pairs. A cell's category is its str(),
with exceptions that keep equal numbers equal: integer, boolean and
categorical columns are coded from their values without writing them out,
and a float that is a whole number is the integer it equals (1.0 is the
category of 1; a float column of whole numbers, as pandas reads an integer
column with missing values, is coded as those integers). For AVF only, an integer column is
read as it is, its integers serving as the codes (AVF counts each column's
values and depends on nothing else, so no recoding is needed).

The fitted estimator keeps the codebook: the columns and each one's
category strings, with which other records are coded later (a category the
fit did not see is no item, or a code that the fit counted 0 times).
"""

import numpy as np
import pandas as pd

from . import _core


class Codebook:
    """How a fit coded a DataFrame.

    columns: the column labels, in order; categories: per column the list
    of its category strings (code c at entry c - 1), or None for a column
    read as it is.
    """

    def __init__(self, columns, categories):
        self.columns = list(columns)
        self.categories = list(categories)


def check_real_table(array, argument, library, frames):
    """Raise unless `array` (a numpy or dask array) is a table of real numbers.

    `library` names the array's kind in the message ("numpy"), `frames` the
    DataFrames that would have their categories coded instead ("pandas").
    """
    if array.ndim != 2:
        raise ValueError(f"{argument} must be a two-dimensional table (records x columns), "
                         f"got an array of {array.ndim} dimension(s)")
    if array.dtype.kind not in "biuf":
        raise TypeError(f"{argument}: a {library} array must hold real numbers (bool, integer "
                        f"or float), got dtype {array.dtype}; pass a {frames} DataFrame to have "
                        f"categories coded")


def _numpy_table(X, argument):
    array = np.asarray(X)
    check_real_table(array, argument, "numpy", "pandas")
    return np.asfortranarray(array, dtype=np.float64)


def _strings(column):
    cells = np.ascontiguousarray(column.to_numpy(dtype=object))
    return ("strings", cells, column.isna().to_numpy(dtype=bool))


def _whole_floats(column):
    """A float column of whole numbers as keys, or None."""
    values = column.to_numpy(dtype=np.float64, na_value=np.nan)
    missing = np.isnan(values)
    present = values[~missing]
    if not np.all((present == np.trunc(present)) & (np.abs(present) < 2.0**63)):
        return None
    return ("keys", np.where(missing, 0.0, values).astype(np.int64), missing, None)


def _floats(column):
    """A float column with fractions as strings, its whole numbers written
    as the integers they are (1.0 as "1", the category of the integer 1)."""
    values = column.to_numpy(dtype=np.float64, na_value=np.nan)
    with np.errstate(invalid="ignore"):
        whole = (values == np.trunc(values)) & (np.abs(values) < 2.0**63)
    cells = values.astype(object)
    cells[whole] = values[whole].astype(np.int64).astype(object)
    return ("strings", cells, np.isnan(values))


def _describe(column, *, items, integers_as_codes):
    """The column as code_frame takes it."""
    dtype = column.dtype
    if isinstance(dtype, pd.CategoricalDtype):
        codes = column.cat.codes.to_numpy().astype(np.int64)
        names = [str(category) for category in column.cat.categories]
        # A category whose string is empty is missing, as an empty cell is.
        empty = np.array([name == "" for name in names] + [True])
        return ("keys", codes, empty[codes], names)
    # numpy's integer and boolean columns hold no missing value; pandas'
    # nullable ones may.
    nullable = isinstance(dtype, pd.api.extensions.ExtensionDtype)
    missing = column.isna().to_numpy(dtype=bool) if nullable else None
    if missing is not None and not missing.any():
        missing = None
    if pd.api.types.is_bool_dtype(dtype):
        return ("keys", column.to_numpy(dtype=np.int64, na_value=0), missing, ["False", "True"])
    if pd.api.types.is_integer_dtype(dtype):
        if missing is not None:
            return ("keys", column.to_numpy(dtype=np.int64, na_value=0), missing, None)
        values = column.to_numpy(dtype=np.int64) if nullable else column.to_numpy()
        if integers_as_codes and not items:
            return ("as_is", values)
        if values.dtype == np.uint64:
            return _strings(column)
        return ("keys", values.astype(np.int64, copy=False), None, None)
    if pd.api.types.is_float_dtype(dtype):
        whole = _whole_floats(column)
        return whole if whole is not None else _floats(column)
    return _strings(column)


def _as_is(column, name):
    """A column the fit read as it is: its numbers, any that is not one of
    the integers the fit could have read (a fraction, a missing value, one
    beyond 32 bits) made NaN, which no such column holds: a value the fit
    counted 0 times."""
    if not (pd.api.types.is_numeric_dtype(column.dtype)
            and not isinstance(column.dtype, pd.CategoricalDtype)):
        raise ValueError(f"X: column {name!r} must hold numbers: the fit read its integers "
                         f"as they are, got dtype {column.dtype}")
    values = column.to_numpy(dtype=np.float64, na_value=np.nan)
    with np.errstate(invalid="ignore"):
        unseen = ~((values == np.trunc(values)) & (np.abs(values) < 2.0**31))
    return ("as_is", np.where(unseen, np.nan, values))


def _frame_columns(X):
    return [X.iloc[:, j] for j in range(X.shape[1])]


def fit_table(X, *, items, integers_as_codes):
    """(table, codebook) for a fit: the codebook is None for a numpy array."""
    if not isinstance(X, pd.DataFrame):
        return _numpy_table(X, "X"), None
    if X.shape[0] == 0 or X.shape[1] == 0:
        raise ValueError(f"X must have at least one record and one column, got a DataFrame "
                         f"of shape {X.shape}")
    columns = [_describe(column, items=items, integers_as_codes=integers_as_codes)
               for column in _frame_columns(X)]
    table, categories = _core.code_frame(columns, items=items)
    return table, Codebook(X.columns, categories)


def _same_columns(X, codebook):
    """X's columns in the fit's order, found by name."""
    fitted = codebook.columns
    given = list(X.columns)
    if given == fitted:
        return X
    missing = [name for name in fitted if name not in given]
    extra = [name for name in given if name not in fitted]
    if missing or extra or len(set(fitted)) != len(fitted) or len(given) != len(fitted):
        raise ValueError(f"X must have the columns of the fit {fitted!r}; missing: {missing!r}, "
                         f"not in the fit: {extra!r}")
    return X.loc[:, fitted]


def new_table(X, codebook, *, items, n_features):
    """The table of other records, coded as the fit coded its own."""
    if codebook is None:
        if isinstance(X, pd.DataFrame):
            raise TypeError("X: the estimator was fitted on a numpy array; pass a numpy array "
                            "of the same columns")
        table = _numpy_table(X, "X")
        if table.shape[1] != n_features:
            raise ValueError(f"X has {table.shape[1]} columns; the fit had {n_features}")
        return table
    if not isinstance(X, pd.DataFrame):
        raise TypeError("X: the estimator was fitted on a DataFrame; pass a DataFrame with "
                        "the same columns, to be coded with the fit's categories")
    X = _same_columns(X, codebook)
    columns = []
    for name, column, categories in zip(codebook.columns, _frame_columns(X), codebook.categories):
        if categories is None:
            columns.append(_as_is(column, name))
        else:
            columns.append(_describe(column, items=items, integers_as_codes=False))
    return _core.code_frame_with(columns, codebook.categories, items=items)

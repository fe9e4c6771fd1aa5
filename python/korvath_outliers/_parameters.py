"""Checks of the estimators' parameters, and the number of outliers k.

Each check raises TypeError for a value of the wrong type and ValueError for
one out of range, naming the parameter and what it takes.
"""

import math
import numbers
import os

import numpy as np

# PyOD's default share of outliers, taken when neither n_outliers nor
# contamination is given.
DEFAULT_CONTAMINATION = 0.1


def _shown(value):
    return f"{value!r} ({type(value).__name__})"


def check_fraction(name, value):
    """A real number from 0 to 1, as a float."""
    if isinstance(value, bool) or not isinstance(value, numbers.Real):
        raise TypeError(f"{name} must be a number from 0 to 1, got {_shown(value)}")
    value = float(value)
    if not 0.0 <= value <= 1.0:  # NaN fails too
        raise ValueError(f"{name} must be a number from 0 to 1, got {value!r}")
    return value


def check_min_support(method, value):
    """The minimum support of FPOF and Otey, which has no default."""
    if value is None:
        raise ValueError(
            f"min_support: {method} needs a minimum support, the fraction of the records "
            f"with at least one value that a frequent itemset must reach "
            f"(e.g. {method}(min_support=0.4))")
    return check_fraction("min_support", value)


def check_flag(name, value):
    """A bool (numpy's included)."""
    if not isinstance(value, (bool, np.bool_)):
        raise TypeError(f"{name} must be True or False, got {_shown(value)}")
    return bool(value)


def check_log_dir(value):
    """The folder run logs go to: None (the current folder) or an existing folder."""
    if value is None:
        return None
    if not isinstance(value, (str, os.PathLike)):
        raise TypeError(f"log_dir must be a folder's path or None, got {_shown(value)}")
    path = os.fspath(value)
    if not os.path.isdir(path):
        raise ValueError(f"log_dir must be an existing folder, got {path!r}")
    return os.fsencode(path)


def check_memory_budget(value):
    """The miner's memory budget in bytes, 0 for the core's default."""
    if value is None:
        return 0
    if isinstance(value, bool) or not isinstance(value, numbers.Integral):
        raise TypeError(f"memory_budget must be a whole number of bytes or None, got {_shown(value)}")
    if not 1 <= value < 2**64:
        raise ValueError(f"memory_budget must be at least 1 byte (None: a quarter of the "
                         f"machine's memory), got {value}")
    return int(value)


def check_n_jobs(value):
    """The worker threads n_jobs asks for, scikit-learn's way: a positive
    count as it is, -1 every core, -2 all but one and so on; None is every
    core too (as the command line's default)."""
    if value is None:
        value = -1
    if isinstance(value, (bool, np.bool_)) or not isinstance(value, numbers.Integral):
        raise TypeError(f"n_jobs must be a whole number of threads or None, got {_shown(value)}")
    cores = os.cpu_count() or 1
    threads = int(value) if value > 0 else cores + 1 + int(value)
    if value == 0 or threads < 1:
        raise ValueError(f"n_jobs must be at least 1, or -1 (every core) down to -{cores} "
                         f"(one thread on {cores} cores), or None, got {value}")
    return min(threads, 1024)


def outlier_count(n_outliers, contamination, records):
    """k and the words that name where it came from, for the core's refusal.

    k is n_outliers when given, else ceil(contamination x N), the product
    rounded to 9 decimals first so that 0.07 x 100 gives 7, not 8
    (contamination defaults to 0.1). Whether k suits the method is the
    core's rule, which refuses it naming this source.
    """
    if n_outliers is not None and contamination is not None:
        raise ValueError(f"give n_outliers or contamination, not both (got n_outliers="
                         f"{n_outliers!r}, contamination={contamination!r})")
    if n_outliers is not None:
        if isinstance(n_outliers, bool) or not isinstance(n_outliers, numbers.Integral):
            raise TypeError(f"n_outliers must be a whole number, got {_shown(n_outliers)}")
        if not 0 <= n_outliers < 2**63:
            raise ValueError(f"n_outliers must be 0 or more (and below 2^63), got {n_outliers}")
        return int(n_outliers), f"n_outliers={int(n_outliers)}"
    given = contamination is not None
    fraction = check_fraction("contamination",
                              contamination if given else DEFAULT_CONTAMINATION)
    k = math.ceil(round(fraction * records, 9))
    source = f"contamination={fraction!r}" if given else f"the default contamination={fraction!r}"
    return k, f"{source} gives k = ceil({fraction!r} x {records}) = {k}"

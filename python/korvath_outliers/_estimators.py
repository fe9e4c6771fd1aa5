"""The five estimators: FPOF and Otey (the Korvath module's methods), AVF,
greedy and local search (the Selbrin module's)."""

from ._detector import _Detector, _NamesItemsets, _ScoresOtherRecords, _Transductive
from ._explanations import _Explains


class FPOF(_Explains, _NamesItemsets, _ScoresOtherRecords, _Detector):
    """FPOF, the frequent-pattern outlier factor (He, Xu, Huang and Deng, 2005).

    Mines the frequent itemsets of the table at the minimum support; a
    record's score is the sum of the supports (as fractions of N) of the
    frequent itemsets it contains, divided by their number. The k records
    with the lowest scores are flagged: they match few of the table's
    frequent patterns. With no frequent itemset every score is NaN and the
    first k records are flagged.

    An item is a (column, category) pair of a DataFrame, a missing value no
    item; a numpy array is read as the MEX file reads its matrix, every
    positive entry (truncated) an item whatever its column.

    Parameters
    ----------
    min_support : float
        The minimum support of a frequent itemset, a fraction from 0 to 1 of
        the records with at least one item. Required. Too high and few
        itemsets are frequent; too low and mining time and memory grow
        quickly.
    n_outliers : int, optional
        k, the number of records to flag, from 0 to N - 1. Give it or
        contamination, not both.
    contamination : float, optional
        k as a share of the N records: k = ceil(contamination x N), the
        product rounded to 9 decimals first (so 0.07 x 100 gives 7). From
        0 to 1, and k must stay below N; 0.1 when neither it nor n_outliers
        is given.
    verbose : bool, default False
        Print the miner's progress lines to standard output. Otherwise they
        go to the logger ``korvath_outliers`` at level INFO.
    log : bool, default False
        Write the run log, ``fimFPOF <local time>.txt``.
    log_dir : str or path, optional
        The folder the run log goes to (default: the current folder).
    memory_budget : int, optional
        The miner's memory budget in bytes (default: a quarter of the
        machine's memory). Mining that would pass it raises MemoryError.
    n_jobs : int, optional
        The worker threads for counting, scoring and AVF: None or -1 for
        every core, -2 for all but one, and so on (note: None means every
        core here, as the command line's default does). The results are the
        same bits for every count.

    Attributes
    ----------
    labels_ : numpy.ndarray of int32, shape (n_records,)
        1 for the k flagged records, 0 for the others.
    scores_ : numpy.ndarray of float64, shape (n_records,)
        FPOF's own scores, lower is more outlying.
    decision_scores_ : numpy.ndarray of float64, shape (n_records,)
        -scores_: higher is more outlying.
    threshold_ : float
        The lowest decision score among the flagged records (inf when none
        is flagged); predict labels 1 what reaches it.
    n_outliers_ : int
        k.
    n_itemsets_ : int
        The number of frequent itemsets.
    largest_itemset_ : int
        The size of the largest.
    milliseconds_ : float
        The core's own time for the method.
    n_features_in_ : int
        The number of columns.
    feature_names_in_ : numpy.ndarray of str
        The DataFrame's column names (when they are all strings).
    categories_ : list of numpy.ndarray or None
        Per DataFrame column, its categories in code order (the codebook);
        None for a numpy array.

    Examples
    --------
    >>> import pandas as pd
    >>> from korvath_outliers import FPOF
    >>> X = pd.DataFrame({"colour": ["red", "red", "red", "red", "blue"],
    ...                   "shape": ["round", "round", "round", "square", "square"]})
    >>> fpof = FPOF(min_support=0.4, n_outliers=1).fit(X)
    >>> fpof.labels_
    array([0, 0, 0, 0, 1], dtype=int32)
    >>> fpof.scores_
    array([0.5, 0.5, 0.5, 0.3, 0.1])
    >>> fpof.predict(pd.DataFrame({"colour": ["red", "green"], "shape": ["round", "triangle"]}))
    array([0, 1], dtype=int32)
    >>> fpof.frequent_itemsets()  # doctest: +NORMALIZE_WHITESPACE
    [((('shape', 'square'),), 2), ((('shape', 'round'),), 3), ((('colour', 'red'),), 4),
     ((('colour', 'red'), ('shape', 'round')), 3)]
    """

    _method = "fpof"
    _title = "FPOF"
    _itemsets = True

    def __init__(self, min_support=None, n_outliers=None, contamination=None, *,
                 verbose=False, log=False, log_dir=None, memory_budget=None, n_jobs=None):
        self.min_support = min_support
        self.n_outliers = n_outliers
        self.contamination = contamination
        self.verbose = verbose
        self.log = log
        self.log_dir = log_dir
        self.memory_budget = memory_budget
        self.n_jobs = n_jobs


class Otey(_Explains, _NamesItemsets, _ScoresOtherRecords, _Detector):
    """Otey's method (Otey, Ghoting and Parthasarathy, 2006).

    Mines the frequent itemsets of the table at the minimum support; a
    record's score counts the subsets of its values that are not frequent,
    each weighted by one over its size: for each size t, C(M, t) less the
    frequent t-itemsets the record contains, M the number of columns. The k
    records with the highest scores are flagged: many combinations of their
    values are rare. At most 66 columns.

    Items are read as FPOF reads them: (column, category) pairs of a
    DataFrame, positive entries of a numpy array whatever their column.

    Parameters
    ----------
    min_support : float
        The minimum support of a frequent itemset, a fraction from 0 to 1 of
        the records with at least one item. Required.
    n_outliers : int, optional
        k, the number of records to flag, from 0 to N - 1. Give it or
        contamination, not both.
    contamination : float, optional
        k = ceil(contamination x N), the product rounded to 9 decimals
        first; from 0 to 1, and k must stay below N; 0.1 when neither it nor
        n_outliers is given.
    verbose : bool, default False
        Print the miner's progress lines to standard output instead of the
        logger ``korvath_outliers`` (level INFO).
    log : bool, default False
        Write the run log, ``fimOtey <local time>.txt``.
    log_dir : str or path, optional
        The folder the run log goes to (default: the current folder).
    memory_budget : int, optional
        The miner's memory budget in bytes (default: a quarter of the
        machine's memory). Mining that would pass it raises MemoryError.
    n_jobs : int, optional
        The worker threads for counting, scoring and AVF: None or -1 for
        every core, -2 for all but one, and so on (note: None means every
        core here, as the command line's default does). The results are the
        same bits for every count.

    Attributes
    ----------
    labels_ : numpy.ndarray of int32, shape (n_records,)
        1 for the k flagged records, 0 for the others.
    scores_ : numpy.ndarray of float64, shape (n_records,)
        Otey's own scores, higher is more outlying.
    decision_scores_ : numpy.ndarray of float64, shape (n_records,)
        The same numbers as scores_ (a copy).
    threshold_ : float
        The lowest decision score among the flagged records (inf when none
        is flagged); predict labels 1 what reaches it.
    n_outliers_ : int
        k.
    n_itemsets_ : int
        The number of frequent itemsets.
    largest_itemset_ : int
        The size of the largest.
    milliseconds_ : float
        The core's own time for the method.
    n_features_in_ : int
        The number of columns.
    feature_names_in_ : numpy.ndarray of str
        The DataFrame's column names (when they are all strings).
    categories_ : list of numpy.ndarray or None
        Per DataFrame column, its categories in code order; None for a
        numpy array.

    Examples
    --------
    >>> import pandas as pd
    >>> from korvath_outliers import Otey
    >>> X = pd.DataFrame({"colour": ["red", "red", "red", "red", "blue"],
    ...                   "shape": ["round", "round", "round", "square", "square"]})
    >>> otey = Otey(min_support=0.4, n_outliers=1).fit(X)
    >>> otey.labels_
    array([0, 0, 0, 0, 1], dtype=int32)
    >>> otey.scores_
    array([0. , 0. , 0. , 0.5, 1.5])
    >>> Otey(min_support=0.4, n_outliers=1).fit(X.to_numpy() == "red").frequent_itemsets()
    [((1,), 4)]
    """

    _method = "otey"
    _title = "Otey"
    _itemsets = True
    _lower_is_outlying = False

    def __init__(self, min_support=None, n_outliers=None, contamination=None, *,
                 verbose=False, log=False, log_dir=None, memory_budget=None, n_jobs=None):
        self.min_support = min_support
        self.n_outliers = n_outliers
        self.contamination = contamination
        self.verbose = verbose
        self.log = log
        self.log_dir = log_dir
        self.memory_budget = memory_budget
        self.n_jobs = n_jobs


class AVF(_Explains, _ScoresOtherRecords, _Detector):
    """AVF, attribute value frequency.

    A record's score is the mean over the columns of the relative frequency
    of its value in its column. The k records with the lowest scores are
    flagged: their values are rare. One pass over the table; each column is
    looked at on its own, so a record odd only in its combination of common
    values goes unnoticed (FPOF and Otey see combinations).

    Each column's categories are counted on their own, a missing value
    being one more category. A numpy array's entries are truncated to codes
    per column (NaN one more category); a DataFrame's integer columns serve
    as codes as they are.

    Parameters
    ----------
    n_outliers : int, optional
        k, the number of records to flag, from 0 to N. Give it or
        contamination, not both.
    contamination : float, optional
        k = ceil(contamination x N), the product rounded to 9 decimals
        first; from 0 to 1; 0.1 when neither it nor n_outliers is given.
    log : bool, default False
        Write the run log, ``avf <local time>.txt``.
    log_dir : str or path, optional
        The folder the run log goes to (default: the current folder).
    n_jobs : int, optional
        The worker threads for counting, scoring and AVF: None or -1 for
        every core, -2 for all but one, and so on (note: None means every
        core here, as the command line's default does). The results are the
        same bits for every count.

    Attributes
    ----------
    labels_ : numpy.ndarray of int32, shape (n_records,)
        1 for the k flagged records, 0 for the others.
    scores_ : numpy.ndarray of float64, shape (n_records,)
        AVF's own scores, lower is more outlying.
    decision_scores_ : numpy.ndarray of float64, shape (n_records,)
        -scores_: higher is more outlying.
    threshold_ : float
        The lowest decision score among the flagged records (inf when none
        is flagged); predict labels 1 what reaches it.
    n_outliers_ : int
        k.
    milliseconds_ : float
        The core's own time for the method.
    n_features_in_ : int
        The number of columns.
    feature_names_in_ : numpy.ndarray of str
        The DataFrame's column names (when they are all strings).
    categories_ : list of (numpy.ndarray or None) or None
        Per DataFrame column, its categories in code order, or None for an
        integer column read as it is; None for a numpy array.

    Examples
    --------
    >>> import pandas as pd
    >>> from korvath_outliers import AVF
    >>> X = pd.DataFrame({"colour": ["red", "red", "red", "blue"],
    ...                   "size": [1, 1, 2, 2]})
    >>> avf = AVF(n_outliers=1).fit(X)
    >>> avf.labels_
    array([0, 0, 0, 1], dtype=int32)
    >>> avf.scores_
    array([0.625, 0.625, 0.625, 0.375])
    >>> avf.decision_function(pd.DataFrame({"colour": ["red", "green"], "size": [2, 3]}))
    array([-0.625, -0.   ])
    """

    _method = "avf"
    _title = "AVF"

    def __init__(self, n_outliers=None, contamination=None, *, log=False, log_dir=None,
                 n_jobs=None):
        self.n_outliers = n_outliers
        self.contamination = contamination
        self.log = log
        self.log_dir = log_dir
        self.n_jobs = n_jobs


class GreedyEntropy(_Explains, _Transductive, _Detector):
    """Greedy entropy search: the records whose removal leaves the lowest entropy, one scan each.

    Flags k records one at a time, each scan of the table taking the record
    whose removal lowers the entropy of the rest most: the sum over the
    columns of their Shannon entropies (in bits) over the records not yet
    flagged. Ties go to the lower record index. k scans of the table. It
    gives flags, not scores, and cannot score other records.

    Each column's categories are counted on their own, a missing value
    being one more category (a DataFrame is coded as the command-line tool
    codes a CSV file; a numpy array's entries are truncated to codes per
    column).

    Parameters
    ----------
    n_outliers : int, optional
        k, the number of records to flag, from 0 to N. Give it or
        contamination, not both.
    contamination : float, optional
        k = ceil(contamination x N), the product rounded to 9 decimals
        first; from 0 to 1; 0.1 when neither it nor n_outliers is given.
    log : bool, default False
        Write the run log, ``greedy <local time>.txt``.
    log_dir : str or path, optional
        The folder the run log goes to (default: the current folder).
    n_jobs : int, optional
        The worker threads for counting, scoring and AVF: None or -1 for
        every core, -2 for all but one, and so on (note: None means every
        core here, as the command line's default does). The results are the
        same bits for every count.

    Attributes
    ----------
    labels_ : numpy.ndarray of int32, shape (n_records,)
        1 for the k flagged records, 0 for the others.
    scores_ : None
        The method has no scores.
    decision_scores_ : numpy.ndarray of float64, shape (n_records,)
        The flags as numbers (1.0 flagged, 0.0 not), for code that expects
        decision scores.
    threshold_ : float
        1.0 (inf when k is 0).
    picks_ : numpy.ndarray of uint32, shape (k,)
        The flagged records (from 0) in the order the scans picked them,
        which ranks them: the first is the one whose removal lowered the
        entropy most.
    n_outliers_ : int
        k.
    milliseconds_ : float
        The core's own time for the method.
    n_features_in_ : int
        The number of columns.
    feature_names_in_ : numpy.ndarray of str
        The DataFrame's column names (when they are all strings).
    categories_ : list of numpy.ndarray or None
        Per DataFrame column, its categories in code order; None for a
        numpy array.

    Examples
    --------
    >>> import pandas as pd
    >>> from korvath_outliers import GreedyEntropy
    >>> X = pd.DataFrame({"colour": ["red", "red", "red", "blue"],
    ...                   "size": ["S", "S", "S", "L"]})
    >>> GreedyEntropy(n_outliers=1).fit_predict(X)
    array([0, 0, 0, 1], dtype=int32)
    """

    _method = "greedy"
    _title = "GreedyEntropy"

    def __init__(self, n_outliers=None, contamination=None, *, log=False, log_dir=None,
                 n_jobs=None):
        self.n_outliers = n_outliers
        self.contamination = contamination
        self.log = log
        self.log_dir = log_dir
        self.n_jobs = n_jobs


class LocalSearchEntropy(_Explains, _Transductive, _Detector):
    """Local-search entropy: exchanges from the first k records while the entropy falls.

    Starts from the first k records as the outliers and repeats passes of
    exchanges, an outlier against a record outside the set, while an
    exchange lowers the entropy of the records not flagged (the sum of the
    columns' Shannon entropies, in bits). Each pass costs about
    (N - k) x k x M steps, so it suits small k. It gives flags, not scores,
    writes no run log and cannot score other records.

    Each column's categories are counted on their own, a missing value
    being one more category.

    Parameters
    ----------
    n_outliers : int, optional
        k, the number of records to flag, from 0 to N. Give it or
        contamination, not both.
    contamination : float, optional
        k = ceil(contamination x N), the product rounded to 9 decimals
        first; from 0 to 1; 0.1 when neither it nor n_outliers is given.
    n_jobs : int, optional
        The worker threads for counting, scoring and AVF: None or -1 for
        every core, -2 for all but one, and so on (note: None means every
        core here, as the command line's default does). The results are the
        same bits for every count.

    Attributes
    ----------
    labels_ : numpy.ndarray of int32, shape (n_records,)
        1 for the k flagged records, 0 for the others.
    scores_ : None
        The method has no scores.
    decision_scores_ : numpy.ndarray of float64, shape (n_records,)
        The flags as numbers (1.0 flagged, 0.0 not).
    threshold_ : float
        1.0 (inf when k is 0).
    n_outliers_ : int
        k.
    milliseconds_ : float
        The core's own time for the method.
    n_features_in_ : int
        The number of columns.
    feature_names_in_ : numpy.ndarray of str
        The DataFrame's column names (when they are all strings).
    categories_ : list of numpy.ndarray or None
        Per DataFrame column, its categories in code order; None for a
        numpy array.

    Examples
    --------
    >>> import pandas as pd
    >>> from korvath_outliers import LocalSearchEntropy
    >>> X = pd.DataFrame({"colour": ["red", "red", "red", "blue"],
    ...                   "size": ["S", "S", "S", "L"]})
    >>> LocalSearchEntropy(n_outliers=1).fit_predict(X)
    array([0, 0, 0, 1], dtype=int32)
    """

    _method = "local-search"
    _title = "LocalSearchEntropy"
    _writes_log = False

    def __init__(self, n_outliers=None, contamination=None, *, n_jobs=None):
        self.n_outliers = n_outliers
        self.contamination = contamination
        self.n_jobs = n_jobs


class CompreX(_Transductive, _Detector):
    """CompreX: the records whose encoding takes the most bits.

    Groups the columns that depend on one another and gives each group a
    code table of its value combinations, keeping a change only when it
    shortens the whole description (Akoglu, Tong, Vreeken and Faloutsos,
    CIKM 2012). A record's score is the number of bits its encoding takes;
    higher is more outlying. Parameter-free. It cannot score other records.

    Each column's categories are counted on their own, a missing value
    being one more category.

    Parameters
    ----------
    n_outliers : int, optional
        k, the number of records to flag, from 0 to N. Give it or
        contamination, not both.
    contamination : float, optional
        k = ceil(contamination x N), the product rounded to 9 decimals
        first; from 0 to 1; 0.1 when neither it nor n_outliers is given.
    n_jobs : int, optional
        The worker threads for counting, scoring and AVF: None or -1 for
        every core, -2 for all but one, and so on (note: None means every
        core here, as the command line's default does). The results are the
        same bits for every count.

    Attributes
    ----------
    labels_ : numpy.ndarray of int32, shape (n_records,)
        1 for the k records with the most bits, 0 for the others.
    scores_ : numpy.ndarray of float64, shape (n_records,)
        The bits each record's encoding takes.
    decision_scores_ : numpy.ndarray of float64, shape (n_records,)
        The scores as they are (higher is more outlying).
    threshold_ : float
        The lowest decision score among the flagged records (inf when k
        is 0).
    n_outliers_ : int
        k.
    milliseconds_ : float
        The core's own time for the method.

    Examples
    --------
    >>> import pandas as pd
    >>> from korvath_outliers import CompreX
    >>> X = pd.DataFrame({"colour": ["red", "red", "red", "blue"],
    ...                   "size": ["S", "S", "S", "L"]})
    >>> CompreX(n_outliers=1).fit_predict(X)
    array([0, 0, 0, 1], dtype=int32)
    """

    _method = "comprex"
    _title = "CompreX"
    _writes_log = False

    def __init__(self, n_outliers=None, contamination=None, *, n_jobs=None):
        self.n_outliers = n_outliers
        self.contamination = contamination
        self.n_jobs = n_jobs

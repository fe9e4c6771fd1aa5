%KORVATH  Outliers in categorical data from frequent itemsets (FPOF, Otey).
%   [FLAGS, MS, SCORES] = Korvath(X, MINSUPPORT, K, ALGORITHM, LOGSWITCH)
%   mines the frequent itemsets of the records (rows) of X and flags the K
%   records that the chosen method finds most outlying.
%
%   Inputs
%     X           N-by-M real double matrix, one row per record. Every
%                 positive entry, truncated to an integer, is an item,
%                 whatever its column: equal numbers in two columns are ONE
%                 item. Zero, negative and NaN entries are no item (use 0
%                 for a missing value). Entries must lie below 2^31. To keep
%                 the columns apart, give every (column, category) its own
%                 number; from per-column codes C (1, 2, ... per column,
%                 0 = missing):
%                     X = (C + (0:M-1) * max(C(:))) .* (C > 0);
%     MINSUPPORT  minimum support of a frequent itemset, as a fraction of
%                 the records that hold at least one item (e.g. 0.2). The
%                 threshold is floor(n * MINSUPPORT), at least 1. Not NaN.
%     K           number of records to flag, 0 <= K < N. K >= N flags
%                 nothing and prints "error".
%     ALGORITHM   1 = FPOF: a record's score is the sum of the supports
%                     (as fractions of N) of the frequent itemsets it
%                     contains, divided by the number of frequent itemsets.
%                     The K LOWEST scores are flagged.
%                 2 = Otey: a record's score is the number of its subsets
%                     that are not frequent, each weighted by 1 / its size.
%                     The K HIGHEST scores are flagged.
%                 Any other number runs nothing: zero flags and scores,
%                 MS = 0.
%     LOGSWITCH   1 (or true) writes a trace of the run into a new file in
%                 the current folder, named after the method and the local
%                 time: "fimFPOF Www Mmm dd hhmmss yyyy.txt" or
%                 "fimOtey Www Mmm dd hhmmss yyyy.txt" (a taken name gets
%                 " (2)", " (3)", ...; nothing is replaced). 0 writes nothing.
%
%   Outputs
%     FLAGS   N-by-1 double: 1 for the K flagged records, 0 for the others.
%             Among equal scores the lower row index is flagged first.
%     MS      1-by-1 double: wall-clock time of the method in milliseconds.
%     SCORES  N-by-1 double: every record's score.
%   Asking for fewer outputs is fine; each call computes from scratch.
%
%   The miner reports its progress on the process's standard output: the
%   terminal that started octave-cli, not the MATLAB Command Window.
%   Bad inputs raise the error Korvath:badInput; its message names the
%   input by position and meaning, says what was expected and what was
%   given, e.g. "Korvath: input 1 (the data matrix) must be a real double
%   matrix; got a 3x4 int32 matrix. Convert it with double(X)."
%
%   Example
%     C = [1 1; 1 1; 1 2; 1 1; 2 2];        % two attributes, codes per column
%     X = (C + (0:1) * max(C(:))) .* (C > 0);   % column 2 becomes items 3, 4
%     [flags, ms, scores] = Korvath(X, 0.4, 1, 1, 0);
%     find(flags)                           % 5, the record with score 0.1
%
%   See also Selbrin.

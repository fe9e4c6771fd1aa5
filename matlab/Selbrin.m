%SELBRIN  Outliers in categorical data from value frequencies and entropy.
%   [FLAGS, MS] = Selbrin(X, K, ALGORITHM, LOGSWITCH)
%   [FLAGS, MS, SCORES] = Selbrin(X, K, 3, LOGSWITCH)
%   flags the K records (rows of X) that the chosen method finds most
%   outlying.
%
%   Inputs
%     X          N-by-M real double matrix, one row per record, one column
%                per attribute. Each entry is a category code, truncated to
%                an integer and counted within its column only (the same
%                number in two columns means nothing). NaN is one more
%                category; so is a code such as 0 that you give to missing
%                values. +-Inf and entries that truncate outside
%                -2147483647 to 2147483647 are refused.
%     K          number of records to flag, 0 <= K <= N. Any other K flags
%                nothing and prints why.
%     ALGORITHM  1 = local search: starts with records 1 to K as the
%                    outliers and exchanges an outlier for a non-outlier
%                    while that lowers the entropy of the non-outliers
%                    (the sum of the attributes' Shannon entropies, in bits).
%                2 = greedy: K scans; each flags the record whose removal
%                    leaves the remaining records with the lowest entropy.
%                3 = AVF: a record's score is the mean, over the
%                    attributes, of the relative frequency of its value;
%                    the K LOWEST scores are flagged.
%                Any other number runs nothing: zero flags, MS = 0.
%     LOGSWITCH  1 (or true) writes a trace of a greedy or AVF run into a
%                new file in the current folder, named after the method and
%                the local time: "greedy Www Mmm dd hhmmss yyyy.txt" or
%                "avf Www Mmm dd hhmmss yyyy.txt". Local search writes no
%                log. 0 writes nothing.
%
%   Outputs
%     FLAGS   N-by-1 double: 1 for the K flagged records, 0 for the others.
%             Ties go to the lower row index.
%     MS      1-by-1 double: wall-clock time of the method in milliseconds.
%     SCORES  N-by-1 double, the AVF scores (between 1/N and 1). Only
%             algorithm 3 returns a third output.
%   Each call computes from scratch. Bad inputs raise the error
%   Selbrin:badInput; its message names the input by position and
%   meaning, says what was expected and what was given, e.g.
%   "Selbrin: input 2 (k) must be a number that truncates to a signed
%   32-bit integer (-2147483648 to 2147483647); got NaN".
%
%   Example
%     X = [1 1; 1 1; 1 2; 1 1; 2 2];        % two attributes, codes per column
%     [flags, ms, scores] = Selbrin(X, 1, 3, 0);
%     find(flags)                           % 5, the record with score 0.3
%     flags = Selbrin(X, 1, 2, 0);          % greedy entropy search
%
%   See also Korvath.

% [flags, scores] = avf_vectorised(X, k)
% AVF written as plain vectorised Octave code, the baseline the Selbrin
% module is measured against: per column, the count of every record's value
% (unique + accumarray), summed over the columns in order and divided by
% N * M, then the k lowest scores by one stable sort (ties to the lower
% index). Same additions in the same order as the module, so the scores
% agree bit for bit on whole-number tables without NaN (unique keeps NaNs
% apart where the module codes them alike).
function [flags, scores] = avf_vectorised(X, k)
  [n, m] = size(X);
  scores = zeros(n, 1);
  for j = 1:m
    [~, ~, index] = unique(fix(X(:, j)));
    counts = accumarray(index(:), 1);
    scores = scores + counts(index(:));
  end
  scores = scores / (n * m);
  [~, order] = sort(scores);
  flags = zeros(n, 1);
  flags(order(1:k)) = 1;
end

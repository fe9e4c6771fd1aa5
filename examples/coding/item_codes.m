function [items, codebook] = item_codes(codes)
%ITEM_CODES  Korvath's items from per-column codes: one item per (column, category).
%   ITEMS = item_codes(CODES) takes per-column codes (1, 2, ... in each
%   column, 0 for a missing value) and shifts each column past the columns
%   before it: code c of column j becomes c + K(1) + ... + K(j-1), where
%   K(i) = max(CODES(:, i)). Korvath sees every positive entry as an item
%   whatever its column; after the shift equal codes in two columns are two
%   items, the item numbers stay dense (1 to sum(K)), and 0 stays 0: no
%   item. This is the coding korvath-outliers uses for fpof and otey.
%
%   [ITEMS, CODEBOOK] = item_codes(CODES) also returns the item codebook:
%   CODEBOOK(x, :) = [j, c] for item number x, column j's code c (the
%   codebook's "items" field for korvath_explain).
%
%   The shorter X = (CODES + (0:M-1) * max(CODES(:))) .* (CODES > 0) keeps
%   the columns apart as well, with sparser numbers.

k = max([codes; zeros(1, size(codes, 2))], [], 1);
offsets = [0, cumsum(k(1:end - 1))];
items = bsxfun(@plus, codes, offsets(1:size(codes, 2))) .* (codes > 0);
if nargout > 1
  codebook = zeros(sum(k), 2);
  for j = 1:size(codes, 2)
    codebook(offsets(j) + (1:k(j)), :) = [repmat(j, k(j), 1), (1:k(j))'];
  end
end
end

%!test
%! % Column 2's codes shift past column 1's two categories; 0 stays no item.
%! assert (item_codes ([1 2; 2 1; 0 1; 2 0]), [1 4; 2 3; 0 3; 2 0]);
%!test
%! % The codebook: item number -> [column, code].
%! [items, codebook] = item_codes ([1 2; 2 1; 0 1]);
%! assert (items, [1 4; 2 3; 0 3]);
%! assert (codebook, [1 1; 1 2; 2 1; 2 2]);
%!test
%! % Equal codes in two columns become two items.
%! items = item_codes ([1 1 1; 1 1 1]);
%! assert (items, [1 2 3; 1 2 3]);

function [codes, header, categories, codebook] = categorical_codes(file)
%CATEGORICAL_CODES  Per-column category codes of a simple CSV table.
%   [CODES, HEADER, CATEGORIES] = categorical_codes(FILE) reads FILE, a
%   header row and then one record per line, fields separated by commas and
%   never quoted, and codes every column on its own: the distinct non-empty
%   strings of a column get 1, 2, ... in the order of their first
%   appearance, and an empty field (a missing value) gets 0. CODES is
%   N-by-M, HEADER the 1-by-M column names, CATEGORIES{j}{c} the string
%   coded c in column j.
%
%   [CODES, HEADER, CATEGORIES, CODEBOOK] = categorical_codes(FILE) also
%   returns them as one codebook, the struct with the fields "columns"
%   (HEADER) and "values" (CATEGORIES) that korvath_explain names values
%   with; keep the entries of the columns you pass on, e.g.
%   CODEBOOK.columns(~label) and CODEBOOK.values(~label).
%
%   These are the codes that korvath-outliers hands Selbrin (its
%   --write-matrix option writes them out), ready for Selbrin as they are;
%   item_codes(CODES) gives the items for Korvath. For CSV with quoted
%   fields, let korvath-outliers --write-matrix code the table.

text = fileread(file);
lines = regexp(text, '\r?\n', 'split');
lines = lines(~cellfun(@isempty, lines));
if isempty(lines)
  error('categorical_codes: %s has no header row', file);
end
header = strsplit(lines{1}, ',', 'CollapseDelimiters', false);
n = numel(lines) - 1;
m = numel(header);
cells = cell(n, m);
for i = 1:n
  fields = strsplit(lines{i + 1}, ',', 'CollapseDelimiters', false);
  if numel(fields) ~= m
    error('categorical_codes: %s: record %d has %d fields, the header has %d', ...
          file, i, numel(fields), m);
  end
  cells(i, :) = fields;
end

codes = zeros(n, m);
categories = cell(1, m);
for j = 1:m
  present = ~cellfun(@isempty, cells(:, j));
  [names, first, index] = unique(cells(present, j), 'first');
  [~, order] = sort(first(:));
  rank = zeros(numel(names), 1);
  rank(order) = 1:numel(names);
  codes(present, j) = rank(index(:));
  categories{j} = reshape(names(order), 1, []);
end
codebook = struct('columns', {header}, 'values', {categories});
end

%!test
%! % Codes in order of first appearance, per column; an empty field is 0.
%! file = [tempname(), '.csv'];
%! fid = fopen (file, 'w');
%! fprintf (fid, 'colour,size\nred,L\nblue,\nred,S\ngreen,L\n');
%! fclose (fid);
%! [codes, header, categories, codebook] = categorical_codes (file);
%! delete (file);
%! assert (codes, [1 1; 2 0; 1 2; 3 1]);
%! assert (header, {'colour', 'size'});
%! assert (categories, {{'red', 'blue', 'green'}, {'L', 'S'}});
%! assert (codebook.columns, header);
%! assert (codebook.values, categories);

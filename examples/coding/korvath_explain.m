function E = korvath_explain(module, varargin)
%KORVATH_EXPLAIN  Why records were flagged, in the table's own words.
%   E = korvath_explain('Selbrin', S, K, ALGORITHM, LOG, RECORDS, CODEBOOK)
%   E = korvath_explain('Korvath', X, MINSUPPORT, K, ALGORITHM, LOG, RECORDS, CODEBOOK)
%   makes the module call with the inputs that follow the module's name
%   (the same as Selbrin(S, K, ALGORITHM, LOG) or Korvath(X, MINSUPPORT, K,
%   ALGORITHM, LOG)) and explains the records RECORDS (numbers from 1; []
%   or left out: the flagged ones, most outlying first). Without an output
%   it prints the explanations; E is a struct array, one entry per record.
%
%   CODEBOOK (optional) names the columns and values: a struct with the
%   fields "columns" (a cell of column names) and "values" (values{j}{c} the
%   string coded c in column j), as the fourth output of categorical_codes,
%   restricted to the columns passed on. For Korvath the items are read as
%   item_codes makes them (column j's codes shifted past the categories of
%   the columns before it), or through the field "items" (item_codes's
%   second output). Without one, columns are numbered and values are the
%   numbers of the matrix.
%
%   What each method's explanation holds (every entry also has "record"
%   and "flagged"):
%     AVF (Selbrin 3)     score, rank, count_sum, values: each value of the
%                         record (column, value, count, share), rarest
%                         first; score = count_sum / (N * M) to the bit.
%     FPOF (Korvath 1)    score, rank, contained (the frequent itemsets it
%                         contains), median_contained (the median record's),
%                         itemsets, lacked: the five most frequent itemsets
%                         it does not contain (items, support).
%     Otey (Korvath 2)    score, rank, smallest_size, smallest_count,
%                         subsets: its smallest infrequent combinations of
%                         values (items, support), rarest first;
%                         infrequent_by_size as the score counts them.
%     greedy, local search (Selbrin 2, 1)  with_record, without_record and
%                         drop: the entropy (bits) of the unflagged records
%                         with and without the record; columns (column,
%                         value, shared_by, drop), largest drop first.
%   A rank is 1 for the record flagged first. FPOF and Otey read the
%   frequent itemsets from the module's run log, written into a temporary
%   folder and removed (with LOG 1 the module writes its own log as well).
%
%   Example:
%     [C, header, ~, codebook] = categorical_codes('data/votes.csv');
%     label = strcmp(header, 'class');
%     codebook.columns = codebook.columns(~label);
%     codebook.values = codebook.values(~label);
%     S = C(:, ~label);
%     korvath_explain('Selbrin', S, 20, 3, 0, [], codebook)
%     korvath_explain('Korvath', item_codes(S), 0.4, 20, 1, 0, 1, codebook)

if nargin < 1 || ~ischar(module) || ~any(strcmp(module, {'Korvath', 'Selbrin'}))
  error('korvath_explain:badInput', ...
        'korvath_explain: the first input must be the module''s name, ''Korvath'' or ''Selbrin''');
end
inputs = 4 + strcmp(module, 'Korvath');
if numel(varargin) < inputs || numel(varargin) > inputs + 2
  error('korvath_explain:badInput', ...
        'korvath_explain: %s takes %d inputs, then the records and the codebook (optional)', ...
        module, inputs);
end
call = varargin(1:inputs);
records = [];
codebook = [];
if numel(varargin) > inputs, records = varargin{inputs + 1}; end
if numel(varargin) > inputs + 1, codebook = varargin{inputs + 2}; end
X = call{1};
algorithm = call{inputs - 1};
[n, m] = size(X);
check_codebook(codebook, m, module);

if strcmp(module, 'Selbrin')
  method = {'local search', 'greedy', 'AVF'};
  if ~isscalar(algorithm) || ~any(algorithm == [1 2 3])
    error('korvath_explain:badInput', 'korvath_explain: Selbrin''s algorithm must be 1, 2 or 3');
  end
  method = method{algorithm};
  if algorithm == 3
    [flags, ~, scores] = Selbrin(call{:});
  else
    flags = Selbrin(call{:});
    scores = [];
  end
  itemsets = {};
else
  method = {'FPOF', 'Otey'};
  if ~isscalar(algorithm) || ~any(algorithm == [1 2])
    error('korvath_explain:badInput', 'korvath_explain: Korvath''s algorithm must be 1 or 2');
  end
  method = method{algorithm};
  [flags, scores, itemsets] = mined_itemsets(call);
end
flags = flags(:);
scores = scores(:);
ranks = [];
if ~isempty(scores)
  ranks = outlying_ranks(scores, ~strcmp(method, 'Otey'));
end

if isempty(records)
  records = find(flags);
  if ~isempty(ranks)
    [~, order] = sort(ranks(records));
    records = records(order);
  end
end
if ~isnumeric(records) || any(records(:) ~= fix(records(:))) || any(records(:) < 1) ...
   || any(records(:) > n)
  error('korvath_explain:badInput', ...
        'korvath_explain: the records must be record numbers from 1 to %d', n);
end
records = records(:)';

names = value_names(codebook, m, strcmp(module, 'Korvath'));
explained = cell(1, numel(records));
switch method
  case 'AVF'
    codes = value_codes(X);
    for i = 1:numel(records)
      explained{i} = explain_avf(codes, records(i), flags, scores, ranks, names, X);
    end
  case {'greedy', 'local search'}
    codes = value_codes(X);
    for i = 1:numel(records)
      explained{i} = explain_entropy(codes, records(i), flags, names, X);
    end
  otherwise
    B = incidence(X);
    [contained, supports, members] = itemset_counts(B, itemsets, records);
    for i = 1:numel(records)
      r = records(i);
      e = struct('record', r, 'flagged', flags(r) ~= 0, 'score', scores(r), 'rank', ranks(r));
      if strcmp(method, 'FPOF')
        e = explain_fpof(e, contained, supports, members(i, :), itemsets, names);
      else
        e = explain_otey(e, X, B, itemsets, names);
      end
      explained{i} = e;
    end
end
explained = [explained{:}];
if nargout == 0
  for e = explained
    print_explanation(e, method, n);
  end
else
  E = explained;
end
end

function check_codebook(codebook, m, module)
if isempty(codebook)
  return;
end
if ~isstruct(codebook) || ~isfield(codebook, 'columns') || ~isfield(codebook, 'values') ...
   || numel(codebook.columns) ~= m || numel(codebook.values) ~= m
  error('korvath_explain:badInput', ...
        ['korvath_explain: the codebook must be a struct with the fields columns and values, ', ...
         'one entry per column of the %s matrix (%d)'], module, m);
end
end

% The flags, scores and frequent itemsets (item values) of a Korvath call,
% the itemsets from its run log in a temporary folder.
function [flags, scores, itemsets] = mined_itemsets(call)
folder = tempname();
mkdir(folder);
here = pwd();
% A relative folder on the path (addpath build/mex) would not resolve from
% the temporary folder, and Octave would drop it: the path is held in
% absolute names meanwhile and given back as it was.
saved = path();
entries = strsplit(saved, pathsep());
relative = ~cellfun(@is_absolute_filename, entries) & ~cellfun(@isempty, entries);
if any(relative)
  entries(relative) = cellfun(@make_absolute_filename, entries(relative), 'UniformOutput', false);
  path(strjoin(entries, pathsep()));
end
unwind_protect
  cd(folder);
  logged = call;
  logged{end} = 1;
  [flags, ~, scores] = Korvath(logged{:});
  logs = dir('fim*.txt');
  if isempty(logs)
    itemsets = {};  % refused, nothing mined
  else
    itemsets = read_itemset_dump(fileread(logs(1).name));
  end
unwind_protect_cleanup
  cd(here);
  if any(relative)
    path(saved);
  end
  confirm_recursive_rmdir(false, 'local');
  rmdir(folder, 's');
end_unwind_protect
if call{end} == 1
  [flags, ~, scores] = Korvath(call{:});  % the log the caller asked for, where it asked
end
end

% The "Frequent Itemsets:" lines of a run log, one itemset per line.
function itemsets = read_itemset_dump(text)
start = strfind(text, sprintf('Frequent Itemsets:\n'));
finish = strfind(text, sprintf('\n\n'));
itemsets = {};
if isempty(start)
  return;
end
first = start(1) + numel('Frequent Itemsets:') + 1;
last = finish(find(finish >= first - 1, 1));
if last < first
  return;
end
lines = strsplit(text(first:last), sprintf('\n'));
lines = lines(~cellfun(@isempty, lines));
itemsets = cellfun(@(line) sort(sscanf(line, '%d,')'), lines, 'UniformOutput', false);
end

% Records x (item value + 1): the items of each row as Korvath reads them.
function B = incidence(X)
[rows, ~] = find(X > 0);
values = fix(X(X > 0));
B = sparse(rows, values + 1, true, size(X, 1), max([values; 0]) + 1);
B = B > 0;
end

function [contained, supports, members] = itemset_counts(B, itemsets, records)
n = size(B, 1);
contained = zeros(n, 1);
supports = zeros(1, numel(itemsets));
members = false(numel(records), numel(itemsets));
for f = 1:numel(itemsets)
  in = all(B(:, itemsets{f} + 1), 2);
  contained = contained + full(in);
  supports(f) = full(sum(in));
  members(:, f) = full(in(records));
end
end

function e = explain_fpof(e, contained, supports, member, itemsets, names)
e.contained = contained(e.record);
e.median_contained = median(contained);
e.itemsets = numel(itemsets);
[~, order] = sort(-supports);  % stable: ties in the log's order
lacked = order(~member(order));
lacked = lacked(1:min(5, end));
e.lacked = struct('items', cellfun(@(items) item_names(items, names), itemsets(lacked), ...
                                   'UniformOutput', false), ...
                  'support', num2cell(supports(lacked)));
end

function e = explain_otey(e, X, B, itemsets, names)
m = size(X, 2);
row = X(e.record, :);
items = unique(fix(row(row > 0)));
frequent = containers.Map('KeyType', 'char', 'ValueType', 'logical');
pascal_row = 1;
for i = 1:m
  pascal_row = [pascal_row, 0] + [0, pascal_row];
end
infrequent = pascal_row(2:end);
for f = 1:numel(itemsets)
  frequent(sprintf('%d,', itemsets{f})) = true;
  if numel(itemsets{f}) <= m && all(ismember(itemsets{f}, items))
    infrequent(numel(itemsets{f})) = infrequent(numel(itemsets{f})) - 1;
  end
end
e.smallest_size = 0;
e.smallest_count = 0;
e.subsets = struct('items', {}, 'support', {});
e.infrequent_by_size = infrequent;
for t = 1:numel(items)
  if nchoosek(numel(items), t) > 1e6
    break;  % too many to search
  end
  if numel(items) == 1
    combinations = items;
  else
    combinations = nchoosek(items, t);
  end
  found = false(size(combinations, 1), 1);
  for c = 1:size(combinations, 1)
    found(c) = ~isKey(frequent, sprintf('%d,', combinations(c, :)));
  end
  if any(found)
    combinations = combinations(found, :);
    support = zeros(1, size(combinations, 1));
    for c = 1:size(combinations, 1)
      support(c) = full(sum(all(B(:, combinations(c, :) + 1), 2)));
    end
    [support, order] = sort(support);
    keep = order(1:min(5, end));
    e.smallest_size = t;
    e.smallest_count = size(combinations, 1);
    e.subsets = struct('items', arrayfun(@(c) item_names(combinations(c, :), names), keep, ...
                                         'UniformOutput', false), ...
                       'support', num2cell(support(1:numel(keep))));
    break;
  end
end
end

function e = explain_avf(codes, r, flags, scores, ranks, names, X)
[n, m] = size(codes);
counts = zeros(1, m);
for j = 1:m
  counts(j) = sum(codes(:, j) == codes(r, j));
end
[~, order] = sort(counts);  % stable: equal counts by column
e = struct('record', r, 'flagged', flags(r) ~= 0, 'score', scores(r), 'rank', ranks(r), ...
           'count_sum', sum(counts));
e.values = struct('column', arrayfun(@(j) names.column(j), order, 'UniformOutput', false), ...
                  'value', arrayfun(@(j) names.value(j, X(r, j)), order, 'UniformOutput', false), ...
                  'count', num2cell(counts(order)), 'share', num2cell(counts(order) / n));
end

function e = explain_entropy(codes, r, flags, names, X)
m = size(codes, 2);
rest = flags == 0;
flagged = flags(r) ~= 0;
drop = zeros(1, m);
shared = zeros(1, m);
with = 0;
without = 0;
for j = 1:m
  others = codes(rest & (1:size(codes, 1))' ~= r, j);
  shared(j) = sum(others == codes(r, j));
  h_with = entropy_bits([others; codes(r, j)]);
  h_without = entropy_bits(others);
  drop(j) = h_with - h_without;
  with = with + h_with;
  without = without + h_without;
end
[~, order] = sort(-drop);
e = struct('record', r, 'flagged', flagged, 'with_record', with, 'without_record', without, ...
           'drop', with - without);
e.columns = struct('column', arrayfun(@(j) names.column(j), order, 'UniformOutput', false), ...
                   'value', arrayfun(@(j) names.value(j, X(r, j)), order, 'UniformOutput', false), ...
                   'shared_by', num2cell(shared(order)), 'drop', num2cell(drop(order)));
end

function h = entropy_bits(values)
if isempty(values)
  h = 0;
  return;
end
[~, ~, index] = unique(values);
p = accumarray(index(:), 1) / numel(values);
h = -sum(p .* log2(p));
end

% Selbrin's value codes: entries truncated, NaN one category of its own.
function codes = value_codes(X)
codes = fix(X);
codes(isnan(X)) = -2^31;
end

% Rank 1 for the record the first flagging pass takes: the most extreme
% non-NaN score, ties to the lower index; a pass whose first unranked
% record is NaN takes that one.
function ranks = outlying_ranks(scores, lower)
n = numel(scores);
present = find(~isnan(scores));
key = scores(present);
if ~lower, key = -key; end
[~, order] = sortrows([key, present]);
ordered = present(order);
ranks = zeros(n, 1);
next = 1;
first = 1;
for rank = 1:n
  while ranks(first) ~= 0
    first = first + 1;
  end
  if isnan(scores(first))
    taken = first;
  else
    taken = ordered(next);
    next = next + 1;
  end
  ranks(taken) = rank;
end
end

% How columns, per-column codes and item numbers are named.
function names = value_names(codebook, m, items)
if isempty(codebook)
  names.column = @(j) sprintf('column %d', j);
  names.value = @(j, entry) number_text(entry);
  names.item = @(x) sprintf('%d', x);
  return;
end
columns = codebook.columns;
values = codebook.values;
names.column = @(j) columns{j};
names.value = @(j, entry) category(values{j}, entry);
if isfield(codebook, 'items')
  map = codebook.items;
else
  counts = cellfun(@numel, values);
  map = zeros(sum(counts), 2);
  first = [0, cumsum(counts)];
  for j = 1:m
    map(first(j) + (1:counts(j)), :) = [repmat(j, counts(j), 1), (1:counts(j))'];
  end
end
names.item = @(x) item_pair(x, map, columns, values);
end

function text = item_pair(x, map, columns, values)
if x < 1 || x > size(map, 1)
  text = sprintf('%d', x);
else
  text = [columns{map(x, 1)}, ' = ', category(values{map(x, 1)}, map(x, 2))];
end
end

function text = category(values, entry)
code = fix(entry);
if isnan(entry) || code == 0
  text = '(missing)';
elseif code >= 1 && code <= numel(values)
  text = values{code};
else
  text = number_text(entry);
end
end

function text = number_text(entry)
text = num2str(entry, 17);
end

function names_text = item_names(items, names)
names_text = arrayfun(@(x) names.item(x), items, 'UniformOutput', false);
end

function print_explanation(e, method, n)
status = {'not flagged', 'flagged'};
printf('%s: record %d: %s', method, e.record, status{e.flagged + 1});
switch method
  case 'AVF'
    printf(', rank %d of %d; score %.17g = %d / (%d x %d), its values rarest first:\n', ...
           e.rank, n, e.score, e.count_sum, n, numel(e.values));
    for v = e.values
      printf('  %s = %s: %d of %d (%.1f %%)\n', v.column, v.value, v.count, n, 100 * v.share);
    end
  case 'FPOF'
    printf(', rank %d of %d; score %.17g\n', e.rank, n, e.score);
    printf('  contains %d of the %d frequent itemsets; the median record contains %g\n', ...
           e.contained, e.itemsets, e.median_contained);
    if ~isempty(e.lacked)
      printf('  the most frequent itemsets it lacks:\n');
    end
    for s = e.lacked
      printf('    %s (support %d of %d, %.1f %%)\n', strjoin(s.items, ', '), s.support, n, ...
             100 * s.support / n);
    end
  case 'Otey'
    printf(', rank %d of %d; score %.17g\n', e.rank, n, e.score);
    if e.smallest_size == 0
      printf('  no combination of the values it holds is infrequent\n');
    else
      printf('  %d infrequent combination(s) of %d value(s), the rarest:\n', e.smallest_count, ...
             e.smallest_size);
    end
    for s = e.subsets
      printf('    %s (support %d of %d, %.1f %%)\n', strjoin(s.items, ', '), s.support, n, ...
             100 * s.support / n);
    end
    printf('  infrequent subsets by size, as the score counts them:%s\n', ...
           sprintf(' %d', e.infrequent_by_size));
  otherwise
    printf('; taking it out of the unflagged records lowers their entropy by %.4f bits (%.4f -> %.4f)\n', ...
           e.drop, e.with_record, e.without_record);
    for c = e.columns(1:min(5, end))
      printf('    %s = %s: %.4f bits (held by %d other unflagged records)\n', c.column, c.value, ...
             c.drop, c.shared_by);
    end
end
end

%!shared S, K, cb
%! % colour: red x 4, blue; shape: round x 3, square x 2.
%! S = [1 1; 1 1; 1 1; 1 2; 2 2];
%! cb = struct ('columns', {{'colour', 'shape'}}, 'values', {{{'red', 'blue'}, {'round', 'square'}}});
%! K = item_codes (S);
%!test
%! % AVF: the counts, rarest first, give the score to the bit.
%! e = korvath_explain ('Selbrin', S, 1, 3, 0, [], cb);
%! assert ([e.record, e.rank, e.count_sum], [5, 1, 3]);
%! assert ({e.values.value}, {'blue', 'square'});
%! assert ([e.values.count], [1 2]);
%! assert (e.count_sum / 10, e.score);
%!test
%! % FPOF at 2 of 5: {red} 4, {round} 3, {square} 2, {red, round} 3.
%! e = korvath_explain ('Korvath', K, 0.4, 1, 1, 0, [], cb);
%! assert ([e.record, e.contained, e.median_contained, e.itemsets], [5, 1, 3, 4]);
%! assert (e.lacked(1).items, {'colour = red'});
%! assert ([e.lacked.support], [4 3 3]);
%!test
%! % Otey: {blue} alone is infrequent; 1/1 + 1/2 = 1.5.
%! e = korvath_explain ('Korvath', K, 0.4, 1, 2, 0, [], cb);
%! assert ([e.smallest_size, e.smallest_count, e.score], [1, 1, 1.5]);
%! assert (e.subsets(1).items, {'colour = blue'});
%! assert (e.infrequent_by_size, [1 1]);
%! e = korvath_explain ('Korvath', K, 0.4, 1, 2, 0, 4, cb);
%! assert (e.subsets(1).items, {'colour = red', 'shape = square'});
%!test
%! % Greedy: without record 5 colour is constant and shape 3 : 1.
%! e = korvath_explain ('Selbrin', S, 1, 2, 0, [], cb);
%! h = @(p) -sum (p .* log2 (p));
%! assert (e.record, 5);
%! assert (e.drop, h ([4 1] / 5) + h ([3 2] / 5) - h ([3 1] / 4), 1e-12);
%! assert ({e.columns.column}, {'colour', 'shape'});
%! assert ([e.columns.shared_by], [0 1]);
%!error <the first input must be the module's name> korvath_explain ('Other', 1)
%!error <the records must be record numbers from 1 to 5> korvath_explain ('Selbrin', [1;1;1;1;2], 1, 3, 0, 6)
%!error <the codebook must be a struct> korvath_explain ('Selbrin', [1;1;1;1;2], 1, 3, 0, [], struct ('columns', {{'a', 'b'}}))

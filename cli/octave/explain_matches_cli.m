% korvath_explain in Octave and korvath-outliers --explain say the same of
% the flagged records of the votes table: the same counts, itemsets,
% supports and entropy drops, named with the same codebook.
tool = getenv('KORVATH_OUTLIERS_TOOL');
source = getenv('KORVATH_SOURCE_DIR');
addpath(fullfile(source, 'examples', 'coding'));
votes = fullfile(source, 'data', 'votes.csv');

[codes, header, ~, codebook] = categorical_codes(votes);
label = strcmp(header, 'class');
codebook.columns = codebook.columns(~label);
codebook.values = codebook.values(~label);
S = codes(:, ~label);
[K, items] = item_codes(S);
itemcodebook = codebook;
itemcodebook.items = items;

function lines = tool_explanations(tool, method, support, votes)
  command = sprintf(['"%s" %s -k 20 %s --label class --quiet --explain ', ...
                     '--explain-format json "%s" 2>&1 >/dev/null'], tool, method, support, votes);
  [status, output] = system(command);
  if status ~= 0
    error('%s failed: %s', command, output);
  end
  text = strsplit(output, "\n");
  text = text(strncmp(text, '{', 1));
  lines = cellfun(@jsondecode, text, 'UniformOutput', false);
end

function text = pair_text(item)
  if isempty(item.value)
    text = [item.column, ' = (missing)'];
  else
    text = [item.column, ' = ', item.value];
  end
end

% A field of every entry of a decoded JSON array, as a column; [] decodes
% an empty array.
function values = field_column(entries, name)
  if isempty(entries)
    values = zeros(0, 1);
  else
    values = reshape([entries.(name)], [], 1);
  end
end

function must(condition, varargin)
  if ~condition
    error(varargin{:});
  end
end

cases = {'avf', '', @() korvath_explain('Selbrin', S, 20, 3, 0, [], codebook)
         'fpof', '-s 0.4', @() korvath_explain('Korvath', K, 0.4, 20, 1, 0, [], itemcodebook)
         'otey', '-s 0.4', @() korvath_explain('Korvath', K, 0.4, 20, 2, 0, [], codebook)
         'greedy', '', @() korvath_explain('Selbrin', S, 20, 2, 0, [], codebook)
         'local-search', '', @() korvath_explain('Selbrin', S, 20, 1, 0, [], codebook)};
for c = 1:size(cases, 1)
  method = cases{c, 1};
  theirs = tool_explanations(tool, method, cases{c, 2}, votes);
  ours = cases{c, 3}();
  must(numel(ours) == 20 && numel(theirs) == 20, '%s: %d and %d explanations', method, ...
       numel(ours), numel(theirs));
  for t = 1:20
    tool_e = theirs{t};
    e = ours([ours.record] == tool_e.record);
    must(numel(e) == 1 && e.flagged, '%s: record %d is not among ours', method, tool_e.record);
    switch method
      case 'avf'
        must(e.rank == tool_e.rank && e.count_sum == tool_e.count_sum, 'avf: record %d', e.record);
        must(isequal(field_column(e.values, 'count'), field_column(tool_e.values, 'count')), ...
             'avf: counts of %d', e.record);
        values = arrayfun(@(v) pair_text(v), tool_e.values, 'UniformOutput', false);
        ours_values = arrayfun(@(v) [v.column, ' = ', v.value], e.values, 'UniformOutput', false);
        must(isequal(ours_values(:), values(:)), 'avf: values of %d', e.record);
        must(e.count_sum / (435 * 16) == e.score, 'avf: the counts do not give the score of %d', ...
             e.record);
      case 'fpof'
        must(e.contained == tool_e.contained && e.median_contained == tool_e.median_contained ...
             && e.itemsets == tool_e.itemsets && e.rank == tool_e.rank, 'fpof: record %d', e.record);
        must(isequal(field_column(e.lacked, 'support'), field_column(tool_e.lacked, 'support')), ...
             'fpof: lacked of %d', e.record);
        for s = 1:numel(e.lacked)
          names = arrayfun(@(i) pair_text(i), tool_e.lacked(s).items, 'UniformOutput', false);
          must(isequal(e.lacked(s).items(:), names(:)), 'fpof: lacked itemset of %d', e.record);
        end
      case 'otey'
        must(e.smallest_size == tool_e.smallest_size && e.smallest_count == tool_e.smallest_count ...
             && e.rank == tool_e.rank, 'otey: record %d', e.record);
        must(isequal(e.infrequent_by_size(:), tool_e.infrequent_by_size(:)), ...
             'otey: the counts of %d', e.record);
        must(isequal(field_column(e.subsets, 'support'), field_column(tool_e.subsets, 'support')), ...
             'otey: subsets of %d', e.record);
      otherwise
        must(abs(e.drop - tool_e.drop) < 1e-9, '%s: the drop of %d', method, e.record);
        must(all(abs(sort([e.columns.drop](:)) - sort([tool_e.columns.drop](:))) < 1e-9), ...
             '%s: the columns of %d', method, e.record);
    end
  end
  printf('%s: the 20 explanations agree\n', method);
end

% A relative folder on the path stays there and keeps resolving: the
% itemsets are read in a temporary folder.
here = pwd();
cd(source);
addpath(fullfile('examples', 'coding'));
before = path();
korvath_explain('Korvath', K, 0.4, 20, 1, 0, 1, codebook);
must(isequal(path(), before), 'korvath_explain changed the path');
must(strcmp(pwd(), source), 'korvath_explain changed the current folder');
rmpath(fullfile('examples', 'coding'));
cd(here);
printf('the path is kept\n');

% DEMO  The five outlier methods on the 1984 congressional votes, through the
% MEX files Korvath and Selbrin: prints each method's flagged records and
% how many of them are republicans, the rarer class (168 of 435).
%
% Run it from the shell as  octave-cli examples/demo.m  or in a session as
% run examples/demo.m  (after building: it looks for the MEX files in
% build/mex when they are not on the path yet). The results equal those of
% examples/demo.sh, which runs the same methods through korvath-outliers.

root = fileparts(fileparts(mfilename('fullpath')));
if exist('Korvath') ~= 3 || exist('Selbrin') ~= 3
  addpath(fullfile(root, 'build', 'mex'));
end
addpath(fullfile(root, 'examples', 'coding'));  % categorical_codes, item_codes

k = 20;               % outliers per method
minSupport = 0.4;     % for FPOF and Otey

[codes, header, categories] = categorical_codes(fullfile(root, 'data', 'votes.csv'));
label = strcmp(header, 'class');
classes = categories{label};
isRare = strcmp(classes(codes(:, label)), 'republican');
isRare = isRare(:);
S = codes(:, ~label);   % per-column codes for Selbrin, 0 = vote missing
K = item_codes(S);      % one item per (vote, answer) for Korvath, 0 = no item

fprintf('Congressional votes 1984: %d records, %d votes each; the rare class is\n', ...
       size(S, 1), size(S, 2));
fprintf('republican (%d of %d). k = %d, minimum support %g for fpof and otey.\n', ...
       sum(isRare), numel(isRare), k, minSupport);

methods = {'fpof',         'Korvath(K, minSupport, k, 1, 0)'
           'otey',         'Korvath(K, minSupport, k, 2, 0)'
           'avf',          'Selbrin(S, k, 3, 0)'
           'greedy',       'Selbrin(S, k, 2, 0)'
           'local-search', 'Selbrin(S, k, 1, 0)'};
for m = 1:size(methods, 1)
  % The miner writes its progress to the process's standard output (the
  % terminal), beside these lines; flushing first keeps them in order.
  if exist('OCTAVE_VERSION', 'builtin')
    fflush(stdout);
  end
  [flags, ms] = eval(methods{m, 2});
  flagged = find(flags);
  marks = repmat({''}, numel(flagged), 1);
  marks(isRare(flagged)) = {'*'};
  list = strjoin(cellfun(@(r, s) sprintf('%d%s', r, s), num2cell(flagged), marks, ...
                         'UniformOutput', false)', ' ');
  fprintf('\n%s = %s: %.2f ms\n', methods{m, 1}, methods{m, 2}, ms);
  fprintf('  flagged records (* = republican): %s\n', list);
  fprintf('  republicans among them: %d of %d\n', sum(isRare(flagged)), numel(flagged));
end

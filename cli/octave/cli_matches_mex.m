% korvath-outliers and the MEX files agree: on the votes table the tool hands
% the modules the matrix that examples/categorical_codes.m and item_codes.m
% make in Octave, and its flags and scores are bit for bit those of Korvath
% and Selbrin called from Octave on that matrix.
tool = getenv('KORVATH_OUTLIERS_TOOL');
source = getenv('KORVATH_SOURCE_DIR');
addpath(fullfile(source, 'examples', 'coding'));
votes = fullfile(source, 'data', 'votes.csv');

[codes, header] = categorical_codes(votes);
label = strcmp(header, 'class');
S = codes(:, ~label);
K = item_codes(S);

% method, module call, matrix, tool options
cases = {'fpof',         @(k) Korvath(K, 0.3, k, 1, 0),  K, '--min-support 0.3'
         'fpof',         @(k) Korvath(K, 0.05, k, 1, 0), K, '--min-support 0.05'
         'otey',         @(k) Korvath(K, 0.3, k, 2, 0),  K, '--min-support 0.3'
         'otey',         @(k) Korvath(K, 0.6, k, 2, 0),  K, '--min-support 0.6'
         'avf',          @(k) Selbrin(S, k, 3, 0),       S, ''
         'greedy',       @(k) Selbrin(S, k, 2, 0),       S, ''
         'local-search', @(k) Selbrin(S, k, 1, 0),       S, ''};
for c = 1:size(cases, 1)
  for k = [1, 20, 150]
    method = cases{c, 1};
    command = sprintf(['"%s" %s -k %d %s --label class --quiet ', ...
                       '--write-matrix matrix.csv --output result.csv "%s" 2>&1'], ...
                      tool, method, k, cases{c, 4}, votes);
    [status, output] = system(command);
    if status ~= 0
      error('%s failed (%d):\n%s', command, status, output);
    end
    if ~isequal(dlmread('matrix.csv'), cases{c, 3})
      error('%s: the matrix the tool coded differs from the Octave coding', command);
    end
    result = dlmread('result.csv', ',', 1, 0);
    scored = any(strcmp(method, {'fpof', 'otey', 'avf'}));
    if scored
      [flags, ms, scores] = cases{c, 2}(k);
    else
      [flags, ms] = cases{c, 2}(k);
    end
    if ~isequal(result(:, 1), (1:size(S, 1))') || ~isequal(result(:, 2), flags)
      error('%s: the flags differ from the MEX file''s', command);
    end
    if sum(flags) ~= k
      error('%s: %d records flagged, not %d', command, sum(flags), k);
    end
    if scored && ~isequaln(result(:, 3), scores)
      worst = max(abs(result(:, 3) - scores));
      error('%s: the scores differ from the MEX file''s (by up to %g)', command, worst);
    end
    compared = 'flags';
    if scored
      compared = 'flags and scores';
    end
    printf('%-12s k = %3d %-20s: %s equal\n', method, k, cases{c, 4}, compared);
  end
end


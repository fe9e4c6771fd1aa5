% whole_calls(dataDir, outFile, tier)
% Times whole calls of the built Korvath.mex and Selbrin.mex from Octave,
% and the vectorised Octave AVF baseline, on the matrices that
% korvath_bench_export wrote to DATADIR. TIER is 'quick', 'full' or
% 'slowest' (the larger Korvath configurations take minutes to hours
% today). Writes one tab-separated line per configuration to OUTFILE:
%   name  repetitions  wall_ms_min  wall_ms_median  module_ms_min  check
% where check is "ok" or what went wrong. The miner's progress lines go to
% standard output. Fails (error) when any check fails.
function whole_calls(dataDir, outFile, tier)
  level = find(strcmp(tier, {'quick', 'full', 'slowest'}));
  if isempty(level)
    error('whole_calls: unknown tier %s', tier);
  end
  out = fopen(outFile, 'w');
  if out < 0
    error('whole_calls: cannot write %s', outFile);
  end
  failures = 0;
  k = 10;
  haveKorvath = exist('Korvath') == 3;  % 3: a MEX file on the path
  haveSelbrin = exist('Selbrin') == 3;
  if ~haveKorvath
    fprintf(out, 'Korvath\t0\t-\t-\t-\tskipped: Korvath.mex is not built\n');
    korvathLevel = 0;
  else
    korvathLevel = level;
  end

  % Korvath: file, threshold t, tier level. The support fraction gives
  % exactly t: trunc(N * (t + 0.5) / N) = t.
  korvath = {'mushroom', 1625, 1; 'chess', 1918, 2; 'mushroom', 813, 2; ...
             'retail', 9, 3; 'T10I4D100K', 10, 3; 'mushroom', 407, 3};
  names = {'FPOF', 'Otey'};
  for c = 1:rows(korvath)
    if korvath{c, 3} > korvathLevel
      continue;
    end
    X = bench_matrix(dataDir, korvath{c, 1});
    support = (korvath{c, 2} + 0.5) / rows(X);
    for algorithm = 1:2
      name = sprintf('Korvath/%s/%s/t:%d', names{algorithm}, korvath{c, 1}, korvath{c, 2});
      if algorithm == 2 && columns(X) > 66
        fprintf(out, '%s\t0\t-\t-\t-\tskipped: Otey takes at most 66 columns, this table has %d\n', ...
                name, columns(X));
        continue;
      end
      [wall, module, check] = time_call(@() korvath_call(X, support, k, algorithm), 1, k);
      failures = failures + report(out, name, wall, module, check);
    end
  end

  if ~haveSelbrin
    fprintf(out, 'Selbrin\t0\t-\t-\t-\tskipped: Selbrin.mex is not built\n');
    fclose(out);
    return;
  end

  % Selbrin on generated tables and the CSVs: table, algorithms.
  algorithms = {'LocalSearch', 'Greedy', 'AVF'};
  selbrin = {'zipf1000000x20', [3]; 'zipf100000x20', [3]; 'zipf10000x20', [1 2 3]; ...
             'votes', [1 2 3]; 'breast-cancer-wisconsin', [1 2 3]; 'soybean', [1 2 3]};
  for c = 1:rows(selbrin)
    X = bench_matrix(dataDir, selbrin{c, 1});
    for algorithm = selbrin{c, 2}
      name = sprintf('Selbrin/%s/%s/k:%d', algorithms{algorithm}, selbrin{c, 1}, k);
      [wall, module, check] = time_call(@() selbrin_call(X, k, algorithm), 3, k);
      failures = failures + report(out, name, wall, module, check);
    end
  end

  % AVF as vectorised Octave code against the module on the same tables.
  for table = {'zipf1000000x20', 'zipf100000x20'}
    X = bench_matrix(dataDir, table{1});
    try
      [moduleFlags, ~, moduleScores] = Selbrin(X, k, 3, 0);
    catch failure
      moduleFlags = [];
      moduleScores = [];
    end
    wall = zeros(1, 3);
    for r = 1:3
      started = tic;
      [flags, scores] = avf_vectorised(X, k);
      wall(r) = toc(started) * 1000;
    end
    check = 'ok';
    if isempty(moduleScores)
      check = 'the module''s AVF call failed';
    elseif ~isequal(typecast(scores, 'uint64'), typecast(moduleScores, 'uint64'))
      check = 'scores differ from the module''s';
    elseif ~isequal(flags, moduleFlags)
      check = 'flags differ from the module''s';
    end
    failures = failures + report(out, sprintf('OctaveAVF/%s/k:%d', table{1}, k), wall, NaN, check);
  end

  fclose(out);
  if failures > 0
    error('whole_calls: %d configuration(s) failed their check', failures);
  end
end

function [flags, ms] = korvath_call(X, support, k, algorithm)
  [flags, ms, scores] = Korvath(X, support, k, algorithm, 0);
  if numel(scores) ~= rows(X)
    error('Korvath returned %d scores for %d records', numel(scores), rows(X));
  end
end

function [flags, ms] = selbrin_call(X, k, algorithm)
  [flags, ms] = Selbrin(X, k, algorithm, 0);
end

% Wall time of every repetition (ms), the module's own time of each, and
% "ok" when every repetition flagged exactly k records (else what went
% wrong; a failing call ends the repetitions).
function [wall, module, check] = time_call(call, reps, k)
  wall = zeros(1, reps);
  module = zeros(1, reps);
  check = 'ok';
  for r = 1:reps
    try
      started = tic;
      [flags, ms] = call();
      wall(r) = toc(started) * 1000;
    catch failure
      wall(:) = NaN;
      module(:) = NaN;
      check = ['the call failed: ' strtrim(strrep(failure.message, sprintf('\n'), ' '))];
      return;
    end
    module(r) = ms;
    if sum(flags) ~= k
      check = sprintf('%d records flagged, expected %d', sum(flags), k);
    end
  end
end

function failed = report(out, name, wall, module, check)
  fprintf(out, '%s\t%d\t%.3f\t%.3f\t%.3f\t%s\n', name, numel(wall), min(wall), median(wall), ...
          min(module), check);
  fflush(out);
  failed = ~strcmp(check, 'ok');
end

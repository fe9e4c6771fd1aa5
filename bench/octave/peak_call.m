% peak_call(dataDir, module, name, parameter, algorithm)
% One call for a peak-memory reading (tools/bench runs it under GNU time):
% loads DATADIR/NAME.f64 and calls MODULE ('Korvath' or 'Selbrin') once.
% For Korvath PARAMETER is the support threshold t (the fraction given is
% (t + 0.5) / N); for Selbrin it is k. Algorithm 0 runs nothing: the
% reading of the same process with the data loaded and the module mapped,
% which the real calls are compared with. Korvath flags 10 records.
%
% The peak of loading the matrix is cleared before the call (Linux: "5" to
% /proc/self/clear_refs resets the peak resident size that GNU time reads),
% so the reading is the call's own peak over what stays resident.
function peak_call(dataDir, module, name, parameter, algorithm)
  X = bench_matrix(dataDir, name);
  reset = fopen('/proc/self/clear_refs', 'w');
  if reset >= 0
    fprintf(reset, '5');
    fclose(reset);
  end
  if strcmp(module, 'Korvath')
    [flags, ms] = Korvath(X, (parameter + 0.5) / rows(X), 10, algorithm, 0);
  else
    [flags, ms] = Selbrin(X, parameter, algorithm, 0);
  end
  printf('peak_call %s %s %d %d: %d flagged, %.1f ms\n', module, name, parameter, algorithm, ...
         sum(flags), ms);
end

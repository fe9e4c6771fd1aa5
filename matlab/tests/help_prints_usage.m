% help Korvath and help Selbrin print the help files that sit beside the MEX
% files, calls still reach the MEX files, and each help's example runs as
% written and gives the result its comment states.
pages = struct('name', {'Korvath', 'Selbrin'}, ...
               'usage', {'[FLAGS, MS, SCORES] = Korvath(X, MINSUPPORT, K, ALGORITHM, LOGSWITCH)', ...
                         '[FLAGS, MS] = Selbrin(X, K, ALGORITHM, LOGSWITCH)'}, ...
               'words', {{'1 = FPOF', '2 = Otey', 'LOGSWITCH', 'fimFPOF Www Mmm dd hhmmss yyyy.txt', ...
                          'standard output', 'Example'}, ...
                         {'1 = local search', '2 = greedy', '3 = AVF', 'LOGSWITCH', ...
                          'avf Www Mmm dd hhmmss yyyy.txt', 'Example'}});
for p = 1:numel(pages)
  name = pages(p).name;
  if exist(name) ~= 3
    error('%s does not resolve to a MEX file (exist gives %d)', name, exist(name));
  end
  text = evalc(['help ', name]);
  needed = [{pages(p).usage}, pages(p).words];
  for w = 1:numel(needed)
    if isempty(strfind(text, needed{w}))
      error('help %s does not show "%s"; it printed:\n%s', name, needed{w}, text);
    end
  end

  % The example: the lines between "Example" and "See also".
  lines = strsplit(text, "\n");
  first = find(~cellfun(@isempty, regexp(lines, '^\s*Example\s*$')), 1);
  last = find(~cellfun(@isempty, regexp(lines, '^\s*See also')), 1);
  example = strjoin(strtrim(lines(first + 1:last - 1)), "\n");
  clear flags;
  evalc(example);
  if ~isequal(find(flags), 5)
    error('the example of help %s flags %s, not record 5', name, mat2str(find(flags)));
  end
  printf('help %s: usage, inputs and example ok\n', name);
end

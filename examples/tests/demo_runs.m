% examples/demo.m runs through all five methods and reports, for each, k
% flagged records and how many of them are republicans.
text = evalc('run(fullfile(getenv(''KORVATH_SOURCE_DIR''), ''examples'', ''demo.m''))');
printf('%s', text);
counts = regexp(text, 'republicans among them: (\d+) of 20', 'tokens');
if numel(counts) ~= 5
  error('demo.m reported %d methods, not 5', numel(counts));
end
for name = {'fpof', 'otey', 'avf', 'greedy', 'local-search'}
  if isempty(strfind(text, [name{1}, ' = ']))
    error('demo.m did not run %s', name{1});
  end
end

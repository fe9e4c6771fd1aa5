% build.m under Octave: builds both modules into a fresh folder with the
% host's own mex; the built files export mexFunction alone and answer a call.
source = getenv('KORVATH_SOURCE_DIR');
out = fullfile(pwd, 'built');
here = pwd;
cd(fullfile(source, 'matlab'));
try
  build(out);
catch failure
  cd(here);
  rethrow(failure);
end
cd(here);

addpath(out);  % ahead of every other copy on the path
X = [1 1; 1 1; 1 2; 1 1; 2 2];
for name = {'Korvath', 'Selbrin'}
  file = fullfile(out, [name{1}, '.mex']);
  if ~strcmp(which(name{1}), file)
    error('%s resolves to %s, not to the file build.m made (%s)', name{1}, which(name{1}), file);
  end
  [status, exports] = system(sprintf('nm -D --defined-only "%s" | awk ''{print $3}''', file));
  if status ~= 0 || ~strcmp(strtrim(exports), 'mexFunction')
    error('%s exports more than mexFunction:\n%s', file, exports);
  end
end

[flags, ms, scores] = Korvath((X + [0 2]) .* (X > 0), 0.4, 1, 1, 0);
assert(isequal(find(flags), 5));
assert(abs(scores(5) - 0.1) < 1e-15 && isscalar(ms));
[flags, ms, scores] = Selbrin(X, 1, 3, 0);
assert(isequal(find(flags), 5));
assert(abs(scores(5) - 0.3) < 1e-15);
printf('build.m built Korvath.mex and Selbrin.mex; both answer\n');

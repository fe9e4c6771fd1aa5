% build.m under Octave: builds both modules into a fresh folder with the
% host's own mex; the built files export mexFunction alone and answer a call,
% and the help files came along, so help answers there. A build.m copied out
% of the tree says what is missing.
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

usage = struct('Korvath', '[FLAGS, MS, SCORES] = Korvath(X, MINSUPPORT, K, ALGORITHM, LOGSWITCH)', ...
               'Selbrin', '[FLAGS, MS] = Selbrin(X, K, ALGORITHM, LOGSWITCH)');
for name = {'Korvath', 'Selbrin'}
  copied = fullfile(out, [name{1}, '.m']);
  if ~exist(copied, 'file') || ~strcmp(fileread(copied), ...
                                       fileread(fullfile(source, 'matlab', [name{1}, '.m'])))
    error('build.m did not copy the help file %s.m beside %s.mex', name{1}, name{1});
  end
  text = evalc(['help ', name{1}]);
  if isempty(strfind(text, usage.(name{1}))) || isempty(strfind(text, out))
    error('help %s does not show the help file in %s:\n%s', name{1}, out, text);
  end
end
printf('build.m copied the help files; help answers from %s\n', out);

% Outside the tree: the error names the missing list and the build.m that ran.
elsewhere = fullfile(here, 'elsewhere');
mkdir(elsewhere);
copyfile(fullfile(source, 'matlab', 'build.m'), elsewhere);
cd(elsewhere);
try
  build(fullfile(here, 'never'));
  cd(here);
  error('a build.m outside the tree built something');
catch failure
  cd(here);
  if ~strcmp(failure.identifier, 'build:notInTree') ...
     || isempty(strfind(failure.message, fullfile(here, 'cmake', 'sources.txt'))) ...
     || isempty(strfind(failure.message, fullfile(elsewhere, 'build.m')))
    error('build.m outside the tree said "%s" (%s)', failure.message, failure.identifier);
  end
end
if exist(fullfile(here, 'never'), 'dir')
  error('build.m outside the tree made its output folder');
end
printf('build.m outside the tree: %s\n', failure.message);

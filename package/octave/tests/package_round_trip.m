function package_round_trip(tarball, mexdir, source, version)
% The Octave package in a fresh prefix of the current folder: pkg install,
% pkg load, help, a call of each method giving the CMake build's MEX files'
% flags and scores bit for bit (and their errors and console text), the
% package's own MEX files linked as the CMake build links them, pkg test,
% demo, pkg uninstall leaving the prefix empty. Fails by raising an error.
work = pwd();
prefix = fullfile(work, 'prefix');
lists = fullfile(work, 'lists');
mkdir(lists);
local_list = fullfile(lists, 'local_packages');
pkg('prefix', prefix, prefix);
pkg('local_list', local_list);
pkg('global_list', fullfile(lists, 'global_packages'));

% The bundled votes, coded as the README codes them.
coding = fullfile(source, 'examples', 'coding');
addpath(coding);
[codes, header] = categorical_codes(fullfile(source, 'data', 'votes.csv'));
S = codes(:, ~strcmp(header, 'class'));
K = item_codes(S);
rmpath(coding);

% What the CMake build's MEX files answer.
addpath(mexdir);
must(exist('Korvath') == 3 && exist('Selbrin') == 3, ...
     'the CMake build''s MEX files are not in %s', mexdir);
expected = answers(S, K);
expected_help = help_texts();
rmpath(mexdir);
clear Korvath Selbrin;
must(exist('Korvath') == 0 && exist('Selbrin') == 0, 'Korvath still resolves after rmpath');

% Install and load.
pkg('install', '-local', tarball);
listed = pkg('list');
must(numel(listed) == 1 && strcmp(listed{1}.name, 'korvath') ...
     && strcmp(listed{1}.version, version), ...
     'pkg list does not show korvath %s alone', version);
pkg('load', 'korvath');
for name = {'Korvath', 'Selbrin', 'item_codes', 'categorical_codes', 'korvath_explain'}
  must(exist(name{1}) == 2 && inside(which(name{1}), prefix), ...
       '%s resolves to "%s", not to the package''s .m file', name{1}, which(name{1}));
end

% The package's MEX files: built as the CMake build builds them.
for name = {'__korvath_mex__', '__selbrin_mex__'}
  file = which(name{1});
  must(exist(name{1}) == 3 && inside(file, prefix), ...
       '%s resolves to "%s", not to a MEX file of the package', name{1}, file);
  exports = strtrim(shell(sprintf('nm -D --defined-only "%s" | awk ''{print $3}''', file)));
  must(strcmp(exports, 'mexFunction'), '%s exports more than mexFunction:\n%s', file, exports);
  needed = shell(sprintf('readelf -d "%s" | grep NEEDED', file));
  must(isempty(strfind(needed, 'libstdc++')) && ~isempty(strfind(needed, 'libgcc_s')), ...
       '%s: the C++ runtime must be linked in and the unwinder shared:\n%s', file, needed);
end

% help: the tree's help text, and its example runs as written.
got_help = help_texts();
for name = fieldnames(expected_help)'
  must(strcmp(got_help.(name{1}), expected_help.(name{1})), ...
       'help %s differs from the CMake build''s:\n%s\n--- against ---\n%s', ...
       name{1}, got_help.(name{1}), expected_help.(name{1}));
end
must(~isempty(strfind(got_help.Korvath, ...
       '[FLAGS, MS, SCORES] = Korvath(X, MINSUPPORT, K, ALGORITHM, LOGSWITCH)')) ...
     && ~isempty(strfind(got_help.Selbrin, '[FLAGS, MS] = Selbrin(X, K, ALGORITHM, LOGSWITCH)')), ...
     'help does not show the usage');
for name = {'Korvath', 'Selbrin'}
  text = evalc(['help ', name{1}]);
  lines = strsplit(text, "\n");
  first = find(~cellfun(@isempty, regexp(lines, '^\s*Example\s*$')), 1);
  last = find(~cellfun(@isempty, regexp(lines, '^\s*See also')), 1);
  flags = run_example(strjoin(strtrim(lines(first + 1:last - 1)), "\n"));
  must(isequal(find(flags), 5), 'the example of help %s flags %s, not record 5', ...
       name{1}, mat2str(find(flags)));
end

% The same answers, bit for bit, and the same errors.
got = answers(S, K);
for field = fieldnames(expected)'
  a = expected.(field{1});
  b = got.(field{1});
  if isnumeric(a)
    must(strcmp(class(a), class(b)) && isequal(size(a), size(b)) ...
         && isequal(typecast(a(:), 'uint64'), typecast(b(:), 'uint64')), ...
         '%s: the package''s answer differs from the CMake build''s', field{1});
  else
    must(isequal(a, b), '%s: the package gives "%s", the CMake build "%s"', field{1}, ...
         disp_text(b), disp_text(a));
  end
end
must(strcmp(got.korvath_error_id, 'Korvath:badInput') ...
     && strcmp(got.selbrin_error_id, 'Selbrin:badInput'), 'the identifiers are not badInput');
must(isequal(item_codes(S), K), 'the package''s item_codes codes the votes otherwise');

% pkg test: every file's tests pass.
text = evalc('pkg test korvath');
for name = {'Korvath', 'Selbrin', 'item_codes', 'categorical_codes', 'korvath_explain'}
  must(~isempty(regexp(text, [name{1}, '\.m[ .]+pass +(\d+)/\1\s'], 'once')), ...
       'pkg test: not every test of %s.m passed:\n%s', name{1}, text);
end
must(~isempty(regexp(text, 'FAIL +0\s', 'once')), 'pkg test reports failures:\n%s', text);

% demo: each demo runs and shows what its comments say.
demos = struct('name', {'Korvath', 'Selbrin'}, ...
               'shows', {{'flagged =\s+17\s+18\s.*flagged =\s+17\s+18\s.*tied = 1'}, ...
                         {'flagged =\s+7\s+12\s.*flagged =\s+7\s+12\s'}});
for d = 1:numel(demos)
  text = evalc(['demo ', demos(d).name]);
  must(~isempty(strfind(text, [demos(d).name, ' example 1:'])) && isempty(strfind(text, 'failed')) ...
       && ~isempty(regexp(text, demos(d).shows{1}, 'once')), ...
       'demo %s did not run as its comments say:\n%s', demos(d).name, text);
end

% Uninstall: nothing left in the prefix, the package list gone.
pkg('uninstall', '-local', 'korvath');
left = dir(prefix);
left = setdiff({left.name}, {'.', '..'});
must(isempty(left), 'pkg uninstall left in the prefix: %s', strjoin(left, ', '));
must(~exist(local_list, 'file'), 'pkg uninstall left the package list %s', local_list);
must(exist('Korvath') == 0 && exist('__korvath_mex__') == 0, 'Korvath resolves after pkg uninstall');
printf('korvath %s: installed, loaded, same answers as the CMake build, tested, demos run, uninstalled\n', ...
       version);
end

% Every method on the votes, the refusals' console text, and one bad call of
% each module, as the caller sees it.
function a = answers(S, K)
[a.fpof_flags, ~, a.fpof_scores] = Korvath(K, 0.4, 20, 1, 0);
[a.otey_flags, ~, a.otey_scores] = Korvath(K, 0.4, 20, 2, 0);
[a.fpof30_flags, ~, a.fpof30_scores] = Korvath(K, 0.3, 20, 1, 0);
[a.avf_flags, ~, a.avf_scores] = Selbrin(S, 20, 3, 0);
a.greedy_flags = Selbrin(S, 20, 2, 0);
a.local_flags = Selbrin(S, 20, 1, 0);
a.korvath_refusal = evalc('Korvath(K, 0.4, size(K, 1), 1, 0);');
a.selbrin_refusal = evalc('Selbrin(S, size(S, 1) + 1, 3, 0);');
try
  Korvath(K, 20, 20, 1, 0);
  error('Korvath took a minimum support of 20');
catch failure
  a.korvath_error = failure.message;
  a.korvath_error_id = failure.identifier;
  a.korvath_error_at = {failure.stack(1).name, failure.stack(1).line};
end
try
  Selbrin(S * 1i, 20, 3, 0);
  error('Selbrin took a complex matrix');
catch failure
  a.selbrin_error = failure.message;
  a.selbrin_error_id = failure.identifier;
  a.selbrin_error_at = {failure.stack(1).name, failure.stack(1).line};
end
end

% help of each module without its first line, which names the file.
function h = help_texts()
for name = {'Korvath', 'Selbrin'}
  text = evalc(['help ', name{1}]);
  h.(name{1}) = regexprep(text, '^[^\n]*is a function from the file[^\n]*\n', '');
end
end

function flags = run_example(code)
flags = [];
evalc(code);
end

function ok = inside(file, folder)
ok = strncmp(file, [folder, filesep], numel(folder) + 1);
end

function out = shell(command)
[status, out] = system(command);
must(status == 0, '%s failed:\n%s', command, out);
end

function text = disp_text(value)
text = regexprep(strtrim(evalc('disp(value)')), '\s+', ' ');
end

function must(condition, varargin)
if ~condition
  error(varargin{:});
end
end

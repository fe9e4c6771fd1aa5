% Selbrin end to end in Octave: the built Selbrin.mex called as a function.
% Checks flags, AVF scores, times, the console texts (evalc captures
% mexPrintf), the run-log files (names and bytes), refusals, the log switch
% and the output counts. Runs in a fresh folder; fails by raising an error.
1;

% True when the folder holds nothing but the runner's own capture files.
function ok = no_files()
  found = dir('.');
  names = setdiff({found.name}, {'.', '..', 'stdout.txt', 'stderr.txt'});
  ok = isempty(names);
end

function remove_logs()
  found = [dir('greedy *.txt'); dir('avf *.txt')];
  for i = 1:numel(found)
    delete(found(i).name);
  end
end

% True for "<word>Www Mmm dd hhmmss yyyy.txt" (a blank before a one-digit day).
function ok = is_log_name(name, word)
  ok = ~isempty(regexp(name, ['^' word '[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{6} [0-9]{4}\.txt$'], 'once'));
end

% The one log of `word` the last call wrote; its text.
function text = only_log(word, what)
  names = logs([word '*.txt']);
  expect(numel(names) == 1, [what ': expected one log, found ' num2str(numel(names))]);
  expect(is_log_name(names{1}, word), [what ': log name "' names{1} '"']);
  text = read_text(names{1});
end

expect(exist('Selbrin') == 3, 'Selbrin.mex is not on the path');

% --- Greedy, the worked case, log on: flags, time, log bytes ---
remove_logs();
console = evalc('[flags, ms] = Selbrin([1; 1; 2], 1, 2, 1);');
expect_text(console, '', 'greedy console');
expect(isequal(flags, [0; 0; 1]) && isa(flags, 'double'), 'greedy flags');
expect(isscalar(ms) && isreal(ms) && ms >= 0, 'greedy time');
expect_text(only_log('greedy ', 'greedy'), ...
            ["Scan 0:\n\n" ...
             "First Scan... So, automatically labeled as outlier.\n" ...
             "Current Outlier: 0\n" ...
             "Initial Entropy.\n\n" ...
             "Current Outlier: 0\n" ...
             "Current Non-outlier: 1\n" ...
             "Current Entropy: 1.000000\n" ...
             "Temporar Entropy: 1.000000\n" ...
             "Not Switched!!!\n\n" ...
             "Current Outlier: 0\n" ...
             "Current Non-outlier: 2\n" ...
             "Current Entropy: 1.000000\n" ...
             "Temporar Entropy: 0.000000\n" ...
             "Switched!!!\n\n"], 'greedy log');

% --- AVF: scores, flags, log bytes ---
remove_logs();
console = evalc('[flags, ms, scores] = Selbrin([1; 1; 1; 2], 2, 3, 1);');
expect_text(console, '', 'AVF console');
expect(isequal(flags, [1; 0; 0; 1]), 'AVF flags');
expect(isequal(scores, [0.75; 0.75; 0.75; 0.25]), 'AVF scores');
expect(isscalar(ms) && ms >= 0, 'AVF time');
expect_text(only_log('avf ', 'AVF'), ...
            ["AVF Scores:\n\n" ...
             "Point 0\t\tScore: 0.750000\t\tFlag: 1\n" ...
             "Point 1\t\tScore: 0.750000\t\tFlag: 0\n"], 'AVF log');

% Two attributes, codes not entries: 0.4 and 0.6 are one value, NaN another.
[flags, ms, scores] = Selbrin([0.4 1; 0.6 1; NaN 1; NaN 2], 1, 3, 0);
expect(isequal(scores, [0.625; 0.625; 0.625; 0.375]), 'AVF scores of codes');
expect(isequal(flags, [0; 0; 0; 1]), 'AVF flags of codes');

% --- Local search: the worked cases; no log even when asked ---
remove_logs();
[flags, ms] = Selbrin([2; 1; 2], 1, 1, 1);
expect(isequal(flags, [0; 1; 0]), 'local search 2 1 2');
[flags, ms] = Selbrin([1; 2; 2], 1, 1, 1);
expect(isequal(flags, [1; 0; 0]), 'local search 1 2 2');
expect(no_files(), 'local search wrote a file');

% The table on which two records would trade places forever.
cycle = [2 0; 2 2; 0 1; 2 0; 0 1; 2 1; 2 1; 0 2; 1 0];
flags = Selbrin(cycle, 4, 1, 0);
expect(isequal(flags, [0; 1; 0; 0; 1; 0; 0; 1; 1]), 'local search cycle table');

% Identical records are never exchanged: the first k stay.
expect(isequal(Selbrin(ones(6, 3), 2, 1, 0), [1; 1; 0; 0; 0; 0]), 'identical, local search');
expect(isequal(Selbrin(ones(6, 3), 2, 2, 0), [1; 1; 0; 0; 0; 0]), 'identical, greedy');

% --- The log switch: logical true and 1.7 turn it on, 2, 0.9, -1 do not ---
remove_logs();
Selbrin([1; 1; 2], 1, 2, true);
only_log('greedy ', 'logical true switch');
remove_logs();
Selbrin([1; 1; 2], 1, 3, 1.7);
only_log('avf ', 'switch 1.7');
for off = {2, 0.9, -1, false, int8(0)}
  remove_logs();
  Selbrin([1; 1; 2], 1, 2, off{1});
  Selbrin([1; 1; 2], 1, 3, off{1});
  expect(no_files(), 'a switch that is not 1 wrote a log');
end

% --- Scalars by truncation and by class ---
flags = Selbrin([1; 1; 2; 2; 3], 2.9, 2, 0);
expect(sum(flags) == 2, 'k = 2.9 flags two');
flags = Selbrin([1; 1; 2; 2; 3], int32(3), 2.9, 0);
expect(sum(flags) == 3, 'int32 k, algorithm 2.9');
[flags, ms, scores] = Selbrin([1; 1; 1; 2], 1, 3.5, 0);
expect(isequal(scores, [0.75; 0.75; 0.75; 0.25]), 'algorithm 3.5 runs AVF');

% --- Nothing selected: zero flags, time 0 ---
[flags, ms] = Selbrin([1; 2; 3], 1, 7, 1);
expect(isequal(flags, [0; 0; 0]) && ms == 0, 'algorithm 7');
expect(no_files(), 'algorithm 7 wrote a log');

% --- k outside 0..N: one line, zero outputs, no log ---
console = evalc('[flags, ms, scores] = Selbrin([1; 2; 2], 5, 3, 1);');
expect_text(console, "Selbrin: input 2 (k) must be between 0 and N (N = 3), got 5; nothing was computed\n", 'k = 5');
expect(isequal(flags, [0; 0; 0]) && isequal(scores, [0; 0; 0]), 'k = 5 outputs');
console = evalc('[flags, ms] = Selbrin([1; 2; 2], -1, 2, 1);');
expect_text(console, "Selbrin: input 2 (k) must be between 0 and N (N = 3), got -1; nothing was computed\n", 'k = -1');
expect(isequal(flags, [0; 0; 0]), 'k = -1 flags');
expect(no_files(), 'a refused run wrote a log');

% --- Bad inputs: an error naming the input, nothing printed, Octave lives on ---
not_int = ' must be a number that truncates to a signed 32-bit integer (-2147483648 to 2147483647); got ';
not_scalar = ' must be a real numeric or logical scalar; got ';
not_double = 'input 1 (the data matrix) must be a real double matrix';
bad = {
  'Selbrin([1; 2], 1, 2)', 'there must be at least 4 inputs, as in Selbrin(data, k, algorithm, logSwitch); got 3: input 4 (the log switch) is missing';
  'Selbrin(int32([1; 2]), 1, 2, 0)', [not_double '; got a 2x1 int32 matrix. Convert it with double(X).'];
  'Selbrin([true; false], 1, 2, 0)', [not_double '; got a 2x1 logical matrix. Convert it with double(X).'];
  'Selbrin([1i; 2], 1, 2, 0)', [not_double '; got a 2x1 complex double matrix. Keep the real part with real(X).'];
  'Selbrin(sparse([1; 2]), 1, 2, 0)', [not_double ' (full, not sparse); got a 2x1 sparse double matrix. Convert it with full(X).'];
  'Selbrin(ones(2, 2, 2), 1, 2, 0)', 'input 1 (the data matrix) must be a 2-D matrix (one row per record, one column per attribute); got a 2x2x2 double array';
  'Selbrin([1; Inf], 1, 2, 0)', 'input 1 (the data matrix) holds inf at row 2, column 1; entries must truncate to integers from -2147483647 to 2147483647 (NaN is a category of its own)';
  'Selbrin([1; 2], NaN, 2, 0)', ['input 2 (k)' not_int 'NaN'];
  'Selbrin([1; 2], [], 2, 0)', ['input 2 (k)' not_scalar 'an empty 0x0 double matrix'];
  'Selbrin([1; 2], ''1'', 2, 0)', ['input 2 (k)' not_scalar 'a 1x1 char array. Convert text with str2double(X).'];
  'Selbrin([1; 2], 1, 2^31, 0)', ['input 3 (the algorithm number)' not_int '2147483648'];
  'Selbrin([1; 2], 1, 2, Inf)', ['input 4 (the log switch)' not_int 'Inf'];
};
for i = 1:rows(bad)
  failed = false;
  try
    eval([bad{i, 1} ';']);
  catch caught
    failed = true;
  end
  expect(failed, [bad{i, 1} ': no error']);
  expect(strcmp(caught.identifier, 'Selbrin:badInput'), [bad{i, 1} ': identifier ' caught.identifier]);
  expect_text(caught.message, ['Selbrin: ' regexprep(bad{i, 2}, '\n$', '')], bad{i, 1});
  printed = evalc(['try, ' bad{i, 1} ';, catch, end']);
  expect_text(printed, '', bad{i, 1});
end
expect(no_files(), 'a bad call wrote a log');

% --- Output counts: one asked, one stored; three asked of a two-output call ---
f = Selbrin([1; 1; 1; 2], 1, 3, 0);
expect(isequal(f, [0; 0; 0; 1]), 'nargout 1 with AVF');
Selbrin([1; 1; 1; 2], 1, 3, 0);
expect(isequal(ans, [0; 0; 0; 1]), 'nargout 0 lands in ans');
failed = false;
try
  [a, b, c] = Selbrin([1; 1; 2], 1, 2, 0);
catch
  failed = true;
end
expect(failed, 'three outputs of greedy');

% --- Empty tables ---
[flags, ms, scores] = Selbrin(zeros(0, 3), 0, 3, 0);
expect(isequal(size(flags), [0 1]) && isequal(size(scores), [0 1]) && isscalar(ms), 'no rows');

% --- Two calls in a row, same second: the second log replaces the first ---
remove_logs();
[f1, t1] = Selbrin([1; 1; 2], 1, 2, 1);
[f2, t2] = Selbrin([1; 1; 2; 3], 1, 2, 1);
expect(isequal(f1, [0; 0; 1]), 'first of two calls');
expect(sum(f2) == 1 && numel(f2) == 4, 'second of two calls');
names = logs('greedy *.txt');
expect(numel(names) >= 1 && numel(names) <= 2, 'two calls: logs');

% --- A bigger table many times over: stable results, nothing kept ---
rand('seed', 42);
data = floor(rand(300, 5) * 4);
data(7, :) = 9;
[g1] = Selbrin(data, 3, 2, 0);
[l1] = Selbrin(data, 3, 1, 0);
[a1, t, s1] = Selbrin(data, 3, 3, 0);
for i = 1:20
  expect(isequal(Selbrin(data, 3, 2, 0), g1), 'greedy repeat');
  expect(isequal(Selbrin(data, 3, 1, 0), l1), 'local search repeat');
  [a, t, s] = Selbrin(data, 3, 3, 0);
  expect(isequal(a, a1) && isequal(s, s1), 'AVF repeat');
end
expect(g1(7) == 1 && a1(7) == 1 && l1(7) == 1, 'the planted record');
expect(sum(g1) == 3 && sum(l1) == 3 && sum(a1) == 3, 'k flags each');

remove_logs();
printf('selbrin_suite: all checks passed\n');

% Both modules handed every kind of wrong input through the real host: the
% built Korvath.mex and Selbrin.mex in octave-cli. Each call of the table
% checks the exact console text (evalc captures mexPrintf) and either that
% the host error is raised with no output assigned or, where the call has a
% defined answer, that answer. Then: a current folder where the run log
% cannot be created, a run log on a full disk, and Octave still alive,
% answering normal calls correctly twice in a row. Prints the number of
% calls and how many passed; fails by raising an error.
1;

function ok = same(actual, expected)
  ok = strcmp(class(actual), class(expected)) && isequal(size(actual), size(expected)) ...
       && isequaln(actual, expected);
end

% The elapsed-time output: a real double scalar, finite and not negative.
function ok = time_ok(t)
  ok = isa(t, 'double') && isreal(t) && isscalar(t) && isfinite(t) && t >= 0;
end

function names = run_logs()
  names = {};
  for pattern = {'fimFPOF *.txt', 'fimOtey *.txt', 'greedy *.txt', 'avf *.txt'}
    found = dir(pattern{1});
    for i = 1:numel(found)
      if ~found(i).isdir
        names{end + 1} = found(i).name;
      end
    end
  end
  names = sort(names);
end

function remove_run_logs()
  names = run_logs();
  for i = 1:numel(names)
    delete(names{i});
  end
end

function show_difference(what, expected, actual)
  printf('FAILED: %s\n--- expected\n%s\n--- got\n%s\n---\n', what, expected, actual);
end

% Runs a shell command; returns true when it succeeded.
function ok = shell(command)
  [status, ~] = system([command ' 2>/dev/null']);
  ok = status == 0;
end

if exist('Korvath') ~= 3 || exist('Selbrin') ~= 3
  error('robustness_bad_inputs: Korvath.mex and Selbrin.mex must be on the path');
end
home_folder = pwd();

% --- Fixtures and their answers, derived by hand ---
% FPOF's worked table (items a = 1, b = 2): itemsets {2}, {1}, {2,1} with
% supports 2, 3, 2 over N = 4 records.
K = [1 2; 1 2; 1 0; 0 0];
both = ((0 + 2 / 4) + 3 / 4) + 2 / 4;
kf = [0; 0; 0; 1];
ks = [both / 3; both / 3; 0.75 / 3; 0];
% Otey's worked table at 0.5: frequent {1}, {2}, {1,2}.
O = [1 2 3; 1 2 0; 1 2 0; 4 5 6];
common = 0.0 + 1 / 1 + 2 / 2 + 1 / 3;
of = [0; 0; 0; 1];
os = [common; common; common; 0.0 + 3 / 1 + 3 / 2 + 1 / 3];
% Otey on K: frequent {2}, {1}, {1,2}; C(2,1) = 2, C(2,2) = 1.
oks = [0; 0; 1.5; 2.5];
% Selbrin: codes 1, 1, 1, 2; every method flags record 4 for k = 1.
S = [1; 1; 1; 2];
sf = [0; 0; 0; 1];
ss = [0.75; 0.75; 0.75; 0.25];

% Odd entries and the table they stand for. Korvath: NaN, -Inf, -0,
% negatives and huge negatives are no item, fractions truncate.
Kodd = [1.9 2; 1 2.5; 1 NaN; -0 -Inf; -3 -1e300];
s12 = ((0 + 2 / 5) + 3 / 5) + 2 / 5;
koddf = [0; 0; 0; 1; 0];
kodds = [s12 / 3; s12 / 3; (3 / 5) / 3; 0; 0];
koddos = [0; 0; 1.5; 2.5; 2.5];
% Selbrin: NaN is one category of its own; fractions and -0 truncate.
m = NaN;
Sodd = [1.7 NaN; 1 3; NaN 3.3; NaN NaN; 2 NaN; 2.2 5; -0 5.9; 0.4 -5.5];
Sclean = [1 m; 1 3; m 3; m m; 2 m; 2 5; 0 5; 0 -5];
% AVF on Sclean by hand: column counts 2 everywhere in the first column,
% 3, 2, 2, 1 for m, 3, 5, -5 in the second; N x M = 16.
soddf = [0; 1; 0; 0; 0; 0; 0; 1];
sodds = [5; 4; 4; 5; 5; 4; 4; 3] / 16;
[sg_clean] = Selbrin(Sclean, 2, 2, 0);
[sl_clean] = Selbrin(Sclean, 2, 1, 0);
% 3-D arrays, refused: read in place they would be tables of their rows by
% all their remaining elements.
K3 = cat(3, K, [3 0; 3 0; 0 0; 0 5]);
S3 = cat(3, [1 1; 1 2; 2 2; 1 1], [3 3; 3 4; 4 4; 3 9]);
% Item values just below 2^31 are items like any other.
[khf, kht, khs] = Korvath([2 1; 1 2; 1 0], 0.5, 0, 1, 0);
% K2: mined at supports 0 and 0.5; one item of support 1 tells them apart.
K2 = [1 2; 1 2; 1 0; 0 3];
[k2f, k2t, k2s] = Korvath(K2, 0, 1, 1, 0);
[k2hf, k2ht, k2hs] = Korvath(K2, 0.5, 1, 1, 0);
% 66 attributes, every item in one record only: nothing is frequent, every
% record scores the sum of C(66, t) / t (C exact in 64 bits).
W66 = reshape(1:132, 2, 66);
c = zeros(1, 67, 'int64');
c(1) = 1;
for i = 1:66
  c(2:i + 1) = c(2:i + 1) + c(1:i);
end
w66score = 0.0;
for t = 1:66
  w66score = w66score + double(c(t + 1)) / t;
end

not_double = 'input 1 (the data matrix) must be a real double matrix; got ';
not_int = ' must be a number that truncates to a signed 32-bit integer (-2147483648 to 2147483647); got ';
not_scalar = ' must be a real numeric or logical scalar; got ';
convert = '. Convert it with double(X).';
usage_k = 'there must be at least 5 inputs, as in Korvath(data, minimumSupport, k, algorithm, logSwitch); got ';
usage_s = 'there must be at least 4 inputs, as in Selbrin(data, k, algorithm, logSwitch); got ';
bad_support = 'input 2 (the minimum support) must be a fraction of the transactions between 0 and 1 (0.2 for 20 %); got ';
otey_wide = @(m) ["the Otey score counts the subsets of all the matrix's columns, which pass 64 bits beyond 66 columns; input 1 (the data matrix) has " m ". A basket table can be handed over as rows of item numbers packed to the left (as many columns as the longest basket); or use FPOF or AVF\n"];
out_of_range = @(n, k) ['Selbrin: input 2 (k) must be between 0 and N (N = ' n '), got ' k "; nothing was computed\n"];
korvath_out = 'same(f, kf) && time_ok(t) && same(s, ks)';
nothing_ran = 'same(f, zeros(4, 1)) && same(t, 0) && same(s, zeros(4, 1))';

% --- The table: call, console text, outcome, run logs it writes ---
% Outcome 'refused': the host error "MODULE:badInput" whose text is the
% reason given (after the module's name), nothing printed and no output
% assigned; 'octave:TEXT': Octave's own error TEXT; anything else: an
% expression over the outputs f, t, s (or ans) that must hold.
cases = cell(0, 4);

% The data matrix of every class but double, and how the refusal describes it.
classes = {
  '{X}', 'a 1x1 cell array. A cell array of numbers converts with cell2mat(X).'
  'char(X + 48)', 'a 4x2 char array'
  'struct(''a'', X)', 'a 1x1 struct array'
  'X > 0', ['a 4x2 logical matrix' convert]
  'int8(X)', ['a 4x2 int8 matrix' convert]
  'uint8(X)', ['a 4x2 uint8 matrix' convert]
  'int16(X)', ['a 4x2 int16 matrix' convert]
  'uint16(X)', ['a 4x2 uint16 matrix' convert]
  'int32(X)', ['a 4x2 int32 matrix' convert]
  'uint32(X)', ['a 4x2 uint32 matrix' convert]
  'int64(X)', ['a 4x2 int64 matrix' convert]
  'uint64(X)', ['a 4x2 uint64 matrix' convert]
  'single(X)', ['a 4x2 single matrix' convert]
  '@sin', 'a function handle'
  'sparse(X > 0)', ' (full, not sparse); got a 4x2 sparse logical matrix. Convert it with full(double(X)).'
  '{}', 'an empty 0x0 cell array. A cell array of numbers converts with cell2mat(X).'
  '''''', 'an empty 0x0 char array'
};
for i = 1:rows(classes)
  given = classes{i, 2};
  if given(1) == ' '
    text = [strrep(not_double, '; got ', '') given "\n"];
  else
    text = [not_double given "\n"];
  end
  cases(end + 1, :) = {['[f, t, s] = Korvath(' strrep(classes{i, 1}, 'X', 'K') ', 0.5, 1, 1, 0)'], ...
                       text, 'refused', 0};
  cases(end + 1, :) = {['[f, t, s] = Selbrin(' strrep(classes{i, 1}, 'X', 'S') ', 1, 3, 0)'], ...
                       strrep(text, '4x2', '4x1'), 'refused', 0};
end
% Complex, sparse, 3-D, empty and too large.
for module = {'Korvath(X, 0.5, 1, 1, 0)', 'Selbrin(X, 1, 3, 0)'}
  call = @(x) ['[f, t, s] = ' strrep(module{1}, 'X', x)];
  cases(end + 1, :) = {call('K + 2i'), [not_double "a 4x2 complex double matrix. Keep the real part with real(X).\n"], 'refused', 0};
  cases(end + 1, :) = {call('complex(K, 0)'), [not_double "a 4x2 complex double matrix. Keep the real part with real(X).\n"], 'refused', 0};
  cases(end + 1, :) = {call('sparse(K)'), "input 1 (the data matrix) must be a real double matrix (full, not sparse); got a 4x2 sparse double matrix. Convert it with full(X).\n", 'refused', 0};
  cases(end + 1, :) = {call('zeros(2^31, 0)'), ...
      "input 1 (the data matrix) may have at most 2147483647 rows and as many columns; got an empty 2147483648x0 double matrix\n", ...
      'refused', 0};
  cases(end + 1, :) = {call('zeros(0, 2^31)'), ...
      "input 1 (the data matrix) may have at most 2147483647 rows and as many columns; got an empty 0x2147483648 double matrix\n", ...
      'refused', 0};
  cases(end + 1, :) = {call('zeros(0, 2^16, 2^16)'), ...
      "input 1 (the data matrix) must be a 2-D matrix (one row per record, one column per attribute); got an empty 0x65536x65536 double array\n", ...
      'refused', 0};
end
not_2d = "input 1 (the data matrix) must be a 2-D matrix (one row per record, one column per attribute); got a 4x2x2 double array\n";
cases = [cases; {
  '[f, t, s] = Korvath(K3, 0.5, 1, 1, 0)', not_2d, 'refused', 0
  '[f, t, s] = Korvath(K3, 0.5, 1, 2, 0)', not_2d, 'refused', 0
  '[f, t, s] = Selbrin(S3, 1, 3, 0)', not_2d, 'refused', 0
  '[f, t] = Selbrin(S3, 1, 2, 0)', not_2d, 'refused', 0
  '[f, t, s] = Korvath([], 0.5, 0, 1, 0)', 'error', 'same(f, zeros(0, 1)) && time_ok(t) && same(s, zeros(0, 1))', 0
  '[f, t, s] = Korvath([], 0.5, -1, 1, 0)', '', 'same(f, zeros(0, 1)) && time_ok(t) && same(s, zeros(0, 1))', 0
  '[f, t, s] = Korvath(zeros(0, 3), 0.5, -1, 2, 0)', '', 'same(f, zeros(0, 1)) && same(s, zeros(0, 1))', 0
  '[f, t, s] = Korvath(zeros(0, 3), 0.5, 0, 2, 0)', 'error', 'same(f, zeros(0, 1)) && same(s, zeros(0, 1))', 0
  '[f, t, s] = Korvath(zeros(4, 0), 0.5, 1, 1, 0)', '', 'same(f, [1; 0; 0; 0]) && same(s, NaN(4, 1))', 0
  '[f, t, s] = Korvath(zeros(4, 0), 0.5, 1, 2, 0)', '', 'same(f, [1; 0; 0; 0]) && same(s, zeros(4, 1))', 0
  '[f, t, s] = Selbrin([], 0, 3, 0)', '', 'same(f, zeros(0, 1)) && time_ok(t) && same(s, zeros(0, 1))', 0
  '[f, t, s] = Selbrin([], 1, 3, 0)', out_of_range('0', '1'), 'same(f, zeros(0, 1)) && same(s, zeros(0, 1))', 0
  '[f, t] = Selbrin(zeros(0, 3), 0, 2, 0)', '', 'same(f, zeros(0, 1)) && time_ok(t)', 0
  '[f, t] = Selbrin(zeros(0, 3), 0, 1, 0)', '', 'same(f, zeros(0, 1)) && time_ok(t)', 0
  '[f, t, s] = Selbrin(zeros(4, 0), 1, 3, 0)', '', 'same(f, [1; 0; 0; 0]) && same(s, NaN(4, 1))', 0
  '[f, t] = Selbrin(zeros(4, 0), 1, 2, 0)', '', 'same(f, [1; 0; 0; 0])', 0
  '[f, t] = Selbrin(zeros(4, 0), 1, 1, 0)', '', 'same(f, [1; 0; 0; 0])', 0
}];
% Odd entries: NaN, +-Inf, -0, huge, fractional.
cases = [cases; {
  '[f, t, s] = Korvath(Kodd, 0.5, 1, 1, 0)', '', 'same(f, koddf) && same(s, kodds)', 0
  '[f, t, s] = Korvath(Kodd, 0.5, 1, 2, 0)', '', 'same(f, koddf) && same(s, koddos)', 0
  '[f, t, s] = Korvath([2^31-1 1; 1 2^31-1; 1 0], 0.5, 0, 1, 0)', '', 'same(f, khf) && same(s, khs)', 0
  '[f, t, s] = Korvath([1 Inf], 0.5, 0, 1, 0)', "input 1 (the data matrix) holds inf at row 1, column 2; item values must be below 2147483648\n", 'refused', 0
  '[f, t, s] = Korvath([1; 1e300], 0.5, 0, 2, 0)', "input 1 (the data matrix) holds 1e+300 at row 2, column 1; item values must be below 2147483648\n", 'refused', 0
  '[f, t, s] = Korvath([1 2; 3 2^31], 0.5, 0, 7, 0)', "input 1 (the data matrix) holds 2147483648 at row 2, column 2; item values must be below 2147483648\n", 'refused', 0
  '[f, t, s] = Selbrin(Sodd, 2, 3, 0)', '', 'same(f, soddf) && same(s, sodds)', 0
  '[f, t] = Selbrin(Sodd, 2, 2, 0)', '', 'same(f, sg_clean)', 0
  '[f, t] = Selbrin(Sodd, 2, 1, 0)', '', 'same(f, sl_clean)', 0
  '[f, t, s] = Selbrin(Sclean, 2, 3, 0)', '', 'same(f, soddf) && same(s, sodds)', 0
  '[f, t, s] = Selbrin([-2147483647; NaN; 1; 1], 1, 3, 0)', '', 'same(s, [0.25; 0.25; 0.5; 0.5])', 0
  '[f, t, s] = Selbrin([1 2; 3 Inf], 1, 3, 1)', "input 1 (the data matrix) holds inf at row 2, column 2; entries must truncate to integers from -2147483647 to 2147483647 (NaN is a category of its own)\n", 'refused', 0
  '[f, t] = Selbrin([1 2; 3 -Inf], 1, 2, 1)', "input 1 (the data matrix) holds -inf at row 2, column 2; entries must truncate to integers from -2147483647 to 2147483647 (NaN is a category of its own)\n", 'refused', 0
  '[f, t] = Selbrin([1 2; 3 -2^31], 1, 1, 0)', "input 1 (the data matrix) holds -2147483648 at row 2, column 2; entries must truncate to integers from -2147483647 to 2147483647 (NaN is a category of its own)\n", 'refused', 0
  '[f, t, s] = Selbrin([1 2; 3 2^31], 1, 3, 0)', "input 1 (the data matrix) holds 2147483648 at row 2, column 2; entries must truncate to integers from -2147483647 to 2147483647 (NaN is a category of its own)\n", 'refused', 0
}];

% Scalar inputs that cannot be read: the same list for every scalar input,
% with how the refusal describes each.
unreadable = {
  '[]', 'an empty 0x0 double matrix'
  'zeros(1, 0, 3)', 'an empty 1x0x3 double array'
  '''1''', 'a 1x1 char array. Convert text with str2double(X).'
  '{1}', 'a 1x1 cell array'
  'struct(''v'', 1)', 'a 1x1 struct array'
  '@sin', 'a function handle'
  'complex(1, 0)', 'a 1x1 complex double matrix. Keep the real part with real(X).'
  '1 + 2i', 'a 1x1 complex double matrix. Keep the real part with real(X).'
  'sparse(1)', 'a 1x1 sparse double matrix. Convert it with full(X).'
};
% Counts, algorithm numbers and switches that do not fit a signed 32-bit int.
unfit = {
  'NaN', 'NaN', 'Inf', 'Inf', '-Inf', '-Inf', '2^31', '2147483648', '-2^31 - 1', '-2147483649', ...
  '1e10', '10000000000', 'single(NaN)', 'NaN', 'int64(2^40)', '1099511627776', ...
  'intmax(''uint64'')', '1.84467440737096e+19'};
korvath_scalars = {'input 2 (the minimum support)', 2; 'input 3 (k)', 3; ...
                   'input 4 (the algorithm number)', 4; 'input 5 (the log switch)', 5};
selbrin_scalars = {'input 2 (k)', 2; 'input 3 (the algorithm number)', 3; ...
                   'input 4 (the log switch)', 4};
for module = 1:2
  if module == 1
    args = {'K', '0.5', '1', '1', '0'};
    named = korvath_scalars;
    name = 'Korvath';
  else
    args = {'S', '1', '3', '0'};
    named = selbrin_scalars;
    name = 'Selbrin';
  end
  for p = 1:rows(named)
    position = named{p, 2};
    values = [unreadable(:, 1)', unfit(1:2:end)];
    texts = [cellfun(@(x) [named{p, 1} not_scalar x], unreadable(:, 2)', 'UniformOutput', false), ...
             cellfun(@(x) [named{p, 1} not_int x], unfit(2:2:end), 'UniformOutput', false)];
    if position == 2 && module == 1
      % Only NaN is refused here; the range is checked below.
      values = [unreadable(:, 1)', {'NaN', 'single(NaN)'}];
      texts = [cellfun(@(x) [named{p, 1} not_scalar x], unreadable(:, 2)', 'UniformOutput', false), ...
               {[bad_support 'NaN'], [bad_support 'NaN']}];
    end
    for v = 1:numel(values)
      call = args;
      call{position} = values{v};
      cases(end + 1, :) = {['[f, t, s] = ' name '(' strjoin(call, ', ') ')'], ...
                           texts{v}, 'refused', 0};
    end
  end
end
% Scalar inputs that are read: any real numeric or logical class, the first
% element, truncated; thresholds beyond the range.
cases = [cases; {
  '[f, t, s] = Korvath(K, single(0.5), 1, 1, 0)', '', korvath_out, 0
  '[f, t, s] = Korvath(K, 0.5, int32(1), 1, 0)', '', korvath_out, 0
  '[f, t, s] = Korvath(K, 0.5, uint8(1), 1, 0)', '', korvath_out, 0
  '[f, t, s] = Korvath(K, 0.5, true, 1, 0)', '', korvath_out, 0
  '[f, t, s] = Korvath(K, 0.5, [1 5 7], 1, 0)', '', korvath_out, 0
  '[f, t, s] = Korvath(K, 0.5, 1.9, 1, 0)', '', korvath_out, 0
  '[f, t, s] = Korvath(K, 0.5, 1, int8(1), 0)', '', korvath_out, 0
  '[f, t, s] = Korvath(K, 0.5, 1, 1.9, 0)', '', korvath_out, 0
  '[f, t, s] = Korvath(O, 0.5, 1, 2.5, 0)', '', 'same(f, of) && same(s, os)', 0
  '[f, t, s] = Korvath(K, 0.5, 1, 1, true)', '', korvath_out, 1
  '[f, t, s] = Korvath(K, 0.5, 1, 1, int32(1))', '', korvath_out, 1
  '[f, t, s] = Korvath(K, 0.5, 1, 2, 1.7)', '', 'same(f, kf) && same(s, oks)', 1
  '[f, t, s] = Korvath(K, 0.5, 1, 1, 0.9)', '', korvath_out, 0
  '[f, t, s] = Korvath(K, 0.5, 1, 1, 2)', '', korvath_out, 0
  '[f, t, s] = Korvath(K, 0.5, 1, 1, -1)', '', korvath_out, 0
  '[f, t, s] = Korvath(K, Inf, 1, 1, 0)', [bad_support 'Inf'], 'refused', 0
  '[f, t, s] = Korvath(K, 1e10, 1, 2, 0)', [bad_support '1e+10'], 'refused', 0
  '[f, t, s] = Korvath(K2, -Inf, 1, 1, 0)', [bad_support '-Inf'], 'refused', 0
  '[f, t, s] = Korvath(K, 20, 1, 1, 0)', [bad_support '20'], 'refused', 0
  '[f, t, s] = Korvath(K, 20, 1, 7, 0)', [bad_support '20'], 'refused', 0
  '[f, t, s] = Selbrin(S, int32(1), 3, 0)', '', 'same(f, sf) && same(s, ss)', 0
  '[f, t, s] = Selbrin(S, true, 3, 0)', '', 'same(f, sf) && same(s, ss)', 0
  '[f, t, s] = Selbrin(S, [1 3], single(3.5), 0)', '', 'same(f, sf) && same(s, ss)', 0
  '[f, t] = Selbrin(S, 1.9, uint16(2), 0)', '', 'same(f, sf)', 0
  '[f, t] = Selbrin(S, 1, 1, true)', '', 'same(f, sf)', 0
  '[f, t] = Selbrin(S, 1, 2, true)', '', 'same(f, sf)', 1
  '[f, t, s] = Selbrin(S, 1, 3, 1.7)', '', 'same(f, sf) && same(s, ss)', 1
  '[f, t, s] = Selbrin(S, 1, 3, -1)', '', 'same(f, sf) && same(s, ss)', 0
}];
% Too few and too many inputs.
cases = [cases; {
  'Korvath()', [usage_k 'none: inputs 1 (the data matrix), 2 (the minimum support), 3 (k), 4 (the algorithm number) and 5 (the log switch) are missing'], 'refused', 0
  '[f, t, s] = Korvath(K, 0.5)', [usage_k '2: inputs 3 (k), 4 (the algorithm number) and 5 (the log switch) are missing'], 'refused', 0
  '[f, t, s] = Korvath(K, 0.5, 1, 1)', [usage_k '4: input 5 (the log switch) is missing'], 'refused', 0
  '[f, t, s] = Korvath(K, 0.5, 1, 1, 0, ''extra'', {})', '', korvath_out, 0
  'Selbrin()', [usage_s 'none: inputs 1 (the data matrix), 2 (k), 3 (the algorithm number) and 4 (the log switch) are missing'], 'refused', 0
  '[f, t, s] = Selbrin(S, 1, 3)', [usage_s '3: input 4 (the log switch) is missing'], 'refused', 0
  '[f, t, s] = Selbrin(S, 1, 3, 0, @sin)', '', 'same(f, sf) && same(s, ss)', 0
}];
% Fewer and more outputs than the call stores.
cases = [cases; {
  'Korvath(K, 0.5, 1, 1, 0)', '', 'same(ans, kf)', 0
  'f = Korvath(K, 0.5, 1, 1, 0)', '', 'same(f, kf)', 0
  '[f, t] = Korvath(K, 0.5, 1, 1, 0)', '', 'same(f, kf) && time_ok(t)', 0
  '[f, t, s, x] = Korvath(K, 0.5, 1, 1, 0)', '', 'octave:element number 4 undefined in return list', 0
  'Selbrin(S, 1, 3, 0)', '', 'same(ans, sf)', 0
  'f = Selbrin(S, 1, 1, 0)', '', 'same(f, sf)', 0
  '[f, t] = Selbrin(S, 1, 3, 0)', '', 'same(f, sf) && time_ok(t)', 0
  '[f, t, s] = Selbrin(S, 1, 1, 0)', '', 'octave:element number 3 undefined in return list', 0
  '[f, t, s] = Selbrin(S, 1, 2, 0)', '', 'octave:element number 3 undefined in return list', 0
  '[f, t, s] = Selbrin(S, 1, 9, 0)', '', 'octave:element number 3 undefined in return list', 0
  '[f, t, s, x] = Selbrin(S, 1, 3, 0)', '', 'octave:element number 4 undefined in return list', 0
}];
% k at and past its limits (N = 4).
cases = [cases; {
  '[f, t, s] = Korvath(K, 0.5, 3, 1, 0)', '', 'same(f, [1; 0; 1; 1]) && same(s, ks)', 0
  '[f, t, s] = Korvath(O, 0.5, 3, 2, 0)', '', 'same(f, [1; 1; 0; 1]) && same(s, os)', 0
  '[f, t, s] = Korvath(K, 0.5, 4, 1, 1)', 'error', 'same(f, zeros(4, 1)) && time_ok(t) && same(s, zeros(4, 1))', 0
  '[f, t, s] = Korvath(K, 0.5, 4, 2, 1)', 'error', 'same(f, zeros(4, 1)) && time_ok(t) && same(s, zeros(4, 1))', 0
  '[f, t, s] = Korvath(K, 0.5, 5, 1, 0)', 'error', 'same(f, zeros(4, 1)) && same(s, zeros(4, 1))', 0
  '[f, t, s] = Korvath(K, 0.5, 2^31 - 1, 2, 0)', 'error', 'same(f, zeros(4, 1)) && same(s, zeros(4, 1))', 0
  '[f, t, s] = Korvath(K, 0.5, -1, 1, 0)', '', 'same(f, zeros(4, 1)) && same(s, ks)', 0
  '[f, t, s] = Korvath(K, 0.5, -2^31, 2, 0)', '', 'same(f, zeros(4, 1)) && same(s, oks)', 0
  '[f, t, s] = Selbrin(S, 4, 3, 0)', '', 'same(f, ones(4, 1)) && same(s, ss)', 0
  '[f, t] = Selbrin(S, 4, 2, 0)', '', 'same(f, ones(4, 1))', 0
  '[f, t] = Selbrin(S, 4, 1, 0)', '', 'same(f, ones(4, 1))', 0
  '[f, t, s] = Selbrin(S, 0, 3, 0)', '', 'same(f, zeros(4, 1)) && same(s, ss)', 0
  '[f, t] = Selbrin(S, 0, 2, 1)', '', 'same(f, zeros(4, 1))', 1
  '[f, t, s] = Selbrin(S, 5, 3, 1)', out_of_range('4', '5'), 'same(f, zeros(4, 1)) && time_ok(t) && same(s, zeros(4, 1))', 0
  '[f, t] = Selbrin(S, -1, 2, 1)', out_of_range('4', '-1'), 'same(f, zeros(4, 1)) && time_ok(t)', 0
  '[f, t] = Selbrin(S, -2^31, 1, 0)', out_of_range('4', '-2147483648'), 'same(f, zeros(4, 1))', 0
  '[f, t] = Selbrin(S, 2^31 - 1, 1, 0)', out_of_range('4', '2147483647'), 'same(f, zeros(4, 1))', 0
}];
% Algorithm numbers that select nothing.
cases = [cases; {
  '[f, t, s] = Korvath(K, 0.5, 1, 0, 1)', '', nothing_ran, 0
  '[f, t, s] = Korvath(K, 0.5, 1, 3, 1)', '', nothing_ran, 0
  '[f, t, s] = Korvath(K, 0.5, 1, -1, 0)', '', nothing_ran, 0
  '[f, t, s] = Korvath(K, 0.5, 9, 2^31 - 1, 0)', '', nothing_ran, 0
  '[f, t, s] = Korvath(K, 0.5, 1, -2^31, 0)', '', nothing_ran, 0
  '[f, t] = Selbrin(S, 1, 0, 1)', '', 'same(f, zeros(4, 1)) && same(t, 0)', 0
  '[f, t] = Selbrin(S, 1, 4, 1)', '', 'same(f, zeros(4, 1)) && same(t, 0)', 0
  '[f, t] = Selbrin(S, 9, -1, 0)', '', 'same(f, zeros(4, 1)) && same(t, 0)', 0
  '[f, t] = Selbrin(S, 1, 2^31 - 1, 0)', '', 'same(f, zeros(4, 1)) && same(t, 0)', 0
}];
% Tables too wide for Otey's counts, and the widest it takes.
cases = [cases; {
  '[f, t, s] = Korvath(ones(2, 67), 0.5, 0, 2, 1)', otey_wide('67'), 'refused', 0
  '[f, t, s] = Korvath(ones(2, 200), 0.5, 5, 2, 0)', otey_wide('200'), 'refused', 0
  '[f, t, s] = Korvath(W66, 1, 1, 2, 0)', '', 'same(f, [1; 0]) && same(s, [w66score; w66score])', 0
  '[f, t, s] = Korvath(ones(2, 67), 0.5, 0, 1, 0)', '', 'same(f, [0; 0]) && same(s, [1; 1])', 0
}];

% --- Run the table ---
calls = 0;
passed = 0;
remove_run_logs();
for i = 1:rows(cases)
  [expression, expected_console, outcome, expected_logs] = cases{i, :};
  clear f t s x ans;
  raised = false;
  message = '';
  identifier = '';
  console = evalc(['try, ' expression '; catch caught, raised = true; ' ...
                   'message = caught.message; identifier = caught.identifier; end']);
  calls = calls + 1;
  ok = true;
  if strcmp(outcome, 'refused')
    module = regexp(expression, 'Korvath|Selbrin', 'match', 'once');
    expected_message = [module ': ' regexprep(expected_console, '\n$', '')];
    expected_console = '';
  end
  if ~strcmp(console, expected_console) && ~(isempty(console) && isempty(expected_console))
    show_difference([expression ': console'], expected_console, console);
    ok = false;
  end
  if strcmp(outcome, 'refused')
    if ~raised || ~strcmp(message, expected_message) || ~strcmp(identifier, [module ':badInput']) ...
       || exist('f', 'var') || exist('ans', 'var')
      printf('FAILED: %s: expected the error %s:badInput "%s" alone (raised %d, %s "%s")\n', ...
             expression, module, expected_message, raised, identifier, message);
      ok = false;
    end
  elseif strncmp(outcome, 'octave:', 7)
    if ~raised || ~strcmp(message, outcome(8:end))
      printf('FAILED: %s: expected Octave''s error "%s", got raised %d, "%s"\n', ...
             expression, outcome(8:end), raised, message);
      ok = false;
    end
  else
    if raised
      printf('FAILED: %s: raised "%s"\n', expression, message);
      ok = false;
    elseif ~eval(outcome)
      printf('FAILED: %s: %s does not hold\n', expression, outcome);
      ok = false;
    end
  end
  written = run_logs();
  if numel(written) ~= expected_logs
    printf('FAILED: %s: %d run logs written, expected %d\n', expression, numel(written), ...
           expected_logs);
    ok = false;
  end
  remove_run_logs();
  passed = passed + ok;
end
table_calls = calls;

% --- Octave is alive and answers normal calls, twice in a row ---
% (a heap object that outlived one call would die with the host's per-call
% memory and break the next one).
alive_from = passed;
for round = 1:2
  [f, t, s] = Korvath(K, 0.5, 1, 1, 0);
  calls = calls + 1;
  passed = passed + (same(f, kf) && time_ok(t) && same(s, ks));
  [f, t, s] = Korvath(O, 0.5, 1, 2, 0);
  calls = calls + 1;
  passed = passed + (same(f, of) && time_ok(t) && same(s, os));
  [f, t, s] = Selbrin(S, 1, 3, 0);
  calls = calls + 1;
  passed = passed + (same(f, sf) && time_ok(t) && same(s, ss));
  [f, t] = Selbrin(Sclean, 2, 3, 0);
  calls = calls + 1;
  passed = passed + same(f, soddf);
end
if passed - alive_from ~= 8
  printf('FAILED: normal calls after the bad-input table\n');
end

% The logging calls of the folder checks and what they must return: the
% same results as with a writable log.
logged = {
  '[f, t, s] = Korvath(Big, 0.3, 2, 1, 1)', 'fimFPOF '
  '[f, t, s] = Korvath(O, 0.5, 1, 2, 1)', 'fimOtey '
  '[f, t] = Selbrin(S, 1, 2, 1)', 'greedy '
  '[f, t, s] = Selbrin(S, 1, 3, 1)', 'avf '
};
% 240 records: an FPOF log far larger than the 16 KiB disk below.
Big = repmat([1 2 3; 1 2 0; 1 0 3; 4 5 6], 60, 1);
reference = cell(rows(logged), 2);
for i = 1:rows(logged)
  clear f t s;
  evalc([logged{i, 1} ';']);
  if ~exist('s', 'var')
    s = [];
  end
  names = run_logs();
  reference(i, :) = {[f; s], read_text(names{1})};
  remove_run_logs();
end
if numel(reference{1, 2}) < 32768
  error('robustness_bad_inputs: the big FPOF log is too small for the full-disk check');
end

% Runs the logging calls in the current folder; each must return the
% reference results and print exactly one line matching the pattern built
% from its word. Returns the number of calls and of passes.
function [count, good] = logging_calls(logged, reference, line_pattern, K, O, S, Big)
  count = 0;
  good = 0;
  for i = 1:rows(logged)
    clear f t s;
    console = evalc([logged{i, 1} ';']);
    if ~exist('s', 'var')
      s = [];
    end
    count = count + 1;
    pattern = strrep(line_pattern, 'WORD', logged{i, 2});
    ok = isequaln([f; s], reference{i, 1}) && time_ok(t);
    ok = ok && ~isempty(regexp(console, pattern, 'once'));
    if ~ok
      printf('FAILED: %s: results or console line; console:\n%s\n', logged{i, 1}, console);
    end
    good = good + ok;
  end
end

% --- A current folder where the run log cannot be created ---
[~, uid] = system('id -u');
blocked = fullfile(home_folder, 'unwritable');
mkdir(blocked);
mounted = false;
if str2double(uid) ~= 0
  system(['chmod 555 ''' blocked '''']);
  reason = 'Permission denied';
elseif shell(['mount -t tmpfs -o ro,size=16k tmpfs ''' blocked ''''])
  mounted = true;
  reason = 'Read-only file system';
else
  % Root that may not mount writes anywhere, and a log takes the next free
  % name past anything planted: nothing to test here.
  reason = '';
end
printf('robustness_bad_inputs: unwritable folder (%s)\n', reason);
if ~isempty(reason)
unwind_protect
  cd(blocked);
  pattern = ['^Could not create the run log "WORD[A-Z][a-z]{2} [A-Z][a-z]{2} [ 123][0-9] ' ...
             '[0-9]{6} [0-9]{4}\.txt" \(' reason '\); the run goes on without it\.\n$'];
  [count, good] = logging_calls(logged, reference, pattern, K, O, S, Big);
  calls = calls + count;
  passed = passed + good;
  if ~isempty(run_logs())
    printf('FAILED: a run log appeared in the unwritable folder\n');
    passed = passed - 1;
  end
unwind_protect_cleanup
  cd(home_folder);
  if mounted
    system(['umount ''' blocked '''']);
  else
    system(['chmod 755 ''' blocked '''']);
  end
end_unwind_protect
end

% --- A run log on a full disk ---
disk = fullfile(home_folder, 'full-disk');
mkdir(disk);
if shell(['mount -t tmpfs -o size=16k tmpfs ''' disk ''''])
  unwind_protect
    cd(disk);
    % The big FPOF log fills the disk part way through the run; the later,
    % small logs fail when they are flushed at their close.
    pattern = ['^Could not write the run log "WORD[A-Z][a-z]{2} [A-Z][a-z]{2} [ 123][0-9] ' ...
               '[0-9]{6} [0-9]{4}\.txt" \(No space left on device\); the file is incomplete\.\n$'];
    [count, good] = logging_calls(logged, reference, pattern, K, O, S, Big);
    calls = calls + count;
    passed = passed + good;
    partial = dir('fimFPOF *.txt');
    if numel(partial) ~= 1
      printf('FAILED: the partial FPOF log is missing\n');
      passed = passed - 1;
    else
      text = read_text(partial(1).name);
      complete = reference{1, 2};
      if ~(numel(text) < numel(complete) && strncmp(text, complete, numel(text)))
        printf('FAILED: the partial FPOF log is not a prefix of the complete one\n');
        passed = passed - 1;
      end
    end
  unwind_protect_cleanup
    cd(home_folder);
    system(['umount ''' disk '''']);
  end_unwind_protect
else
  printf('robustness_bad_inputs: mount is not permitted here; the full-disk checks are skipped\n');
end

% --- Octave is still alive afterwards ---
[f, t, s] = Korvath(K, 0.5, 1, 1, 0);
calls = calls + 1;
passed = passed + (same(f, kf) && same(s, ks));
[f, t, s] = Selbrin(S, 1, 3, 0);
calls = calls + 1;
passed = passed + (same(f, sf) && same(s, ss));

printf('robustness_bad_inputs: %d calls (%d in the bad-input table), %d passed\n', calls, ...
       table_calls, passed);
if passed ~= calls
  error('robustness_bad_inputs: %d of %d calls failed', calls - passed, calls);
end

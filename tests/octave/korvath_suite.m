% Korvath end to end in Octave: the built Korvath.mex called as a function.
% Checks flags, scores, times, the console texts (evalc captures mexPrintf),
% the miner's progress on standard output (the file KORVATH_TEST_STDOUT),
% the run-log files (names and bytes), refusals and the output counts.
% Runs in a fresh folder; fails by raising an error.
1;

function remove_logs()
  found = [dir('fimFPOF *.txt'); dir('fimOtey *.txt')];
  for i = 1:numel(found)
    delete(found(i).name);
  end
end

% What reached standard output since `from` bytes.
function text = stdout_since(from)
  fflush(stdout);
  text = read_text(getenv('KORVATH_TEST_STDOUT'));
  text = text(from + 1:end);
end

function n = stdout_size()
  fflush(stdout);
  info = dir(getenv('KORVATH_TEST_STDOUT'));
  n = info.bytes;
end

expect(~isempty(getenv('KORVATH_TEST_STDOUT')), 'KORVATH_TEST_STDOUT is not set');
expect(exist('Korvath') == 3, 'Korvath.mex is not on the path');

fpof_data = [1 2; 1 2; 1 0; 0 0];
otey_data = [1 2 3; 1 2 0; 1 2 0; 4 5 6];
progress = ["\n\nApriori algorithm starting.\n" ...
            "\nMinimum Frequency = 0.5\n" ...
            "\nMinimum Confidence = 0\n" ...
            "\nFinding frequent 1-item sets.\n" ...
            "Calculating the supports of the 1-item sets.\n" ...
            "Inserting the 1-item sets into the trie.\n" ...
            "\nGenerating the 2-item candidates.\n" ...
            "Finding the support of the 2-item candidates.\n" ...
            "Pruning infrequent items.\n" ...
            "\nGenerating the 3-item candidates.\n"];

% --- FPOF, the worked example, log on ---
remove_logs();
mark = stdout_size();
console = evalc('[flags, ms, scores] = Korvath(fpof_data, 0.5, 1, 1, 1);');
expect_text(console, '', 'FPOF console');
expect_text(stdout_since(mark), progress, 'FPOF progress on standard output');
expect(isequal(size(flags), [4 1]) && isa(flags, 'double'), 'FPOF flags shape');
expect(isequal(flags, [0; 0; 0; 1]), 'FPOF flags');
expect(isscalar(ms) && isa(ms, 'double') && ms >= 0 && isfinite(ms), 'FPOF time');
both = ((0.0 + 2 / 4) + 3 / 4) + 2 / 4;
expect(isequal(scores, [both / 3; both / 3; 0.75 / 3; 0]), 'FPOF scores (bit for bit)');
names = logs('fimFPOF *.txt');
expect(numel(names) == 1, 'one FPOF log');
expect(~isempty(regexp(names{1}, ['^fimFPOF (Mon|Tue|Wed|Thu|Fri|Sat|Sun) ' ...
    '(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 123][0-9] [0-9]{6} [0-9]{4}\.txt$'], ...
    'once')), ['FPOF log name: ' names{1}]);
found_both = ["Frequent Itemset Found. FPOF: 0.500000\n" ...
              "Frequent Itemset Found. FPOF: 1.250000\n" ...
              "Frequent Itemset Found. FPOF: 1.750000\n" ...
              "Final FPOF: 0.583333\n\n"];
expect_text(read_text(names{1}), ...
    ["Frequent Itemsets:\n2,\n1,\n2,1,\n\n" ...
     "Current Transaction: 1,2,\n\n" found_both ...
     "Current Transaction: 1,2,\n\n" found_both ...
     "Current Transaction: 1,\n\n" ...
     "Frequent Itemset Not Found.\n" ...
     "Frequent Itemset Found. FPOF: 0.750000\n" ...
     "Frequent Itemset Not Found.\n" ...
     "Final FPOF: 0.250000\n\n" ...
     "Current Transaction: \n\n" ...
     "Frequent Itemset Not Found.\nFrequent Itemset Not Found.\nFrequent Itemset Not Found.\n" ...
     "Final FPOF: 0.000000\n\n" ...
     "Outlier Scores and Flags:" ...
     "\n0.583333\t\t0\n0.583333\t\t0\n0.250000\t\t0\n0.000000\t\t1"], 'FPOF log bytes');

% --- Otey, the worked example, log on ---
remove_logs();
mark = stdout_size();
console = evalc('[flags, ms, scores] = Korvath(otey_data, 0.5, 1, 2, 1);');
expect_text(console, '', 'Otey console');
expect_text(stdout_since(mark), progress, 'Otey progress on standard output');
expect(isequal(flags, [0; 0; 0; 1]), 'Otey flags');
common = 0.0 + 1 / 1 + 2 / 2 + 1 / 3;
expect(isequal(scores, [common; common; common; 0.0 + 3 / 1 + 3 / 2 + 1 / 3]), 'Otey scores');
names = logs('fimOtey *.txt');
expect(numel(names) == 1 && isempty(logs('fimFPOF *.txt')), 'one Otey log and no other');
found = ["Current Literal: 1,\nFrequent Itemset Found.\nNumber of Combinations: \n" ...
         "1-Subsets: 2\n2-Subsets: 3\n3-Subsets: 1\n\n" ...
         "Current Literal: 2,\nFrequent Itemset Found.\nNumber of Combinations: \n" ...
         "1-Subsets: 1\n2-Subsets: 3\n3-Subsets: 1\n\n" ...
         "Current Literal: 1,Current Literal: 2,\nFrequent Itemset Found.\n" ...
         "Number of Combinations: \n1-Subsets: 1\n2-Subsets: 2\n3-Subsets: 1\n\n\n"];
expect_text(read_text(names{1}), ...
    ["Frequent Itemsets:\n1,\n2,\n1,2,\n\n" ...
     "Initial Number of Combinations:\n1-Subsets: 3\n2-Subsets: 3\n3-Subsets: 1\n\n" ...
     "Current Transaction: 1,2,3,\n\n" found ...
     "Current Transaction: 1,2,\n\n" found ...
     "Current Transaction: 1,2,\n\n" found ...
     "Current Transaction: 4,5,6,\n\n" ...
     "Current Literal: 1,\nFrequent Itemset Not Found.\n\n" ...
     "Current Literal: 2,\nFrequent Itemset Not Found.\n\n" ...
     "Current Literal: 1,\nFrequent Itemset Not Found.\n\n\n" ...
     "Outlier Scores and Flags:" ...
     "\n2.333333\t\t0\n2.333333\t\t0\n2.333333\t\t0\n4.833333\t\t1"], 'Otey log bytes');

% --- two calls in a row: nothing carried over ---
remove_logs();
[f1, t1, s1] = Korvath(otey_data, 0.5, 2, 1, 0);
[f2, t2, s2] = Korvath(otey_data, 0.5, 2, 1, 0);
expect(isequal(f1, f2) && isequal(s1, s2), 'two calls in a row differ');
expect(isempty(logs('fim*.txt')), 'a log was written with the switch off');

% --- a logical true log switch turns the log on ---
Korvath(fpof_data, 0.5, 1, 1, true);
expect(numel(logs('fimFPOF *.txt')) == 1, 'logical true did not write the log');
remove_logs();

% --- fewer outputs than three, and more ---
f = Korvath(fpof_data, 0.5, 1, 1, 0);
expect(isequal(f, [0; 0; 0; 1]), 'one output');
[f, t] = Korvath(fpof_data, 0.5, 1, 1, 0);
expect(isequal(f, [0; 0; 0; 1]) && isscalar(t), 'two outputs');
Korvath(fpof_data, 0.5, 1, 1, 0);
expect(isequal(ans, [0; 0; 0; 1]), 'no output: ans');
failed = false;
try
  [a, b, c, d] = Korvath(fpof_data, 0.5, 1, 1, 0);
catch
  failed = true;
end
expect(failed, 'four outputs were given');

% --- k not smaller than N: "error", zeros, no log ---
for algorithm = [1 2]
  console = evalc('[flags, ms, scores] = Korvath(fpof_data, 0.5, 4, algorithm, 1);');
  expect_text(console, 'error', sprintf('k = N, algorithm %d: console', algorithm));
  expect(isequal(flags, zeros(4, 1)) && isequal(scores, zeros(4, 1)), 'k = N: outputs');
end
expect(isempty(logs('fim*.txt')), 'k = N wrote a log');

% --- an algorithm number that selects nothing ---
mark = stdout_size();
console = evalc('[flags, ms, scores] = Korvath(fpof_data, 0.5, 1, 3, 1);');
expect_text(console, '', 'algorithm 3: console');
expect(isequal(flags, zeros(4, 1)) && ms == 0 && isequal(scores, zeros(4, 1)), 'algorithm 3');
expect_text(stdout_since(mark), '', 'algorithm 3: the miner ran');
[f, t, s] = Korvath(otey_data, 0.5, 1, 2.5, 0);
expect(isequal(f, [0; 0; 0; 1]) && s(4) > s(1), 'algorithm 2.5 runs Otey');

% --- refusals: an error naming the input, nothing printed, the process alive ---
not_int = ' must be a number that truncates to a signed 32-bit integer (-2147483648 to 2147483647); got ';
not_scalar = ' must be a real numeric or logical scalar; got ';
not_double = 'input 1 (the data matrix) must be a real double matrix';
refusals = {
  'Korvath(fpof_data, 0.5, 1, 1)', 'there must be at least 5 inputs, as in Korvath(data, minimumSupport, k, algorithm, logSwitch); got 4: input 5 (the log switch) is missing'
  'Korvath(int32(fpof_data), 0.5, 1, 1, 0)', [not_double '; got a 4x2 int32 matrix. Convert it with double(X).']
  'Korvath(fpof_data > 0, 0.5, 1, 1, 0)', [not_double '; got a 4x2 logical matrix. Convert it with double(X).']
  'Korvath(fpof_data + 2i, 0.5, 1, 1, 0)', [not_double '; got a 4x2 complex double matrix. Keep the real part with real(X).']
  'Korvath(sparse(fpof_data), 0.5, 1, 1, 0)', [not_double ' (full, not sparse); got a 4x2 sparse double matrix. Convert it with full(X).']
  'Korvath(cat(3, fpof_data, fpof_data), 0.5, 1, 1, 0)', 'input 1 (the data matrix) must be a 2-D matrix (one row per record, one column per attribute); got a 4x2x2 double array'
  'Korvath([1 2^31], 0.5, 0, 1, 0)', 'input 1 (the data matrix) holds 2147483648 at row 1, column 2; item values must be below 2147483648'
  'Korvath([1 Inf], 0.5, 0, 1, 0)', 'input 1 (the data matrix) holds inf at row 1, column 2; item values must be below 2147483648'
  'Korvath(fpof_data, NaN, 1, 1, 0)', 'input 2 (the minimum support) must be a fraction of the transactions between 0 and 1 (0.2 for 20 %); got NaN'
  'Korvath(fpof_data, 20, 1, 1, 0)', 'input 2 (the minimum support) must be a fraction of the transactions between 0 and 1 (0.2 for 20 %); got 20'
  'Korvath(fpof_data, [], 1, 1, 0)', ['input 2 (the minimum support)' not_scalar 'an empty 0x0 double matrix']
  'Korvath(fpof_data, ''x'', 1, 1, 0)', ['input 2 (the minimum support)' not_scalar 'a 1x1 char array. Convert text with str2double(X).']
  'Korvath(fpof_data, 0.5, 2^31, 1, 0)', ['input 3 (k)' not_int '2147483648']
  'Korvath(fpof_data, 0.5, 1, NaN, 0)', ['input 4 (the algorithm number)' not_int 'NaN']
  'Korvath(fpof_data, 0.5, 1, 1, -Inf)', ['input 5 (the log switch)' not_int '-Inf']
  'Korvath(ones(2, 67), 0.5, 0, 2, 0)', "the Otey score counts the subsets of all the matrix's columns, which pass 64 bits beyond 66 columns; input 1 (the data matrix) has 67. A basket table can be handed over as rows of item numbers packed to the left (as many columns as the longest basket); or use FPOF or AVF"
};
for i = 1:rows(refusals)
  raised = false;
  console = evalc(['try, ' refusals{i, 1} '; catch caught, raised = true; end']);
  expect(raised, [refusals{i, 1} ' raised no error']);
  expect_text(console, '', refusals{i, 1});
  expect(strcmp(caught.identifier, 'Korvath:badInput'), [refusals{i, 1} ': identifier ' caught.identifier]);
  expect_text(caught.message, ['Korvath: ' regexprep(refusals{i, 2}, '\n$', '')], refusals{i, 1});
end
expect(isempty(logs('fim*.txt')), 'a refused call wrote a log');

% --- a matrix without rows ---
[f, t, s] = Korvath(zeros(0, 3), 0.5, -1, 1, 0);
expect(isequal(size(f), [0 1]) && isscalar(t) && isequal(size(s), [0 1]), 'zero rows');

printf('korvath_suite: all checks passed\n');

// Both modules handed every kind of wrong input through the standalone host
// (the table of tests/octave/robustness_bad_inputs.m), with what only this
// host shows: no live block after any call, nothing stored past the host's
// output slots, and arrays too large to build for real. Then folders where
// the run log cannot be written, and normal calls twice in a row.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "mex/selbrin_gateway.h"
#include "host/standalone/standalone_host.h"
#include "mex/korvath_gateway.h"
#include "tests/robustness/robustness_support.h"

namespace {

using robustness::QuietStdout;
using standalone::Array;
using standalone::CallResult;
using standalone::Entry;
using standalone::Matrix;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kMinCode = -2147483648.0;

// ---- Building inputs ----

Array ToArray(double value) { return standalone::Scalar(value); }
// With this overload Args takes arrays and plain numbers side by side; an int such as 1 converts
// to double and becomes a double scalar.
Array ToArray(Array array) { return array; }

// Builds the input list of one call. The fold over the comma operator appends from left to right,
// so the place in the argument list is the input number: in Args(K(), 0.5, 1, 1, 0) the 0.5 is
// input 2 and the last 0 is input 5.
template <class... T>
std::vector<Array> Args(T&&... args) {
  std::vector<Array> inputs;
  (inputs.push_back(ToArray(std::forward<T>(args))), ...);
  return inputs;
}

// A 1x1 array of class classId that holds the bytes of value. T must be the C++ type of that
// class, since sizeof value bytes are copied without a check. That is why callers write
// Typed<uint8_t>(mxUINT8_CLASS, 1): a plain 1 is an int, and its four bytes would go into a
// one-byte element.
template <class T>
Array Typed(mxClassID classId, T value) {
  Array array = standalone::OfClass(classId, {1, 1});
  std::memcpy(mxGetData(array.get()), &value, sizeof value);
  return array;
}

// A double array of `dims` holding the elements of `matrix` (same count),
// e.g. a 3-D array over a 2-D table's memory.
Array Reshaped(const Array& matrix, std::initializer_list<size_t> dims) {
  // The copy is sized by the source, so the product of dims has to equal its element count: the 16
  // values of a 4x4 table fill {4, 2, 2} or {4, 1, 4}.
  Array array = standalone::OfClass(mxDOUBLE_CLASS, dims);
  const std::vector<double> values = matrix.Values();
  std::memcpy(mxGetData(array.get()), values.data(), values.size() * sizeof(double));
  return array;
}

// The fixtures and their hand-derived answers.
// FPOF's worked table (items a = 1, b = 2): itemsets {2}, {1}, {2,1}.
Array K() { return Matrix(4, 2, {1, 2, 1, 2, 1, 0, 0, 0}); }
// Matrix lists its values row by row, so K holds the records {1,2}, {1,2}, {1} and {}. The
// supports are 2/4 for {2}, 3/4 for {1} and 2/4 for {2,1}; they are added in that order because
// answers are compared bit for bit and floating-point sums can depend on the order. Records 0 and
// 1 contain all three: 1.75, divided by the 3 itemsets.
const double kBoth = ((0.0 + 2.0 / 4) + 3.0 / 4) + 2.0 / 4;
const std::vector<double> kKFlags = {0, 0, 0, 1};
// Record 2 holds only {1}, so it gets 0.75 / 3 = 0.25. Record 3 holds no itemset and gets 0, the
// lowest score, which is the one flagged for k = 1.
const std::vector<double> kKScores = {kBoth / 3, kBoth / 3, 0.75 / 3, 0};
// Otey on K: C(2,1) = 2, C(2,2) = 1.
const std::vector<double> kKOteyScores = {0, 0, 1.5, 2.5};
// Otey's worked table.
Array O() { return Matrix(4, 3, {1, 2, 3, 1, 2, 0, 1, 2, 0, 4, 5, 6}); }
// Each size t adds the column subsets that are not a frequent itemset of the record, divided by t.
// Frequent at support 0.5 are {1}, {2} and {1,2}; three columns give 3, 3 and 1 subsets. Records 0
// to 2 lack 3 - 2 = 1 of size 1, 3 - 1 = 2 of size 2 and 1 of size 3, so 1 + 1 + 1/3. A 0 still
// counts as a column, which is why records 0 and 1 agree.
const double kCommon = 0.0 + 1.0 / 1 + 2.0 / 2 + 1.0 / 3;
// The last record shares nothing with the others, so none of its subsets is frequent: 3/1 + 3/2 +
// 1/3. With Otey the highest score is the odd one, while FPOF and AVF flag the lowest.
const std::vector<double> kOScores = {kCommon, kCommon, kCommon, 0.0 + 3.0 / 1 + 3.0 / 2 + 1.0 / 3};
// Selbrin: codes 1, 1, 1, 2; every method flags record 3 for k = 1.
Array S() { return Matrix(4, 1, {1, 1, 1, 2}); }
const std::vector<double> kSFlags = {0, 0, 0, 1};
// Value 1 occurs three times and 2 once, over N x M = 4 entries: 3/4 and 1/4.
const std::vector<double> kSScores = {0.75, 0.75, 0.75, 0.25};
// Odd entries. Korvath: NaN, -Inf, -0 and negatives are no item, fractions
// truncate; the table stands for {1,2} {1,2} {1} {} {}.
Array KOdd() { return Matrix(5, 2, {1.9, 2, 1, 2.5, 1, kNaN, -0.0, -kInf, -3, -1e300}); }
// Half of five records is 2.5, yet {2} and {1,2}, held by two records, count as frequent here: the
// answers rest on a threshold of 2 records. The itemsets are thus again {2}, {1} and {2,1}, with
// supports 2/5, 3/5 and 2/5.
const double kS12 = ((0.0 + 2.0 / 5) + 3.0 / 5) + 2.0 / 5;
// Records 3 and 4 tie, at 0 in FPOF and at 2.5 in Otey; with k = 1 the first of them is flagged.
// Ties go to the lower record number.
const std::vector<double> kKOddFlags = {0, 0, 0, 1, 0};
const std::vector<double> kKOddScores = {kS12 / 3, kS12 / 3, (3.0 / 5) / 3, 0, 0};
const std::vector<double> kKOddOteyScores = {0, 0, 1.5, 2.5, 2.5};
// Selbrin: NaN is one category of its own (every NaN alike); fractions and
// -0 truncate.
Array SOdd() {
  return Matrix(
      8, 2, {1.7, kNaN, 1, 3, kNaN, 3.3, -kNaN, kNaN, 2, kNaN, 2.2, 5, -0.0, 5.9, 0.4, -5.5});
}
Array SClean() {
  return Matrix(8, 2, {1, kNaN, 1, 3, kNaN, 3, kNaN, kNaN, 2, kNaN, 2, 5, 0, 5, 0, -5});
}
// AVF on SClean: counts 2 everywhere in the first column; 3, 2, 2, 1 for
// NaN, 3, 5, -5 in the second; N x M = 16.
const std::vector<double> kSOddFlags = {0, 1, 0, 0, 0, 0, 0, 1};
// Record 0 is (1, NaN): 2 + 3 = 5 of 16. Record 7 is (0, -5): 2 + 1 = 3, the lowest, so it takes
// one of the two flags for k = 2. Records 1, 2, 5 and 6 tie at 4, and the other flag goes to
// record 1, the first of them.
const std::vector<double> kSOddScores = {5.0 / 16, 4.0 / 16, 4.0 / 16, 5.0 / 16,
                                         5.0 / 16, 4.0 / 16, 4.0 / 16, 3.0 / 16};
// 3-D arrays and the 2-D tables they read as.
Array K3As2D() { return Matrix(4, 4, {1, 2, 3, 0, 1, 2, 3, 0, 1, 0, 0, 0, 0, 0, 0, 5}); }
Array S3As2D() { return Matrix(4, 4, {1, 1, 3, 3, 1, 2, 3, 4, 2, 2, 4, 4, 1, 1, 3, 9}); }
// One item of support 1 tells support 0 from 0.5.
Array K2() { return Matrix(4, 2, {1, 2, 1, 2, 1, 0, 0, 3}); }
// 66 attributes, every item in one record only.
Array W66() {
  std::vector<double> values;
  for (int i = 0; i < 2; ++i) {
    // Record 0 gets the odd numbers 1 to 131 and record 1 the even numbers 2 to 132, so no item is
    // shared and none reaches the minimum support of 1 that the case asks for.
    for (int j = 0; j < 66; ++j) values.push_back(1 + i + 2 * j);
  }
  return Matrix(2, 66, values);
}
// Builds row 66 of Pascal's triangle and adds it up as Otey's formula does for a record without a
// frequent itemset. 66 is the last row that fits: C(66, 33) is about 7.2e18, under the int64_t
// limit of about 9.2e18, while C(67, 33) is about 1.4e19.
double W66Score() {
  // Nothing frequent: the sum of C(66, t) / t, C exact in 64 bits.
  std::vector<int64_t> row(67, 0);
  row[0] = 1;
  for (int i = 1; i <= 66; ++i) {
    // j runs downwards so that row[j - 1] still holds the value of the previous row. From {1, 1,
    // 0}, j = 2 gives 1 and j = 1 gives 2, the row 1 2 1; upwards, row[2] would become 2.
    for (int j = i; j >= 1; --j) row[j] += row[j - 1];
  }
  double score = 0.0;
  for (int t = 1; t <= 66; ++t) score += static_cast<double>(row[t]) / t;
  return score;
}
Array Ones(size_t rows, size_t columns) {
  return Matrix(rows, columns, std::vector<double>(rows * columns, 1.0));
}

// ---- The table ----

enum class Time { kMeasured, kZero };

// What an answered call must return. When produces is 2, scores stays empty and is not looked at.
// Time::kZero marks calls that run no algorithm, whose time must be exactly 0 and not just finite
// and not negative.
struct Outputs {
  int produces = 3;  // outputs the call has: 3 for Korvath and AVF, else 2
  std::vector<double> flags;
  std::vector<double> scores;
  Time time = Time::kMeasured;
};

Outputs KorvathOut(std::vector<double> flags, std::vector<double> scores,
                   Time time = Time::kMeasured) {
  return Outputs{3, std::move(flags), std::move(scores), time};
}
Outputs AvfOut(std::vector<double> flags, std::vector<double> scores) {
  return Outputs{3, std::move(flags), std::move(scores), Time::kMeasured};
}
Outputs SelbrinOut(std::vector<double> flags, Time time = Time::kMeasured) {
  return Outputs{2, std::move(flags), {}, time};
}

// One row of the table: a call and what must come of it. For a refused call `printed` holds the
// error text followed by a newline, and `expected` is not read; for an answered call it is the
// exact text the call prints. RunCase takes the module from the first word of `name`, so the names
// of refused cases must start with Korvath or Selbrin. The order of the fields matters, since a
// later test fills a Case by position.
struct Case {
  std::string name;
  Entry entry;
  std::vector<Array> inputs;
  int nlhs = 3;
  std::string printed;
  bool refused = false;
  Outputs expected;
  std::vector<Array> reference;  // when given, the answer is this call's
  size_t logs = 0;               // run logs the call writes
};

// Collects the cases in order. Each method moves its arrays into a new Case, so the table keeps
// them until RunCase has used them; fields that a method does not set keep the defaults above,
// such as three outputs asked for and no run log.
class Table {
 public:
  // There is no parameter for logs: a refused call must leave none, even with the log switch on.
  void Refused(std::string name, Entry entry, std::vector<Array> inputs, std::string printed) {
    Case c;
    c.name = std::move(name);
    c.entry = entry;
    c.inputs = std::move(inputs);
    c.printed = std::move(printed);
    c.refused = true;
    cases.push_back(std::move(c));
  }
  void Gives(std::string name, Entry entry, std::vector<Array> inputs, std::string printed,
             Outputs expected, size_t logs = 0, int nlhs = 3) {
    Case c;
    c.name = std::move(name);
    c.entry = entry;
    c.inputs = std::move(inputs);
    c.nlhs = nlhs;
    c.printed = std::move(printed);
    c.expected = std::move(expected);
    c.logs = logs;
    cases.push_back(std::move(c));
  }
  // For answers that are not worked out by hand: RunCase calls the entry a second time with
  // `reference` and takes its flags, and its scores if `produces` is 3, as the expected ones. An
  // empty reference would switch this off, since RunCase tests for that.
  void SameAs(std::string name, Entry entry, std::vector<Array> inputs,
              std::vector<Array> reference, int produces) {
    Case c;
    c.name = std::move(name);
    c.entry = entry;
    c.inputs = std::move(inputs);
    c.expected.produces = produces;
    c.reference = std::move(reference);
    cases.push_back(std::move(c));
  }

  std::vector<Case> cases;
};

// Refusal texts are joined from these parts: the input's name, what it must be, what it was, then
// a hint where there is one. The full text is compared, so a word changed in a gateway's message
// has to be changed here as well.
const char kNotDouble[] = "input 1 (the data matrix) must be a real double matrix";
const char kNotInt[] =
    " must be a number that truncates to a signed 32-bit integer (-2147483648 to 2147483647); "
    "got ";
const char kNotScalar[] = " must be a real numeric or logical scalar; got ";
const char kConvert[] = ". Convert it with double(X).";

std::string TooLarge(const char* given) {
  return std::string(
             "input 1 (the data matrix) may have at most 2147483647 rows and as many columns; "
             "got ") +
         given + "\n";
}

std::string NotTwoDimensional(const char* given) {
  return std::string(
             "input 1 (the data matrix) must be a 2-D matrix (one row per record, one column per "
             "attribute); got ") +
         given + "\n";
}

// The one line printed for a k outside 0 to N. This is no refusal: the call still returns, with
// zeros, so it is expected through Gives.
std::string OutOfRange(const char* n, const char* k) {
  return std::string("Selbrin: input 2 (k) must be between 0 and N (N = ") + n + "), got " + k +
         "; nothing was computed\n";
}

std::string Usage(const char* module) {
  return std::strcmp(module, "Korvath") == 0
             ? "there must be at least 5 inputs, as in Korvath(data, minimumSupport, k, "
               "algorithm, logSwitch); got "
             : "there must be at least 4 inputs, as in Selbrin(data, k, algorithm, logSwitch); "
               "got ";
}

std::string BadSupport(const char* given) {
  return std::string(
             "input 2 (the minimum support) must be a fraction of the transactions between 0 and "
             "1 (0.2 for 20 %); got ") +
         given + "\n";
}

std::string Otey(const char* columns) {
  return std::string(
             "the Otey score counts the subsets of all the matrix's columns, which pass 64 bits "
             "beyond 66 columns; input 1 (the data matrix) has ") +
         columns +
         ". A basket table can be handed over as rows of item numbers packed to the left (as "
         "many columns as the longest basket); or use FPOF or AVF\n";
}

// Lets the refusal builders run the same bad inputs through both gateways. Each function starts
// from a normal call, so the replaced input is the only reason left for a refusal.
struct Module {
  const char* name;
  Entry entry;
  // The inputs of a normal call, with the data matrix replaced.
  std::vector<Array> (*WithMatrix)(Array matrix);
  // The same call with scalar input `position` (1 = the first after the
  // matrix) replaced.
  std::vector<Array> (*WithScalar)(size_t position, Array scalar);
};

std::vector<Array> KorvathWithMatrix(Array matrix) { return Args(std::move(matrix), 0.5, 1, 1, 0); }
std::vector<Array> KorvathWithScalar(size_t position, Array scalar) {
  std::vector<Array> inputs = Args(K(), 0.5, 1, 1, 0);
  // Index 0 is the matrix, so position 1 is what the messages call input 2.
  inputs[position] = std::move(scalar);
  return inputs;
}
std::vector<Array> SelbrinWithMatrix(Array matrix) { return Args(std::move(matrix), 1, 3, 0); }
std::vector<Array> SelbrinWithScalar(size_t position, Array scalar) {
  std::vector<Array> inputs = Args(S(), 1, 3, 0);
  inputs[position] = std::move(scalar);
  return inputs;
}

const Module kKorvath = {"Korvath", KorvathGateway, KorvathWithMatrix, KorvathWithScalar};
const Module kSelbrin = {"Selbrin", SelbrinGateway, SelbrinWithMatrix, SelbrinWithScalar};

struct Making {
  const char* name;
  Array (*make)();
  const char* given;  // how the refusal describes it
};

void AddMatrixRefusals(Table& table, const Module& module) {
  static const Making kClasses[] = {
      {"cell", [] { return standalone::OfClass(mxCELL_CLASS, {1, 1}); },
       "a 1x1 cell array. A cell array of numbers converts with cell2mat(X)."},
      {"empty cell", [] { return standalone::OfClass(mxCELL_CLASS, {0, 0}); },
       "an empty 0x0 cell array. A cell array of numbers converts with cell2mat(X)."},
      {"char", [] { return standalone::Text("ab"); }, "a 1x2 char array"},
      {"empty char", [] { return standalone::Text(""); }, "an empty 1x0 char array"},
      {"struct", [] { return standalone::OfClass(mxSTRUCT_CLASS, {1, 1}); }, "a 1x1 struct array"},
      {"logical", [] { return standalone::OfClass(mxLOGICAL_CLASS, {4, 2}); },
       "a 4x2 logical matrix"},
      {"int8", [] { return standalone::OfClass(mxINT8_CLASS, {4, 2}); }, "a 4x2 int8 matrix"},
      {"uint8", [] { return standalone::OfClass(mxUINT8_CLASS, {4, 2}); }, "a 4x2 uint8 matrix"},
      {"int16", [] { return standalone::OfClass(mxINT16_CLASS, {4, 2}); }, "a 4x2 int16 matrix"},
      {"uint16", [] { return standalone::OfClass(mxUINT16_CLASS, {4, 2}); },
       "a 4x2 uint16 matrix"},
      {"int32", [] { return standalone::OfClass(mxINT32_CLASS, {4, 2}); }, "a 4x2 int32 matrix"},
      {"uint32", [] { return standalone::OfClass(mxUINT32_CLASS, {4, 2}); },
       "a 4x2 uint32 matrix"},
      {"int64", [] { return standalone::OfClass(mxINT64_CLASS, {4, 2}); }, "a 4x2 int64 matrix"},
      {"uint64", [] { return standalone::OfClass(mxUINT64_CLASS, {4, 2}); },
       "a 4x2 uint64 matrix"},
      {"single", [] { return standalone::OfClass(mxSINGLE_CLASS, {4, 2}); },
       "a 4x2 single matrix"},
      {"function handle", [] { return standalone::OfClass(mxFUNCTION_CLASS, {1, 1}); },
       "a function handle"},
  };
  const std::string prefix = std::string(module.name) + " matrix ";
  for (const Making& making : kClasses) {
    // Numeric and logical tables convert with one call; the rest say so.
    const std::string given = making.given;
    // The hint is chosen by the wording: "a 4x2 int8 matrix" contains " matrix" and so expects ".
    // Convert it with double(X).", while "a 1x2 char array" does not. The cell rows carry their
    // own hint in `given`. A new row has to be worded with this in mind.
    const bool converts = given.find(" matrix") != std::string::npos;
    table.Refused(prefix + making.name, module.entry, module.WithMatrix(making.make()),
                  std::string(kNotDouble) + "; got " + given + (converts ? kConvert : "") + "\n");
  }
  table.Refused(prefix + "complex", module.entry,
                module.WithMatrix(standalone::OfClass(mxDOUBLE_CLASS, {4, 2}, mxCOMPLEX)),
                std::string(kNotDouble) +
                    "; got a 4x2 complex double matrix. Keep the real part with real(X).\n");
  table.Refused(prefix + "complex int16", module.entry,
                module.WithMatrix(standalone::OfClass(mxINT16_CLASS, {4, 2}, mxCOMPLEX)),
                std::string(kNotDouble) +
                    "; got a 4x2 complex int16 matrix. Convert it with double(real(X)).\n");
  table.Refused(prefix + "sparse", module.entry, module.WithMatrix(standalone::SparseDouble(4, 2)),
                std::string(kNotDouble) +
                    " (full, not sparse); got a 4x2 sparse double matrix. Convert it with "
                    "full(X).\n");
  // Shapes too large: refused before any element is read (these arrays
  // have no elements to read).
  table.Refused(prefix + "2^31 rows", module.entry,
                module.WithMatrix(standalone::Borrowing({2147483648u, 1}, nullptr)),
                TooLarge("a 2147483648x1 double matrix"));
  // No columns means no elements, so this array takes no memory, yet its shape is still held to
  // the row limit.
  table.Refused(prefix + "2^31 rows, no columns", module.entry,
                module.WithMatrix(standalone::OfClass(mxDOUBLE_CLASS, {2147483648u, 0})),
                TooLarge("an empty 2147483648x0 double matrix"));
  table.Refused(prefix + "2^31 columns", module.entry,
                module.WithMatrix(standalone::Borrowing({1, 2147483648u}, nullptr)),
                TooLarge("a 1x2147483648 double matrix"));
  // 65536 x 32768 is 2^31, so read as a table this shape would also be too large. The expected
  // text speaks of 2-D, which fixes the order of the checks: the number of dimensions comes before
  // the size.
  table.Refused(prefix + "3-D with 2^31 columns", module.entry,
                module.WithMatrix(standalone::Borrowing({2, 65536, 32768}, nullptr)),
                NotTwoDimensional("a 2x65536x32768 double array"));
  // 65536 x 65536 is 2^32, which wraps to 0 in 32 bits; a product kept in 32 bits would look like
  // no columns at all.
  table.Refused(prefix + "empty 3-D with 2^32 columns", module.entry,
                module.WithMatrix(standalone::OfClass(mxDOUBLE_CLASS, {0, 65536, 65536})),
                NotTwoDimensional("an empty 0x65536x65536 double array"));
}

// Adds the bad scalars for each input in `names`. The names must follow the call's order without
// gaps from input 2 on, because `position` just counts them; they are also the start of the
// expected messages.
void AddScalarRefusals(Table& table, const Module& module,
                       std::initializer_list<const char*> names) {
  static const struct {
    const char* name;
    Array (*make)();
    const char* given;
  } kUnreadable[] = {
      {"empty", [] { return standalone::OfClass(mxDOUBLE_CLASS, {0, 0}); },
       "an empty 0x0 double matrix"},
      {"empty 1x0x3", [] { return standalone::OfClass(mxDOUBLE_CLASS, {1, 0, 3}); },
       "an empty 1x0x3 double array"},
      {"empty logical", [] { return standalone::OfClass(mxLOGICAL_CLASS, {1, 0}); },
       "an empty 1x0 logical matrix"},
      {"char", [] { return standalone::Text("1"); },
       "a 1x1 char array. Convert text with str2double(X)."},
      {"cell", [] { return standalone::OfClass(mxCELL_CLASS, {1, 1}); }, "a 1x1 cell array"},
      {"struct", [] { return standalone::OfClass(mxSTRUCT_CLASS, {1, 1}); }, "a 1x1 struct array"},
      {"function handle", [] { return standalone::OfClass(mxFUNCTION_CLASS, {1, 1}); },
       "a function handle"},
      {"complex", [] { return standalone::OfClass(mxDOUBLE_CLASS, {1, 1}, mxCOMPLEX); },
       "a 1x1 complex double matrix. Keep the real part with real(X)."},
      {"complex single", [] { return standalone::OfClass(mxSINGLE_CLASS, {1, 1}, mxCOMPLEX); },
       "a 1x1 complex single matrix. Keep the real part with real(X)."},
      {"sparse", [] { return standalone::SparseDouble(1, 1); },
       "a 1x1 sparse double matrix. Convert it with full(X)."},
  };
  // Numeric values that do not truncate to a signed 32-bit integer. Two of them sit one step
  // outside the limits: 2147483648 and -2147483649. The messages show at most 15 significant
  // digits: 2^40 appears in full, the largest uint64 rounded to 1.84467440737096e+19.
  static const struct {
    const char* name;
    Array (*make)();
    const char* shown;
  } kUnfit[] = {
      {"NaN", [] { return standalone::Scalar(kNaN); }, "NaN"},
      {"Inf", [] { return standalone::Scalar(kInf); }, "Inf"},
      {"-Inf", [] { return standalone::Scalar(-kInf); }, "-Inf"},
      {"2^31", [] { return standalone::Scalar(2147483648.0); }, "2147483648"},
      {"-2^31 - 1", [] { return standalone::Scalar(-2147483649.0); }, "-2147483649"},
      {"1e10", [] { return standalone::Scalar(1e10); }, "10000000000"},
      {"single NaN", [] { return Typed(mxSINGLE_CLASS, std::numeric_limits<float>::quiet_NaN()); },
       "NaN"},
      {"int64 2^40", [] { return Typed<int64_t>(mxINT64_CLASS, int64_t{1} << 40); },
       "1099511627776"},
      {"uint64 max", [] { return Typed(mxUINT64_CLASS, std::numeric_limits<uint64_t>::max()); },
       "1.84467440737096e+19"},
  };
  size_t position = 1;
  for (const char* input : names) {
    const std::string prefix = std::string(module.name) + " " + input + " ";
    for (const auto& bad : kUnreadable) {
      table.Refused(prefix + bad.name, module.entry, module.WithScalar(position, bad.make()),
                    std::string(input) + kNotScalar + bad.given + "\n");
    }
    // Recognised by the text of the name, so a reworded name would be held to the integer rule.
    // Both NaN rows, double and single, pass the filter below; Inf and 1e10 as a support are tried
    // in BuildTable, where they fall outside 0 to 1.
    const bool support = std::strcmp(input, "input 2 (the minimum support)") == 0;
    for (const auto& bad : kUnfit) {
      // The minimum support stays a double: only NaN is refused here (the
      // range below).
      if (support && std::strcmp(bad.shown, "NaN") != 0) continue;
      table.Refused(prefix + bad.name, module.entry, module.WithScalar(position, bad.make()),
                    support ? BadSupport("NaN") : std::string(input) + kNotInt + bad.shown + "\n");
    }
    ++position;
  }
}

// Puts together the table: first the bad classes and shapes that both modules share, then cases
// written out one by one. Where a call has two things wrong, the expected text shows which check
// comes first.
Table BuildTable() {
  Table t;
  const Entry kv = KorvathGateway;
  const Entry sb = SelbrinGateway;
  const std::vector<double> kZeros4(4, 0.0);
  const std::vector<double> kNaN4(4, kNaN);

  AddMatrixRefusals(t, kKorvath);
  AddMatrixRefusals(t, kSelbrin);
  AddScalarRefusals(t, kKorvath,
                    {"input 2 (the minimum support)", "input 3 (k)",
                     "input 4 (the algorithm number)", "input 5 (the log switch)"});
  AddScalarRefusals(t, kSelbrin,
                    {"input 2 (k)", "input 3 (the algorithm number)", "input 4 (the log switch)"});

  // 3-D arrays are refused: read in place they would be a table of their
  // rows by all their remaining elements.
  t.Refused("Korvath 3-D FPOF", kv, Args(Reshaped(K3As2D(), {4, 2, 2}), 0.5, 1, 1, 0),
            NotTwoDimensional("a 4x2x2 double array"));
  t.Refused("Korvath 3-D Otey", kv, Args(Reshaped(K3As2D(), {4, 2, 2}), 0.5, 1, 2, 0),
            NotTwoDimensional("a 4x2x2 double array"));
  t.Refused("Selbrin 3-D AVF", sb, Args(Reshaped(S3As2D(), {4, 2, 2}), 1, 3, 0),
            NotTwoDimensional("a 4x2x2 double array"));
  t.Refused("Selbrin 3-D greedy", sb, Args(Reshaped(S3As2D(), {4, 1, 4}), 1, 2, 0),
            NotTwoDimensional("a 4x1x4 double array"));
  // Empty tables.
  auto empty = [](size_t rows, size_t columns) {
    return standalone::OfClass(mxDOUBLE_CLASS, {rows, columns});
  };
  // Korvath prints "error" and gives zeros when k >= N. With N = 0 that already holds for k = 0,
  // while k = -1 is below N and passes with empty answers.
  t.Gives("Korvath 0x0, k = 0", kv, Args(empty(0, 0), 0.5, 0, 1, 0), "error", KorvathOut({}, {}));
  t.Gives("Korvath 0x0, k = -1", kv, Args(empty(0, 0), 0.5, -1, 1, 0), "", KorvathOut({}, {}));
  t.Gives("Korvath 0x3 Otey, k = -1", kv, Args(empty(0, 3), 0.5, -1, 2, 0), "", KorvathOut({}, {}));
  t.Gives("Korvath 0x3 Otey, k = 0", kv, Args(empty(0, 3), 0.5, 0, 2, 0), "error",
          KorvathOut({}, {}));
  // Without columns there are no itemsets: FPOF's average is 0 / 0, hence NaN, and Otey's sum has
  // no terms and is 0. All four records tie either way, so k = 1 flags the first.
  t.Gives("Korvath 4x0 FPOF", kv, Args(empty(4, 0), 0.5, 1, 1, 0), "",
          KorvathOut({1, 0, 0, 0}, kNaN4));
  t.Gives("Korvath 4x0 Otey", kv, Args(empty(4, 0), 0.5, 1, 2, 0), "",
          KorvathOut({1, 0, 0, 0}, kZeros4));
  // Here k may be as large as N, so 0 is in range for an empty table and 1 is not; the latter
  // prints its line and still returns empty outputs.
  t.Gives("Selbrin 0x0 AVF", sb, Args(empty(0, 0), 0, 3, 0), "", AvfOut({}, {}));
  t.Gives("Selbrin 0x0 AVF, k = 1", sb, Args(empty(0, 0), 1, 3, 0), OutOfRange("0", "1"),
          AvfOut({}, {}));
  t.Gives("Selbrin 0x3 greedy", sb, Args(empty(0, 3), 0, 2, 0), "", SelbrinOut({}));
  t.Gives("Selbrin 0x3 local search", sb, Args(empty(0, 3), 0, 1, 0), "", SelbrinOut({}));
  // N x M is 0 here, so AVF's scores are 0 / 0.
  t.Gives("Selbrin 4x0 AVF", sb, Args(empty(4, 0), 1, 3, 0), "", AvfOut({1, 0, 0, 0}, kNaN4));
  t.Gives("Selbrin 4x0 greedy", sb, Args(empty(4, 0), 1, 2, 0), "", SelbrinOut({1, 0, 0, 0}));
  t.Gives("Selbrin 4x0 local search", sb, Args(empty(4, 0), 1, 1, 0), "", SelbrinOut({1, 0, 0, 0}));

  // Odd entries: NaN, +-Inf, -0, huge, fractional.
  t.Gives("Korvath odd entries FPOF", kv, Args(KOdd(), 0.5, 1, 1, 0), "",
          KorvathOut(kKOddFlags, kKOddScores));
  t.Gives("Korvath odd entries Otey", kv, Args(KOdd(), 0.5, 1, 2, 0), "",
          KorvathOut(kKOddFlags, kKOddOteyScores));
  // Only the upper side is refused: KOdd shows that NaN, -Inf and negative entries are read as no
  // item. The message counts rows and columns from 1.
  t.Refused("Korvath entry +Inf", kv, Args(Matrix(1, 2, {1, kInf}), 0.5, 0, 1, 0),
            "input 1 (the data matrix) holds inf at row 1, column 2; item values must be below "
            "2147483648\n");
  t.Refused("Korvath entry 1e300", kv, Args(Matrix(2, 1, {1, 1e300}), 0.5, 0, 2, 0),
            "input 1 (the data matrix) holds 1e+300 at row 2, column 1; item values must be below "
            "2147483648\n");
  // Algorithm 7 selects nothing, but the entries are checked all the same.
  t.Refused("Korvath entry 2^31, nothing to run", kv,
            Args(Matrix(2, 2, {1, 2, 3, 2147483648.0}), 0.5, 0, 7, 0),
            "input 1 (the data matrix) holds 2147483648 at row 2, column 2; item values must be "
            "below 2147483648\n");
  t.Gives("Selbrin odd entries AVF", sb, Args(SOdd(), 2, 3, 0), "",
          AvfOut(kSOddFlags, kSOddScores));
  t.Gives("Selbrin clean entries AVF", sb, Args(SClean(), 2, 3, 0), "",
          AvfOut(kSOddFlags, kSOddScores));
  t.SameAs("Selbrin odd entries greedy", sb, Args(SOdd(), 2, 2, 0), Args(SClean(), 2, 2, 0), 2);
  t.SameAs("Selbrin odd entries local search", sb, Args(SOdd(), 2, 1, 0), Args(SClean(), 2, 1, 0),
           2);
  // NaN stays apart from the lowest code; what is no code is refused.
  t.Gives("Selbrin NaN apart from -2147483647", sb,
          Args(Matrix(4, 1, {-2147483647.0, kNaN, 1, 1}), 1, 3, 0), "",
          AvfOut({1, 0, 0, 0}, {0.25, 0.25, 0.5, 0.5}));
  struct NoCode {
    const char* name;
    double entry;
    const char* shown;
  };
  const NoCode noCodes[] = {{"+Inf", kInf, "inf"},
                            {"-Inf", -kInf, "-inf"},
                            {"1e300", 1e300, "1e+300"},
                            {"2^31", 2147483648.0, "2147483648"},
                            {"-2^31", -2147483648.0, "-2147483648"}};
  // Each entry is tried with all three algorithms and the log switch on: the refusal must come
  // before a log is opened, as RunCase expects no log file from a refused case. -2^31 fits 32 bits
  // but lies just below the allowed range.
  for (const NoCode& c : noCodes) {
    for (const int algorithm : {1, 2, 3}) {
      t.Refused(std::string("Selbrin entry ") + c.name + ", algorithm " + std::to_string(algorithm),
                sb, Args(Matrix(2, 2, {1, 2, 3, c.entry}), 1, algorithm, 1),
                std::string("input 1 (the data matrix) holds ") + c.shown +
                    " at row 2, column 2; entries must truncate to integers from -2147483647 to "
                    "2147483647 (NaN is a category of its own)\n");
    }
  }

  // Scalars that are read: any real numeric or logical class, the first
  // element, truncated; minimum supports beyond the range.
  const Outputs fpof = KorvathOut(kKFlags, kKScores);
  t.Gives("Korvath support single", kv, Args(K(), Typed(mxSINGLE_CLASS, 0.5f), 1, 1, 0), "", fpof);
  t.Gives("Korvath k int32", kv, Args(K(), 0.5, standalone::Int32(1), 1, 0), "", fpof);
  t.Gives("Korvath k uint8", kv, Args(K(), 0.5, Typed<uint8_t>(mxUINT8_CLASS, 1), 1, 0), "", fpof);
  t.Gives("Korvath k logical", kv, Args(K(), 0.5, standalone::Logical(true), 1, 0), "", fpof);
  t.Gives("Korvath k first of a row", kv, Args(K(), 0.5, Matrix(1, 3, {1, 5, 7}), 1, 0), "", fpof);
  t.Gives("Korvath k 1.9", kv, Args(K(), 0.5, 1.9, 1, 0), "", fpof);
  t.Gives("Korvath algorithm int8", kv, Args(K(), 0.5, 1, Typed<int8_t>(mxINT8_CLASS, 1), 0), "",
          fpof);
  t.Gives("Korvath algorithm 1.9", kv, Args(K(), 0.5, 1, 1.9, 0), "", fpof);
  t.Gives("Korvath algorithm 2.5", kv, Args(O(), 0.5, 1, 2.5, 0), "",
          KorvathOut(kKFlags, kOScores));
  t.Gives("Korvath log logical true", kv, Args(K(), 0.5, 1, 1, standalone::Logical(true)), "", fpof,
          1);
  t.Gives("Korvath log int32 1", kv, Args(K(), 0.5, 1, 1, standalone::Int32(1)), "", fpof, 1);
  // The switch is truncated first and then has to be exactly 1: 1.7 writes a log, while 0.9
  // becomes 0 and writes none, and neither do 2 and -1.
  t.Gives("Korvath log 1.7, Otey", kv, Args(K(), 0.5, 1, 2, 1.7), "",
          KorvathOut(kKFlags, kKOteyScores), 1);
  t.Gives("Korvath log 0.9", kv, Args(K(), 0.5, 1, 1, 0.9), "", fpof);
  t.Gives("Korvath log 2", kv, Args(K(), 0.5, 1, 1, 2), "", fpof);
  t.Gives("Korvath log -1", kv, Args(K(), 0.5, 1, 1, -1), "", fpof);
  // A support outside [0, 1] is refused: a fraction, not a percentage.
  t.Refused("Korvath support +Inf", kv, Args(K(), kInf, 1, 1, 0), BadSupport("Inf"));
  // The support is shown as 1e+10, in a shorter form than the integer inputs, whose message for
  // the same value says 10000000000.
  t.Refused("Korvath support 1e10, Otey", kv, Args(K(), 1e10, 1, 2, 0), BadSupport("1e+10"));
  t.Refused("Korvath support -Inf", kv, Args(K2(), -kInf, 1, 1, 0), BadSupport("-Inf"));
  t.Refused("Korvath support 20 (meant as 20 %)", kv, Args(K(), 20, 1, 1, 0), BadSupport("20"));
  t.Refused("Korvath support -0.2", kv, Args(K(), -0.2, 1, 2, 0), BadSupport("-0.2"));
  t.Refused("Korvath support 20, nothing to run", kv, Args(K(), 20, 1, 7, 0), BadSupport("20"));
  const Outputs avf = AvfOut(kSFlags, kSScores);
  t.Gives("Selbrin k int32", sb, Args(S(), standalone::Int32(1), 3, 0), "", avf);
  t.Gives("Selbrin k logical", sb, Args(S(), standalone::Logical(true), 3, 0), "", avf);
  t.Gives("Selbrin k first of a row, algorithm single 3.5", sb,
          Args(S(), Matrix(1, 2, {1, 3}), Typed(mxSINGLE_CLASS, 3.5f), 0), "", avf);
  t.Gives("Selbrin k 1.9, algorithm uint16", sb,
          Args(S(), 1.9, Typed<uint16_t>(mxUINT16_CLASS, 2), 0), "", SelbrinOut(kSFlags));
  // Local search leaves no run log even with the switch on, hence 0 logs here against 1 for greedy
  // and AVF below.
  t.Gives("Selbrin local search, log true", sb, Args(S(), 1, 1, standalone::Logical(true)), "",
          SelbrinOut(kSFlags));
  t.Gives("Selbrin greedy, log true", sb, Args(S(), 1, 2, standalone::Logical(true)), "",
          SelbrinOut(kSFlags), 1);
  t.Gives("Selbrin AVF, log 1.7", sb, Args(S(), 1, 3, 1.7), "", avf, 1);
  t.Gives("Selbrin AVF, log -1", sb, Args(S(), 1, 3, -1), "", avf);

  // Too few and too many inputs.
  t.Refused("Korvath no inputs", kv, {},
            Usage("Korvath") +
                "none: inputs 1 (the data matrix), 2 (the minimum support), 3 (k), 4 (the "
                "algorithm number) and 5 (the log switch) are missing\n");
  t.Refused("Korvath two inputs", kv, Args(K(), 0.5),
            Usage("Korvath") +
                "2: inputs 3 (k), 4 (the algorithm number) and 5 (the log switch) are missing\n");
  t.Refused("Korvath four inputs", kv, Args(K(), 0.5, 1, 1),
            Usage("Korvath") + "4: input 5 (the log switch) is missing\n");
  t.Gives(
      "Korvath seven inputs", kv,
      Args(K(), 0.5, 1, 1, 0, standalone::Text("extra"), standalone::OfClass(mxCELL_CLASS, {0, 0})),
      "", fpof);
  t.Refused("Selbrin no inputs", sb, {},
            Usage("Selbrin") +
                "none: inputs 1 (the data matrix), 2 (k), 3 (the algorithm number) and 4 (the log "
                "switch) are missing\n");
  t.Refused("Selbrin three inputs", sb, Args(S(), 1, 3),
            Usage("Selbrin") + "3: input 4 (the log switch) is missing\n");
  t.Gives("Selbrin five inputs", sb,
          Args(S(), 1, 3, 0, standalone::OfClass(mxFUNCTION_CLASS, {1, 1})), "", avf);

  // Fewer and more outputs than the call stores.
  for (int nlhs : {0, 1, 2, 4, 5}) {
    const std::string outputs = " nlhs " + std::to_string(nlhs);
    t.Gives("Korvath" + outputs, kv, Args(K(), 0.5, 1, 1, 0), "", fpof, 0, nlhs);
    t.Gives("Selbrin AVF" + outputs, sb, Args(S(), 1, 3, 0), "", avf, 0, nlhs);
    t.Gives("Selbrin local search" + outputs, sb, Args(S(), 1, 1, 0), "", SelbrinOut(kSFlags), 0,
            nlhs);
    t.Gives("Selbrin greedy" + outputs, sb, Args(S(), 1, 2, 0), "", SelbrinOut(kSFlags), 0, nlhs);
    t.Gives("Selbrin nothing to run" + outputs, sb, Args(S(), 1, 9, 0), "",
            SelbrinOut(kZeros4, Time::kZero), 0, nlhs);
  }

  // k at and past its limits (N = 4).
  t.Gives("Korvath FPOF k = N - 1", kv, Args(K(), 0.5, 3, 1, 0), "",
          KorvathOut({1, 0, 1, 1}, kKScores));
  // Three of four records are flagged. Here the last has the highest score and the first three
  // tie, so the two remaining flags go to records 0 and 1. In the FPOF case above, records 3 and 2
  // are lowest and record 0 wins the tie with record 1.
  t.Gives("Korvath Otey k = N - 1", kv, Args(O(), 0.5, 3, 2, 0), "",
          KorvathOut({1, 1, 0, 1}, kOScores));
  // k = N is already too many for Korvath: it prints "error", returns zeros and, though the log
  // switch is 1, writes no log.
  t.Gives("Korvath FPOF k = N", kv, Args(K(), 0.5, 4, 1, 1), "error", KorvathOut(kZeros4, kZeros4));
  t.Gives("Korvath Otey k = N", kv, Args(K(), 0.5, 4, 2, 1), "error", KorvathOut(kZeros4, kZeros4));
  t.Gives("Korvath FPOF k = N + 1", kv, Args(K(), 0.5, 5, 1, 0), "error",
          KorvathOut(kZeros4, kZeros4));
  t.Gives("Korvath Otey k = 2^31 - 1", kv, Args(K(), 0.5, 2147483647.0, 2, 0), "error",
          KorvathOut(kZeros4, kZeros4));
  // A negative k is not an error here: the scores are computed and no record is flagged.
  t.Gives("Korvath FPOF k = -1", kv, Args(K(), 0.5, -1, 1, 0), "", KorvathOut(kZeros4, kKScores));
  t.Gives("Korvath Otey k = -2^31", kv, Args(K(), 0.5, kMinCode, 2, 0), "",
          KorvathOut(kZeros4, kKOteyScores));
  // Selbrin, unlike Korvath, accepts k = N and flags every record.
  t.Gives("Selbrin AVF k = N", sb, Args(S(), 4, 3, 0), "", AvfOut({1, 1, 1, 1}, kSScores));
  t.Gives("Selbrin greedy k = N", sb, Args(S(), 4, 2, 0), "", SelbrinOut({1, 1, 1, 1}));
  t.Gives("Selbrin local search k = N", sb, Args(S(), 4, 1, 0), "", SelbrinOut({1, 1, 1, 1}));
  t.Gives("Selbrin AVF k = 0", sb, Args(S(), 0, 3, 0), "", AvfOut(kZeros4, kSScores));
  t.Gives("Selbrin greedy k = 0, log on", sb, Args(S(), 0, 2, 1), "", SelbrinOut(kZeros4), 1);
  // Past N the line is printed and zeros are returned; no log is made although the switch is on,
  // unlike k = 0 above, which is a normal run.
  t.Gives("Selbrin AVF k = N + 1", sb, Args(S(), 5, 3, 1), OutOfRange("4", "5"),
          AvfOut(kZeros4, kZeros4));
  t.Gives("Selbrin greedy k = -1", sb, Args(S(), -1, 2, 1), OutOfRange("4", "-1"),
          SelbrinOut(kZeros4));
  t.Gives("Selbrin local search k = -2^31", sb, Args(S(), kMinCode, 1, 0),
          OutOfRange("4", "-2147483648"), SelbrinOut(kZeros4));
  t.Gives("Selbrin local search k = 2^31 - 1", sb, Args(S(), 2147483647.0, 1, 0),
          OutOfRange("4", "2147483647"), SelbrinOut(kZeros4));

  // Algorithm numbers that select nothing.
  const Outputs nothing = KorvathOut(kZeros4, kZeros4, Time::kZero);
  // The log switch is on, but nothing runs: no log, no text, zeros and a time of exactly 0.
  for (double algorithm : {0.0, 3.0, -1.0, 2147483647.0, kMinCode}) {
    t.Gives("Korvath algorithm " + std::to_string(algorithm), kv, Args(K(), 0.5, 1, algorithm, 1),
            "", nothing);
  }
  // k = 9 is past N = 4, yet no line about it is expected: k does not matter when no algorithm is
  // selected.
  for (double algorithm : {0.0, 4.0, -1.0, 2147483647.0}) {
    t.Gives("Selbrin algorithm " + std::to_string(algorithm), sb, Args(S(), 9, algorithm, 1), "",
            SelbrinOut(kZeros4, Time::kZero));
  }

  // Tables too wide for Otey's counts, and the widest it takes.
  t.Refused("Korvath Otey 67 columns", kv, Args(Ones(2, 67), 0.5, 0, 2, 1), Otey("67"));
  // k = 5 is past N = 2 as well; the refusal for the width comes first, so no "error" is printed.
  t.Refused("Korvath Otey 200 columns", kv, Args(Ones(2, 200), 0.5, 5, 2, 0), Otey("200"));
  t.Gives("Korvath Otey 66 columns", kv, Args(W66(), 1, 1, 2, 0), "",
          KorvathOut({1, 0}, {W66Score(), W66Score()}));
  // The width limit belongs to Otey alone. FPOF finds the single itemset {1}, held by both
  // records: 1 / 1 each. The repeated 1 in a row counts as one item.
  t.Gives("Korvath FPOF 67 columns", kv, Args(Ones(2, 67), 0.5, 0, 1, 0), "",
          KorvathOut({0, 0}, {1, 1}));
  return t;
}

// ---- Running a case ----

int FailureCount() {
  // gtest stores a part for a failed check and none for a passed EXPECT, so a higher count after
  // RunCase means that the case failed.
  return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
}

// The pointers borrow: `arrays` stays the owner and has to outlive their use.
std::vector<const mxArray*> Pointers(const std::vector<Array>& arrays) {
  std::vector<const mxArray*> pointers;
  for (const Array& array : arrays) pointers.push_back(array.get());
  return pointers;
}

CallResult QuietCall(Entry entry, int nlhs, const std::vector<Array>& inputs) {
  QuietStdout quiet;
  return standalone::Call(entry, nlhs, Pointers(inputs));
}

// Equal element for element, NaN matching NaN and zero matching zero of the
// same sign: the answers are bit-exact.
bool SameValues(const std::vector<double>& actual, const std::vector<double>& expected) {
  if (actual.size() != expected.size()) return false;
  for (size_t i = 0; i < actual.size(); ++i) {
    // NaN is unequal to itself, so two NaNs need their own test; the 4x0 tables expect them.
    if (std::isnan(actual[i]) && std::isnan(expected[i])) continue;
    // -0.0 == 0.0 holds, so it takes signbit to tell the two zeros apart.
    if (actual[i] != expected[i] || std::signbit(actual[i]) != std::signbit(expected[i])) {
      return false;
    }
  }
  return true;
}

void ExpectColumn(const Array& output, const std::vector<double>& expected,
                  const std::string& what) {
  ASSERT_TRUE(output) << what;
  EXPECT_EQ(output.rows(), expected.size()) << what;
  EXPECT_EQ(output.columns(), 1u) << what;
  EXPECT_TRUE(SameValues(output.Values(), expected)) << what;
}

// Makes the call and checks all that a Case says. The checks for leaked blocks, output overrun and
// logs come first and hold for refused and answered calls alike. An ASSERT that fails ends only
// the function it stands in, so the table goes on with its next case.
void RunCase(const Case& c) {
  const CallResult result = QuietCall(c.entry, c.nlhs, c.inputs);
  EXPECT_EQ(result.leakedBlocks, 0) << c.name;
  EXPECT_FALSE(result.outputOverrun) << c.name;
  EXPECT_EQ(robustness::RunLogs().size(), c.logs) << c.name;
  // The logs are counted and then removed, so that the next case in the same folder starts from
  // none and its count is its own.
  robustness::RemoveRunLogs();
  if (c.refused) {
    // The reason is the error's text, under the module's identifier; nothing
    // is printed.
    EXPECT_TRUE(result.failed) << c.name;
    EXPECT_EQ(result.printed, "") << c.name;
    EXPECT_EQ(result.errorMessage + "\n", c.printed) << c.name;
    const std::string module = c.name.substr(0, c.name.find(' '));
    EXPECT_EQ(result.errorIdentifier, module + ":badInput") << c.name;
    for (const Array& output : result.outputs) EXPECT_FALSE(output) << c.name;
    return;
  }
  EXPECT_EQ(result.printed, c.printed) << c.name;
  ASSERT_FALSE(result.failed) << c.name << ": " << result.errorMessage;

  Outputs expected = c.expected;
  if (!c.reference.empty()) {
    // All three outputs are asked for, whatever nlhs is, so that the scores are there to copy when
    // the method has them.
    const CallResult reference = QuietCall(c.entry, 3, c.reference);
    robustness::RemoveRunLogs();
    ASSERT_FALSE(reference.failed) << c.name << " (reference)";
    expected.flags = reference.outputs[0].Values();
    if (expected.produces > 2) expected.scores = reference.outputs[2].Values();
  }
  // For AVF with nlhs 0: min(3, max(0, 1)) = 1, as a call without an output variable still yields
  // its first output. For greedy with nlhs 5: min(2, 5) = 2.
  const int stored = std::min(expected.produces, std::max(c.nlhs, 1));
  // Checked both ways: an output below `stored` must be there, and one at or above it must be
  // empty.
  for (size_t i = 0; i < result.outputs.size(); ++i) {
    EXPECT_EQ(static_cast<bool>(result.outputs[i]), static_cast<int>(i) < stored)
        << c.name << ": output " << i;
  }
  ExpectColumn(result.outputs[0], expected.flags, c.name + ": flags");
  if (stored > 1) {
    const Array& time = result.outputs[1];
    ASSERT_TRUE(time) << c.name;
    EXPECT_EQ(time.rows() * time.columns(), 1u) << c.name;
    const double ms = time.Scalar();
    if (expected.time == Time::kZero) {
      EXPECT_EQ(ms, 0.0) << c.name;
    } else {
      // The measured time differs from run to run, so only its range is checked.
      EXPECT_TRUE(std::isfinite(ms) && ms >= 0) << c.name << ": time " << ms;
    }
  }
  if (stored > 2) ExpectColumn(result.outputs[2], expected.scores, c.name + ": scores");
}

TEST(BadInputs, EveryWrongInputIsRefusedOrAnsweredAsDefined) {
  robustness::ScratchFolder folder;
  const Table table = BuildTable();
  int passed = 0;
  for (const Case& c : table.cases) {
    const int before = FailureCount();
    RunCase(c);
    if (FailureCount() == before) ++passed;
  }
  std::fprintf(stderr, "bad-input table: %zu calls, %d passed\n", table.cases.size(), passed);
  RecordProperty("calls", static_cast<int>(table.cases.size()));
  RecordProperty("passed", passed);
}

// ---- Normal calls, twice in a row ----

// A heap object that outlived one call would die with the host's per-call
// memory and break the next call: both answers are checked.
TEST(BadInputs, NormalCallsTwiceInARowGiveTheSameRightAnswers) {
  robustness::ScratchFolder folder;
  for (int round = 1; round <= 2; ++round) {
    const std::string what = "round " + std::to_string(round);
    // Names that start with "round" work because none of these calls is refused, so no module name
    // is taken from them.
    RunCase(Case{what + " FPOF",
                 KorvathGateway,
                 Args(K(), 0.5, 1, 1, 0),
                 3,
                 "",
                 false,
                 KorvathOut(kKFlags, kKScores),
                 {},
                 0});
    RunCase(Case{what + " Otey",
                 KorvathGateway,
                 Args(O(), 0.5, 1, 2, 0),
                 3,
                 "",
                 false,
                 KorvathOut(kKFlags, kOScores),
                 {},
                 0});
    RunCase(Case{what + " AVF",
                 SelbrinGateway,
                 Args(S(), 1, 3, 0),
                 3,
                 "",
                 false,
                 AvfOut(kSFlags, kSScores),
                 {},
                 0});
    RunCase(Case{what + " greedy",
                 SelbrinGateway,
                 Args(S(), 1, 2, 0),
                 3,
                 "",
                 false,
                 SelbrinOut(kSFlags),
                 {},
                 0});
    RunCase(Case{what + " local search",
                 SelbrinGateway,
                 Args(S(), 1, 1, 0),
                 3,
                 "",
                 false,
                 SelbrinOut(kSFlags),
                 {},
                 0});
  }
}

// An entry just below 2^31 is a valid item. Tables sized by the largest
// item value would take 2^31 entries for it: two allocations of 8 GiB in
// the 1-item pass (a finding of the Korvath fuzzer), which a machine
// without that memory answers by killing the process, and Octave with it.
TEST(BadInputs, ItemValuesJustBelow2To31NeedNoGigabytes) {
  robustness::ScratchFolder folder;
  rusage before{};
  // ru_maxrss is the highest resident size so far and does not fall, so the difference is how far
  // this call pushed the peak. Linux gives it in KiB, which makes the limit 256 MiB.
  getrusage(RUSAGE_SELF, &before);
  const CallResult large =
      QuietCall(KorvathGateway, 3,
                Args(Matrix(3, 2, {2147483647.0, 1, 1, 2147483647.0, 1, 0}), 0.5, 0, 1, 0));
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256 * 1024) << "KiB of peak memory";
  ASSERT_FALSE(large.failed) << large.printed;
  EXPECT_EQ(large.leakedBlocks, 0);
  // The same supports as with the item 2 in its place.
  const CallResult small =
      QuietCall(KorvathGateway, 3, Args(Matrix(3, 2, {2, 1, 1, 2, 1, 0}), 0.5, 0, 1, 0));
  ASSERT_FALSE(small.failed);
  // In both tables the larger item is in records 0 and 1 and item 1 in all three, so the supports
  // are 2/3, 1 and, for the pair, 2/3, and the scores must agree to the last bit.
  EXPECT_TRUE(SameValues(large.outputs[2].Values(), small.outputs[2].Values()));
}

// ---- Run logs that cannot be written ----

struct LoggedCall {
  const char* word;
  Entry entry;
  // A function and not the arrays: each run builds fresh inputs, once for the references and once
  // in the folder under test.
  std::vector<Array> (*inputs)();
};

// 240 records: an FPOF log far larger than the 16 KiB disk below.
Array Big() {
  std::vector<double> values;
  // 60 rounds of four records with 12 values: 720 values, the 240 x 3 of the matrix.
  for (int i = 0; i < 60; ++i) {
    values.insert(values.end(), {1, 2, 3, 1, 2, 0, 1, 0, 3, 4, 5, 6});
  }
  return Matrix(240, 3, values);
}

// The words must equal the start of the log names, blank included, since they are put into the
// expected line. The big FPOF call has to stay first: ALogOnAFullDisk takes references[0] for its
// log and needs it to fill the disk before the small logs are tried.
const LoggedCall kLogged[] = {
    {"fimFPOF ", KorvathGateway, [] { return Args(Big(), 0.3, 2, 1, 1); }},
    {"fimOtey ", KorvathGateway, [] { return Args(O(), 0.5, 1, 2, 1); }},
    {"greedy ", SelbrinGateway, [] { return Args(S(), 1, 2, 1); }},
    {"avf ", SelbrinGateway, [] { return Args(S(), 1, 3, 1); }},
};

struct Reference {
  std::vector<double> flags;
  std::vector<double> scores;
  std::string log;
};

// The logging calls in a writable folder: their answers and complete logs.
std::vector<Reference> References() {
  // One entry per call, in the order of kLogged, which is how ExpectLoggingCallsReport pairs them
  // by index. The checks are EXPECTs because an ASSERT returns without a value and does not
  // compile in a function that returns one.
  std::vector<Reference> references;
  for (const LoggedCall& call : kLogged) {
    const CallResult result = QuietCall(call.entry, 3, call.inputs());
    EXPECT_FALSE(result.failed) << call.word;
    Reference reference;
    reference.flags = result.outputs[0].Values();
    if (result.outputs[2]) reference.scores = result.outputs[2].Values();
    const std::vector<std::string> logs = robustness::RunLogs();
    EXPECT_EQ(logs.size(), 1u) << call.word;
    if (!logs.empty()) reference.log = robustness::ReadFile(logs[0]);
    // Removed after each call, so logs[0] in the next pass is that call's log.
    robustness::RemoveRunLogs();
    references.push_back(std::move(reference));
  }
  return references;
}

// Runs the logging calls in the current folder: each returns the reference
// answer and prints exactly the one line `line` describes (WORD standing
// for the log's word), and closes every file it opened.
void ExpectLoggingCallsReport(const std::vector<Reference>& references, const std::string& line) {
  for (size_t i = 0; i < std::size(kLogged); ++i) {
    const LoggedCall& call = kLogged[i];
    // Compared after the call: a log given up half way must still have its handle closed.
    const int handles = robustness::OpenFileHandles();
    const CallResult result = QuietCall(call.entry, 3, call.inputs());
    EXPECT_EQ(robustness::OpenFileHandles(), handles) << call.word;
    EXPECT_EQ(result.leakedBlocks, 0) << call.word;
    // Losing the log is no error of the call: it must still return its full answer.
    ASSERT_FALSE(result.failed) << call.word;
    EXPECT_TRUE(SameValues(result.outputs[0].Values(), references[i].flags)) << call.word;
    if (result.outputs[2]) {
      EXPECT_TRUE(SameValues(result.outputs[2].Values(), references[i].scores)) << call.word;
    }
    std::string pattern = line;
    // `line` must contain WORD, or find returns npos and replace throws. The words are letters and
    // a blank, so they need no escaping in the pattern.
    pattern.replace(pattern.find("WORD"), 4, call.word);
    // regex_match covers the whole text, so a second line, such as a repeated notice, fails.
    EXPECT_TRUE(std::regex_match(result.printed, std::regex(pattern)))
        << call.word << ": " << result.printed;
  }
}

// The time part of a log's name, e.g. "Sun Mar  1 120000 2026.txt"; a one-digit day is padded with
// a blank, hence [ 123]. A " (2)" before ".txt" does not match: each word is used once per folder.
const char kLogName[] = "[A-Z][a-z]{2} [A-Z][a-z]{2} [ 123][0-9] [0-9]{6} [0-9]{4}\\.txt";

TEST(BadInputs, AFolderWhereTheLogCannotBeCreated) {
  robustness::ScratchFolder folder;
  // Taken while the folder still accepts files; the calls in the blocked folder are then compared
  // with them.
  const std::vector<Reference> references = References();
  robustness::UnwritableFolder blocked;
  if (!blocked.Blocked()) GTEST_SKIP() << "no way to make a folder unwritable here";
  std::fprintf(stderr, "unwritable folder: %s\n", blocked.Reason().c_str());
  robustness::InFolder inside(blocked.Path());
  ExpectLoggingCallsReport(references, std::string("Could not create the run log \"WORD") +
                                           kLogName + "\" \\(" + blocked.Reason() +
                                           "\\); the run goes on without it\\.\n");
  EXPECT_TRUE(robustness::RunLogs().empty());
}

TEST(BadInputs, ALogOnAFullDisk) {
  robustness::ScratchFolder folder;
  const std::vector<Reference> references = References();
  // Twice the size of the 16 KiB disk, so the log cannot fit.
  ASSERT_GT(references[0].log.size(), 32768u);
  robustness::TinyDisk disk;
  if (!disk.Mounted()) GTEST_SKIP() << "mounting a tmpfs is not permitted here";
  robustness::InFolder inside(disk.Path());
  // The big FPOF log fills the disk part way through the run; the later,
  // small logs fail when they are flushed at their close.
  ExpectLoggingCallsReport(references, std::string("Could not write the run log \"WORD") +
                                           kLogName +
                                           "\" \\(No space left on device\\); the file is "
                                           "incomplete\\.\n");
  std::vector<std::string> partial;
  for (const std::string& name : robustness::RunLogs()) {
    if (name.compare(0, 8, "fimFPOF ") == 0) partial.push_back(name);
  }
  ASSERT_EQ(partial.size(), 1u);
  const std::string text = robustness::ReadFile(partial[0]);
  // What reached the disk must be the beginning of the full log: cut off, but with nothing changed
  // or left out before the cut.
  EXPECT_LT(text.size(), references[0].log.size());
  EXPECT_EQ(references[0].log.compare(0, text.size(), text), 0) << "not a prefix";
}

}  // namespace

// Scoring records against the value counts an AVF fit learned: the fit's
// own records get the fit's score bits back, other records the scores the
// fit's counts give them, and counts no fit gives are refused.
#include "entropy/learned_avf_scoring.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "entropy/selbrin_detectors.h"
#include "entropy/test_tables.h"

namespace {

using selbrintest::Table;

// Codes drawn from `categories` values spread `spread` apart (a wide spread
// puts the counts in open addressing), with NaNs now and then.
Table RandomTable(uint32_t rows, uint32_t columns, uint32_t categories, double spread,
                  unsigned seed) {
  // A fixed seed gives the same table on every run.
  std::mt19937 random(seed);
  std::vector<double> values(size_t(rows) * columns);
  for (double& value : values) {
    // With 30 categories spread 5e7 apart the largest value is 29 * 5e7 - 3 = 1449999997, still
    // within the 32-bit codes.
    value = random() % 23 == 0 ? std::nan("") : spread * (random() % categories) - 3;
  }
  return Table(rows, columns, values);
}

// The view only points into the table's entries, so the table must outlive it.
TableView ViewOf(const Table& table) {
  TableView view;
  view.values = table.entries.data();
  view.rows = table.rows;
  view.columns = table.columns;
  return view;
}

// Compares bytes, not values: == would take +0.0 for -0.0 and would never match a NaN. Empty
// vectors skip memcmp, as their data() may be null.
bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

// Returns what DetectAvf learned from the table and, on request, the fit's own result to compare
// with. The choice of k affects the flags, not the counts, which cover every record.
LearnedValueCounts Fit(const Table& table, DetectionResult* fitted = nullptr) {
  DetectorOptions options;
  options.k = 1;
  LearnedValueCounts learned;
  const DetectionResult result = DetectAvf(ViewOf(table), options, &learned);
  EXPECT_FALSE(result.Refused());
  if (fitted != nullptr) *fitted = result;
  return learned;
}

TEST(LearnedAvfScoring, TheFitsOwnRecordsGetTheFitsScoreBits) {
  struct Case {
    const char* name;
    Table table;
  };
  // The cases vary the number of codes and the distance between them. In the single record every
  // count is 1, so its score is 3 / (1 x 3) = 1.
  const Case cases[] = {
      {"300 x 7, few codes", RandomTable(300, 7, 5, 1, 1)},
      {"1000 x 9, many codes", RandomTable(1000, 9, 400, 1, 2)},
      {"200 x 5, codes far apart", RandomTable(200, 5, 30, 5e7, 3)},
      {"one record", Table(1, 3, {1, 2, 3})},
  };
  for (const Case& c : cases) {
    DetectionResult fitted;
    const LearnedValueCounts learned = Fit(c.table, &fitted);
    DetectorOptions options;
    options.k = 1;
    // A second fit without the learned output shows that asking for the counts changes neither
    // scores nor flags.
    const DetectionResult plain = DetectAvf(ViewOf(c.table), options);
    EXPECT_TRUE(SameBits(plain.scores, fitted.scores)) << c.name;
    EXPECT_EQ(plain.flags, fitted.flags) << c.name;
    const RecordScores scored = ScoreAvfRecords(learned, ViewOf(c.table));
    ASSERT_FALSE(scored.Refused()) << c.name << ": " << scored.refusal.message;
    EXPECT_EQ(scored.direction, ScoreDirection::kLowerIsOutlying) << c.name;
    EXPECT_TRUE(SameBits(scored.scores, fitted.scores)) << c.name;
  }
}

// Checks the layout itself: offsets {0, 2, 5} give attribute 0 two entries and attribute 1 three,
// and each attribute's counts add up to the 4 records.
TEST(LearnedAvfScoring, TheLearnedCountsAreEachAttributesCodesAscending) {
  const double nan = std::nan("");
  // Attribute 0: codes 1 (3 times), 2; attribute 1: 0.5 and 0.2 are code 0,
  // NaN is INT32_MIN. Tables are written row by row.
  const LearnedValueCounts learned = Fit(Table(4, 2, {1, 0.5, 1.5, nan, 2, 0.2, 1, 7}));
  EXPECT_EQ(learned.records, 4u);
  EXPECT_EQ(learned.offsets, (std::vector<uint64_t>{0, 2, 5}));
  EXPECT_EQ(learned.codes, (std::vector<int32_t>{1, 2, INT32_MIN, 0, 7}));
  EXPECT_EQ(learned.counts, (std::vector<int32_t>{3, 1, 1, 2, 1}));
}

TEST(LearnedAvfScoring, OtherRecordsTakeTheFitsCountsAndZeroForCodesItDidNotSee) {
  // The fit counts code 1 three times and 2 once in attribute 0, and codes 5 and 6 twice each in
  // attribute 1.
  const LearnedValueCounts learned = Fit(Table(4, 2, {1, 5, 1, 5, 1, 6, 2, 6}));
  // (1, 6), (2, 9): 9 unseen, (3, 5): 3 unseen, (1.9, 5.5): codes 1 and 5.
  const Table records(4, 2, {1, 6, 2, 9, 3, 5, 1.9, 5.5});
  const RecordScores scored = ScoreAvfRecords(learned, ViewOf(records));
  ASSERT_FALSE(scored.Refused()) << scored.refusal.message;
  // Exact comparison is sound here: small integers over 8 have exact doubles.
  EXPECT_EQ(scored.scores, (std::vector<double>{(3.0 + 2.0) / 8, (1.0 + 0.0) / 8,
                                                (0.0 + 2.0) / 8, (3.0 + 2.0) / 8}));
}

// Covers the three kinds of refusal in turn: spoilt counts, entries that are no codes, and a wrong
// number of columns. The first two must also leave the scores empty.
TEST(LearnedAvfScoring, RefusesTablesAndCountsNoFitGives) {
  const LearnedValueCounts fitted = Fit(Table(4, 2, {1, 5, 1, 5, 1, 6, 2, 6}));
  // fitted: offsets {0, 2, 4}, codes {1, 2, 5, 6}, counts {3, 1, 2, 2}.
  struct Case {
    const char* name;
    void (*spoil)(LearnedValueCounts&);
    const char* message;
  };
  // Each edit gets past the checks that run before the one it targets. Offsets {0, 5, 4} start and
  // end correctly, so only the check per attribute finds the 5; counts {4, 0, 2, 2} still add up
  // to 4 in attribute 0, so only the test for counts below 1 stops them.
  const Case cases[] = {
      {"no offsets", [](LearnedValueCounts& l) { l.offsets.clear(); },
       "the offsets do not run from 0 to the 4 codes"},
      {"offsets short of the codes", [](LearnedValueCounts& l) { l.offsets.back() = 3; },
       "the offsets do not run from 0 to the 4 codes"},
      {"a count missing", [](LearnedValueCounts& l) { l.counts.pop_back(); },
       "the offsets do not run from 0"},
      {"offsets descending", [](LearnedValueCounts& l) { l.offsets = {0, 5, 4}; },
       "the offsets of attribute 0 do not ascend"},
      {"codes descending", [](LearnedValueCounts& l) { l.codes = {2, 1, 5, 6}; },
       "the codes of attribute 0 do not ascend"},
      {"a count of 0", [](LearnedValueCounts& l) { l.counts = {4, 0, 2, 2}; },
       "attribute 0 has a count below 1"},
      {"counts short of N", [](LearnedValueCounts& l) { l.counts = {3, 1, 2, 1}; },
       "the counts of attribute 1 do not add up to N"},
  };
  // This record fits the unspoilt counts, so a refusal in the loop can only come from the edit.
  const Table records(1, 2, {1, 5});
  for (const Case& c : cases) {
    // A fresh copy for each case keeps one edit from reaching the next.
    LearnedValueCounts spoilt = fitted;
    c.spoil(spoilt);
    const RecordScores scored = ScoreAvfRecords(spoilt, ViewOf(records));
    EXPECT_EQ(scored.refusal.kind, RefusalKind::kInput) << c.name;
    EXPECT_NE(scored.refusal.message.find(c.message), std::string::npos)
        << c.name << ": " << scored.refusal.message;
    EXPECT_TRUE(scored.scores.empty()) << c.name;
  }
  // Both infinities, then the nearest integers outside the accepted range. -2147483648 fits in 32
  // bits but is refused, because INT32_MIN is the code of NaN.
  for (const double entry : {HUGE_VAL, -HUGE_VAL, 2147483648.0, -2147483648.0}) {
    const Table odd(2, 2, {1, 5, entry, 6});
    const RecordScores scored = ScoreAvfRecords(fitted, ViewOf(odd));
    EXPECT_EQ(scored.refusal.kind, RefusalKind::kInput) << entry;
    // Rows and columns are numbered from 1 in the message: the odd entry opens the second row.
    EXPECT_NE(scored.refusal.message.find("at row 2, column 1; entries must truncate to "
                                          "integers from -2147483647 to 2147483647"),
              std::string::npos)
        << scored.refusal.message;
    EXPECT_TRUE(scored.scores.empty()) << entry;
  }
  // The fitted counts are intact here, so the check of the column count is the one that answers.
  const Table wider(1, 3, {1, 5, 6});
  const RecordScores scored = ScoreAvfRecords(fitted, ViewOf(wider));
  EXPECT_EQ(scored.refusal.kind, RefusalKind::kInput);
  EXPECT_EQ(scored.refusal.message, "the records have 3 columns; the AVF fit had 2\n");
}

}  // namespace

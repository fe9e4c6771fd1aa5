// Scoring records against the itemsets a fit learned: the fit's own records
// get the fit's score bits back, other records the scores the fit's
// itemsets give them, and a learned list no fit gives is refused.
#include "itemsets/scoring/learned_itemset_scoring.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "itemsets/scoring/korvath_detectors.h"
#include "itemsets/scoring/random_item_table.h"

namespace {

// A table that owns its entries, given column after column: with 4 rows, entries 0 to 3 are column
// 0 and entry 4 is row 0 of column 1. The view points into the vector's buffer, which a move hands
// over intact; a copy's view would still point at the source's buffer.
struct Table {
  Table(uint32_t rows, uint32_t columns, std::vector<double> entries)
      : values(std::move(entries)) {
    view.values = values.data();
    view.rows = rows;
    view.columns = columns;
  }
  std::vector<double> values;
  TableView view;
};

Table RandomTable(uint32_t rows, uint32_t columns, uint32_t categories, unsigned seed) {
  return Table(rows, columns,
               scoringtest::RandomItemTable(rows, columns, categories, seed, 17));
}

// Compares bytes because == would not do: it calls two NaN scores different, which FPOF gives when
// nothing is frequent, and 0.0 and -0.0 equal. Empty vectors skip memcmp, as their data() may be
// null.
bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

using Fit = DetectionResult (*)(const TableView&, const DetectorOptions&, LearnedItemsets*);
using Score = RecordScores (*)(const LearnedItemsets&, const TableView&);

// One scoring method under its three entry points: the fit that keeps its itemsets, the same fit
// without them, and the scoring of records afterwards.
struct Method {
  const char* name;
  Fit fit;
  Detector plain;
  Score score;
};
// Each detector name appears twice; the type of the member it initialises picks the overload, with
// or without the LearnedItemsets argument.
const Method kMethods[] = {{"fpof", DetectFpof, DetectFpof, ScoreFpofRecords},
                           {"otey", DetectOtey, DetectOtey, ScoreOteyRecords}};

TEST(LearnedItemsetScoring, TheFitsOwnRecordsGetTheFitsScoreBits) {
  struct Case {
    const char* name;
    Table table;
    double support;
    uint32_t largest;  // the size of the largest frequent itemset
  };
  // The cases range from no itemset at all to itemsets of seven items, so that tries of several
  // depths are rebuilt. With support 1.0 nothing is frequent and the FPOF scores compared are NaN;
  // the single record is itself the largest itemset, {3, 4}.
  const Case cases[] = {
      {"random 200 x 6, support 0.05", RandomTable(200, 6, 4, 1), 0.05, 3},
      {"random 200 x 6, support 0.3", RandomTable(200, 6, 4, 2), 0.3, 1},
      {"random 500 x 10, support 0.02", RandomTable(500, 10, 3, 3), 0.02, 7},
      {"random 50 x 3, no itemset frequent", RandomTable(50, 3, 4, 4), 1.0, 0},
      {"one record", Table(1, 2, {3, 4}), 0.5, 2},
  };
  for (const Method& method : kMethods) {
    for (const Case& c : cases) {
      DetectorOptions options;
      options.k = 1;
      options.minimumSupport = c.support;
      // k must stay below the record count, so k = 1 on one record would be refused with
      // kOutlierCount.
      if (c.table.view.rows == 1) options.k = 0;
      LearnedItemsets learned;
      const DetectionResult fitted = method.fit(c.table.view, options, &learned);
      ASSERT_FALSE(fitted.Refused()) << method.name << ", " << c.name;
      EXPECT_EQ(learned.sizes.size(), fitted.frequentItemsets) << method.name << ", " << c.name;
      EXPECT_EQ(fitted.largestItemset, c.largest) << method.name << ", " << c.name;
      // Asking for the learned itemsets must not change the result, so the plain overload has to
      // give the same score bits and flags.
      const DetectionResult plain = method.plain(c.table.view, options);
      EXPECT_TRUE(SameBits(plain.scores, fitted.scores)) << method.name << ", " << c.name;
      EXPECT_EQ(plain.flags, fitted.flags) << method.name << ", " << c.name;

      const RecordScores scored = method.score(learned, c.table.view);
      ASSERT_FALSE(scored.Refused()) << method.name << ", " << c.name << ": "
                                     << scored.refusal.message;
      EXPECT_EQ(scored.direction, fitted.direction) << method.name << ", " << c.name;
      EXPECT_TRUE(SameBits(scored.scores, fitted.scores)) << method.name << ", " << c.name;
    }
  }
}

// Four records, {b} (support 2) then {a} (support 3) then {a, b} (support 2),
// a = 1 and b = 2: code 0 is b, the rarer item. Rows {1, 2}, {1, 2}, {1}, {}.
Table WorkedExample() { return Table(4, 2, {1, 1, 1, 0, 2, 2, 0, 0}); }

TEST(LearnedItemsetScoring, TheLearnedListIsTheFitsInItsOrderAsItemValues) {
  DetectorOptions options;
  options.k = 1;
  options.minimumSupport = 0.5;
  LearnedItemsets learned;
  // Support 0.5 of 4 records asks for at least 2 of them: b is in 2, a in 3 and the pair in 2, so
  // all three itemsets are frequent.
  ASSERT_FALSE(DetectFpof(WorkedExample().view, options, &learned).Refused());
  EXPECT_EQ(learned.records, 4u);
  EXPECT_EQ(learned.attributes, 2u);
  EXPECT_EQ(learned.sizes, (std::vector<uint32_t>{1, 1, 2}));
  EXPECT_EQ(learned.supports, (std::vector<int32_t>{2, 3, 2}));
  // Back to back these are {2}, {1} and {2, 1}. The pair lists 2 first because value 2 has code 0
  // and value 1 has code 1; the order is by code, not by value.
  EXPECT_EQ(learned.items, (std::vector<uint32_t>{2, 1, 2, 1}));
}

TEST(LearnedItemsetScoring, OtherRecordsAreScoredWithTheFitsItemsetsAndCounts) {
  DetectorOptions options;
  options.k = 1;
  options.minimumSupport = 0.5;
  LearnedItemsets learned;
  // Both methods below score with this one list: it holds itemsets and counts, nothing particular
  // to FPOF.
  ASSERT_FALSE(DetectFpof(WorkedExample().view, options, &learned).Refused());
  // Records {2, 1} (both items, any column), {1, 7} (7 is not an item),
  // {9} (none), {2} (repeated).
  const Table records(4, 2, {2, 1, 9, 2, 1, 7, -1, 2});
  const RecordScores fpof = ScoreFpofRecords(learned, records.view);
  ASSERT_FALSE(fpof.Refused()) << fpof.refusal.message;
  // Added one term at a time in the learned order, b, a, then the pair, because the comparison is
  // exact and another order could round differently. The sum is 0.5 + 0.75 + 0.5 = 1.75, divided
  // by 3 itemsets.
  double both = 0.0;
  both += 2.0 / 4.0;
  both += 3.0 / 4.0;
  both += 2.0 / 4.0;
  EXPECT_EQ(fpof.scores, (std::vector<double>{both / 3.0, (0.0 + 3.0 / 4.0) / 3.0, 0.0 / 3.0,
                                              (0.0 + 2.0 / 4.0) / 3.0}));
  // Otey: C(2, 1) = 2 one-item subsets, C(2, 2) = 1 pair, less the frequent
  // ones contained, each size weighted by 1 / size.
  const RecordScores otey = ScoreOteyRecords(learned, records.view);
  ASSERT_FALSE(otey.Refused()) << otey.refusal.message;
  // Row by row, what is left of {2, 1} is {0, 0}, {1, 1}, {2, 1} and {1, 1}. The last row holds 2
  // twice, but as a set it contains {b} once, so only 1 is taken off.
  EXPECT_EQ(otey.scores, (std::vector<double>{0.0, 1.0 + 1.0 / 2, 2.0 + 1.0 / 2, 1.0 + 1.0 / 2}));
}

// An empty list is accepted, not refused: the trie has no level, every sum is 0, and 0 divided by
// 0 itemsets is NaN even for rows that hold items.
TEST(LearnedItemsetScoring, NoLearnedItemsetsGiveFpofNaNEverywhere) {
  LearnedItemsets learned;
  learned.records = 4;
  learned.attributes = 2;
  const RecordScores fpof = ScoreFpofRecords(learned, WorkedExample().view);
  ASSERT_FALSE(fpof.Refused());
  ASSERT_EQ(fpof.scores.size(), 4u);
  for (double score : fpof.scores) EXPECT_TRUE(std::isnan(score));
}

TEST(LearnedItemsetScoring, RefusesTablesAndListsNoFitGives) {
  LearnedItemsets fitted;
  DetectorOptions options;
  options.k = 1;
  options.minimumSupport = 0.5;
  ASSERT_FALSE(DetectFpof(WorkedExample().view, options, &fitted).Refused());
  // fitted: sizes {1, 1, 2}, supports {2, 3, 2}, items {2, 1, 2, 1}.
  struct Case {
    const char* name;
    // Changes a fresh copy of the fitted list so that it breaks the rule under test while passing
    // the checks Build makes before it; otherwise an earlier message would come back.
    void (*spoil)(LearnedItemsets&);
    const char* message;  // a part of the refusal's message
  };
  const Case cases[] = {
      {"a support missing", [](LearnedItemsets& l) { l.supports.pop_back(); },
       "3 sizes but 2 supports"},
      {"an item missing", [](LearnedItemsets& l) { l.items.pop_back(); },
       "add up to 4 items, the list holds 3"},
      {"a support of 0", [](LearnedItemsets& l) { l.supports[1] = 0; },
       "itemset 1 has a support outside 1 to the record count N = 4"},
      {"a support above N", [](LearnedItemsets& l) { l.supports[2] = 5; },
       "itemset 2 has a support outside"},
      {"the pair first",
       [](LearnedItemsets& l) {
         // Reordering the sizes alone keeps their sum at 4 and the supports in range, so the first
         // check to fail is the one that wants the frequent items in front.
         l.sizes = {2, 1, 1};
         l.items = {2, 1, 2, 1};
       },
       "begins with an itemset of size 2"},
      {"a frequent item twice", [](LearnedItemsets& l) { l.items = {2, 2, 2, 1}; },
       "the frequent item 2 is listed twice"},
      {"an item that is not frequent", [](LearnedItemsets& l) { l.items = {2, 1, 2, 5}; },
       "itemset 2 holds 5, which is not a frequent item"},
      {"a pair against the codes", [](LearnedItemsets& l) { l.items = {2, 1, 1, 2}; },
       "the items of itemset 2 are not in ascending codes"},
      {"a size skipped",
       [](LearnedItemsets& l) {
         // The third frequent item, 3, gives the triple valid items; the sizes add up to 6,
         // matching the list, and only the jump from 1 to 3 is left to refuse.
         l.sizes = {1, 1, 1, 3};
         l.supports = {2, 3, 2, 2};
         l.items = {2, 1, 3, 2, 1, 3};
       },
       "after the itemsets of size 1 comes one of size 3"},
      {"two equal pairs",
       [](LearnedItemsets& l) {
         // The order within a size is strict, so a repeated pair is refused just as a descending
         // one is.
         l.sizes = {1, 1, 2, 2};
         l.supports = {2, 3, 2, 2};
         l.items = {2, 1, 2, 1, 2, 1};
       },
       "itemset 3 does not follow the one before it"},
      {"a triple without its pair",
       [](LearnedItemsets& l) {
         // Values 2, 1 and 3 have codes 0, 1 and 2. The only pair is {0, 2}, while the triple {0,
         // 1, 2} needs {0, 1} as its prefix.
         l.sizes = {1, 1, 1, 2, 3};
         l.supports = {2, 3, 2, 2, 2};
         l.items = {2, 1, 3, 2, 3, 2, 1, 3};
       },
       "itemset 4 without its last item is not an itemset of the list"},
  };
  for (const Method& method : kMethods) {
    for (const Case& c : cases) {
      LearnedItemsets spoilt = fitted;
      c.spoil(spoilt);
      const RecordScores scored = method.score(spoilt, WorkedExample().view);
      EXPECT_EQ(scored.refusal.kind, RefusalKind::kInput) << method.name << ", " << c.name;
      EXPECT_NE(scored.refusal.message.find(c.message), std::string::npos)
          << method.name << ", " << c.name << ": " << scored.refusal.message;
      // A refusal comes before any row is scored, so no partial scores may be left.
      EXPECT_TRUE(scored.scores.empty()) << method.name << ", " << c.name;
    }
    // 2147483648 is 2^31, the smallest value refused. The fitted list is intact here, so the
    // refusal can only come from the table.
    const Table huge(1, 2, {1, 2147483648.0});
    const RecordScores big = method.score(fitted, huge.view);
    EXPECT_EQ(big.refusal.kind, RefusalKind::kInput) << method.name;
    EXPECT_NE(big.refusal.message.find("item values must be below 2147483648"), std::string::npos)
        << method.name << ": " << big.refusal.message;
  }
  const Table wider(2, 3, {1, 2, 1, 2, 1, 2});
  const RecordScores otey = ScoreOteyRecords(fitted, wider.view);
  EXPECT_EQ(otey.refusal.kind, RefusalKind::kInput);
  // rfind from position 0 matches only at the start, so this tests that the message begins with
  // the text.
  EXPECT_EQ(otey.refusal.message.rfind("the records have 3 columns; the Otey fit had 2", 0), 0u)
      << otey.refusal.message;
  // The same table passes for FPOF, whose terms use the fit's record count and no column count.
  EXPECT_FALSE(ScoreFpofRecords(fitted, wider.view).Refused());
}

}  // namespace

/*
 * Tests the provider over matrices built by the standalone host: how rows become item sets, how
 * the cursor behaves at the end and after a rewind, which inputs are refused and with what words,
 * and how itemsets and rules are stored. Most tests build the provider directly on a view of the
 * matrix; the refusal test goes through ConstructOnly, which adds the call boundary and the value
 * check. Several tests also compare host block counts to show that nothing is left live.
 */
#include "itemsets/gateway/tessar_apriori_data_provider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "host/call_boundary.h"
#include "host/data_matrix.h"
#include "host/gateway_args.h"
#include "host/mex_door.h"
#include "host/standalone/standalone_host.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::vector<uint32_t> Items(const ItemSet& set) { return {set.begin(), set.end()}; }

// Every transaction of the matrix, read to the end.
std::vector<std::vector<uint32_t>> ReadAll(TessarAprioriDataProvider& provider) {
  // Leaves the provider at its end, so a second call without Rewind would give no rows.
  std::vector<std::vector<uint32_t>> rows;
  ItemSet transaction;
  while (provider.NextTransaction(transaction) == 1) rows.push_back(Items(transaction));
  return rows;
}

TEST(TessarAprioriDataProvider, TurnsEachRowIntoTheSetOfItsTruncatedPositiveValues) {
  // Rows: the positive cells only, truncated; a value is the same item in
  // every column and counts once per row.
  // clang-format off
  standalone::Array matrix = standalone::Matrix(6, 4, {
      3,            0,  3.9,   -2,
      2,            5,  kNaN,  0,
      0,            -1, -kInf, kNaN,
      0.5,          7,  7.99,  1,
      2147483647.9, 0,  9,     1e-300,
      6,            4,  2,     4});
  // clang-format on
  const mxArray* inputs[] = {matrix.get()};
  GatewayArgs args{0, nullptr, 1, inputs};
  // Taken after the matrix exists and compared after the inner block closes, so the difference
  // covers just the provider and the reads.
  const long liveBefore = standalone::LiveBlocks();
  {
    TessarAprioriDataProvider provider(standalone::ViewOf(args.prhs[0]));
    EXPECT_EQ(provider.GetMatrixView().rows, 6u);
    EXPECT_EQ(provider.GetMatrixView().columns, 4u);
    // In row 1, 3 and 3.9 both truncate to 3 and count once. Row 3 has no positive entry, yet it
    // still arrives as an empty transaction. In rows 4 and 5, 0.5 and 1e-300 are positive and
    // truncate to item 0. The largest entry, 2147483647.9, truncates to the top of the int32_t
    // range.
    const std::vector<std::vector<uint32_t>> expected = {
        {3}, {2, 5}, {}, {0, 1, 7}, {0, 9, 2147483647u}, {2, 4, 6}};
    EXPECT_EQ(ReadAll(provider), expected);
  }
  EXPECT_EQ(standalone::LiveBlocks(), liveBefore);
}

TEST(TessarAprioriDataProvider, StaysAtTheEndUntilRewound) {
  standalone::Array matrix = standalone::Matrix(2, 1, {4, 8});
  const mxArray* inputs[] = {matrix.get()};
  GatewayArgs args{0, nullptr, 1, inputs};
  TessarAprioriDataProvider provider(standalone::ViewOf(args.prhs[0]));
  ItemSet transaction;
  ASSERT_EQ(ReadAll(provider).size(), 2u);
  // Puts an item in the set first, so that the Empty() check shows the end-of-data call really
  // clears it.
  transaction.Insert(99);
  EXPECT_EQ(provider.NextTransaction(transaction), 0);
  EXPECT_TRUE(transaction.Empty());
  // A repeated call at the end must neither advance the cursor nor start over.
  EXPECT_EQ(provider.NextTransaction(transaction), 0);
  provider.Rewind();
  EXPECT_EQ(provider.NextTransaction(transaction), 1);
  EXPECT_EQ(Items(transaction), std::vector<uint32_t>{4});
}

TEST(TessarAprioriDataProvider, EmptyShapes) {
  struct Case {
    size_t rows, columns, transactions;
  };
  // Transactions follow the row count, not the cell count: a 4x0 matrix yields four empty ones, a
  // 0x3 matrix none.
  for (const Case& c : {Case{0, 3, 0}, Case{4, 0, 4}, Case{0, 0, 0}}) {
    standalone::Array matrix = standalone::OfClass(mxDOUBLE_CLASS, {c.rows, c.columns});
    const mxArray* inputs[] = {matrix.get()};
    GatewayArgs args{0, nullptr, 1, inputs};
    TessarAprioriDataProvider provider(standalone::ViewOf(args.prhs[0]));
    const std::vector<std::vector<uint32_t>> rows = ReadAll(provider);
    EXPECT_EQ(rows.size(), c.transactions) << c.rows << "x" << c.columns;
    for (const auto& row : rows) EXPECT_TRUE(row.empty());
  }
}

// Builds a provider over input 0 inside the call boundary, as the gateway does.
void ConstructOnly(int, mxArray*[], int nrhs, const mxArray* prhs[]) {
  const CallOutcome outcome = RunGuarded("Test", [&] {
    GatewayArgs args{0, nullptr, nrhs, prhs};
    const TableView table = ReadDataMatrix(args);
    // Has to come before the provider is built, whose constructor requires a table that passes and
    // does not check it. The refusal's own text says "the input matrix"; the expected messages
    // below name it as input 1, so the names given here matter to the wording.
    AnswerRefusal(CheckItemValues(table), CallInputNames{kDataMatrixName});
    TessarAprioriDataProvider provider(table);
  });
  RaiseHostError(outcome);
}

TEST(TessarAprioriDataProvider, RefusesWhatIsNotADenseRealDoubleMatrixOfItemValues) {
  struct Case {
    const char* name;
    standalone::Array matrix;
    std::string printed;  // "" = accepted
  };
  const std::string notDouble = "input 1 (the data matrix) must be a real double matrix";
  const std::string convert = ". Convert it with double(X).\n";
  const std::string tooLarge = "; item values must be below 2147483648\n";
  // Matrix values are listed row by row, so the third value of the 2x2 "2^31" case sits at row 2,
  // column 1. The last case holds the accepted edge: a value that truncates to 2147483647, plus
  // -Inf and NaN, which count as no item.
  Case cases[] = {
      {"int32", standalone::OfClass(mxINT32_CLASS, {2, 2}),
       notDouble + "; got a 2x2 int32 matrix" + convert},
      {"logical", standalone::OfClass(mxLOGICAL_CLASS, {2, 2}),
       notDouble + "; got a 2x2 logical matrix" + convert},
      {"single", standalone::OfClass(mxSINGLE_CLASS, {2, 2}),
       notDouble + "; got a 2x2 single matrix" + convert},
      {"text", standalone::Text("ab"), notDouble + "; got a 1x2 char array\n"},
      {"complex", standalone::OfClass(mxDOUBLE_CLASS, {2, 2}, mxCOMPLEX),
       notDouble + "; got a 2x2 complex double matrix. Keep the real part with real(X).\n"},
      {"sparse", standalone::SparseDouble(3, 3),
       notDouble + " (full, not sparse); got a 3x3 sparse double matrix. Convert it with "
                   "full(X).\n"},
      {"2^31", standalone::Matrix(2, 2, {1, 2, 2147483648.0, 3}),
       "input 1 (the data matrix) holds 2147483648 at row 2, column 1" + tooLarge},
      {"+Inf", standalone::Matrix(1, 3, {1, kInf, 2}),
       "input 1 (the data matrix) holds inf at row 1, column 2" + tooLarge},
      {"1e300", standalone::Matrix(1, 1, {1e300}),
       "input 1 (the data matrix) holds 1e+300 at row 1, column 1" + tooLarge},
      {"just below 2^31, -Inf, NaN", standalone::Matrix(1, 3, {2147483647.99, -kInf, kNaN}), ""},
  };
  for (Case& c : cases) {
    standalone::CallResult result = standalone::Call(ConstructOnly, 1, {c.matrix.get()});
    const bool refused = !c.printed.empty();
    EXPECT_EQ(result.failed, refused) << c.name;
    // Holds for refused cases too: the refusal must arrive as the error message and not as printed
    // text.
    EXPECT_EQ(result.printed, "") << c.name;
    if (refused) {
      // The expected texts end in a line break that the raised message does not carry, so one is
      // added before comparing.
      EXPECT_EQ(result.errorMessage + "\n", c.printed) << c.name;
    }
    EXPECT_EQ(result.leakedBlocks, 0) << c.name;
  }
  // With no input at all, the call must still end in a refusal that says so, not in a read past
  // the inputs.
  standalone::CallResult missing = standalone::Call(ConstructOnly, 1, {});
  EXPECT_TRUE(missing.failed);
  EXPECT_EQ(missing.errorMessage, notDouble + "; got nothing");
}

TEST(TessarAprioriDataProvider, StoresItemsetsAndRulesInArrivalOrder) {
  standalone::Array matrix = standalone::Matrix(1, 1, {1});
  const mxArray* inputs[] = {matrix.get()};
  GatewayArgs args{0, nullptr, 1, inputs};
  const long liveBefore = standalone::LiveBlocks();
  {
    TessarAprioriDataProvider provider(standalone::ViewOf(args.prhs[0]));
    ItemSet itemset;
    // Inserted out of order on purpose: the stored itemset is expected as 2, 5, 7.
    for (uint32_t code : {7u, 2u, 5u}) itemset.Insert(code);
    provider.AddFrequentItemset(itemset, 11);
    ItemSet single;
    single.Insert(3);
    provider.AddFrequentItemset(single, 4);
    // Each itemset is copied out during the walk, so order, items and support can be compared in
    // one step.
    std::vector<std::pair<std::vector<uint32_t>, int32_t>> stored;
    provider.GetFrequentItemsets().ForEach([&](const uint32_t* items, size_t size, int32_t s) {
      stored.emplace_back(std::vector<uint32_t>(items, items + size), s);
    });
    ASSERT_EQ(provider.GetFrequentItemsets().Size(), 2u);
    EXPECT_EQ(stored,
              (std::vector<std::pair<std::vector<uint32_t>, int32_t>>{{{2, 5, 7}, 11}, {{3}, 4}}));

    // The trailing words in the support text check that only the leading number is kept.
    provider.AddRule(itemset, single, "12 of them", "0.25");
    ASSERT_EQ(provider.GetRules().size(), 1u);
    EXPECT_EQ(provider.GetRules()[0].antecedent, (std::vector<uint32_t>{2, 5, 7}));
    EXPECT_EQ(provider.GetRules()[0].consequent, std::vector<uint32_t>{3});
    EXPECT_EQ(provider.GetRules()[0].support, 12);
    // 0.25 is exact in binary, so comparing with == is sound here.
    EXPECT_EQ(provider.GetRules()[0].confidence, 0.25);
  }
  EXPECT_EQ(standalone::LiveBlocks(), liveBefore);
}

}  // namespace

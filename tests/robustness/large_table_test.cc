// Tables of 2^32 elements and more: both modules must index the data with
// 64-bit arithmetic (a 32-bit i + j x N wraps there and reads the wrong
// element). Such a table needs 32 GiB, so the test maps that much address
// space without reserving memory: untouched pages read as zeros and cost
// nothing, and a few planted entries lie beyond the first 2^32 elements.
// (The refusals of tables the modules cannot handle, more than 2^31 - 1 rows
// or columns, are in bad_inputs_test.cc.)
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

#include "entropy/categorical_data_set.h"
#include "host/data_matrix.h"
#include "host/gateway_args.h"
#include "host/standalone/standalone_host.h"
#include "itemsets/gateway/tessar_apriori_data_provider.h"
#include "itemsets/mining/item_set.h"

namespace {

// 65536 rows by 65537 columns: element (i, j) is i + j * 65536, so the last
// column starts at element 2^32.
constexpr size_t kRows = 65536;
constexpr size_t kColumns = 65537;
constexpr size_t kPast32Bits = size_t{1} << 32;

class LargeTable : public ::testing::Test {
 protected:
  void SetUp() override {
    bytes_ = kRows * kColumns * sizeof(double);
    void* mapped = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapped == MAP_FAILED) GTEST_SKIP() << "cannot map 32 GiB of address space here";
    data_ = static_cast<double*>(mapped);
    // Huge pages where the kernel offers them: far fewer page faults.
    madvise(mapped, bytes_, MADV_HUGEPAGE);
    // Row 0 and row 1 in column 0 and in the last column. A 32-bit index
    // of (0, 65536) or (1, 65536) wraps to (0, 0) or (1, 0).
    data_[0] = 3;
    data_[1] = 5;
    data_[kPast32Bits + 0] = 7;
    data_[kPast32Bits + 1] = 9;
    matrix_ = standalone::Borrowing({kRows, kColumns}, data_);
  }
  void TearDown() override {
    matrix_ = standalone::Array();
    if (data_ != nullptr) munmap(data_, bytes_);
  }

  double* data_ = nullptr;
  size_t bytes_ = 0;
  standalone::Array matrix_;
};

TEST_F(LargeTable, KorvathReadsEntriesPastTheFirst2To32Elements) {
  const mxArray* inputs[] = {matrix_.get()};
  const GatewayArgs args{1, nullptr, 1, inputs};
  TessarAprioriDataProvider provider(standalone::ViewOf(args.prhs[0]));
  EXPECT_EQ(provider.GetMatrixView().rows, kRows);
  EXPECT_EQ(provider.GetMatrixView().columns, kColumns);
  ItemSet transaction;
  ASSERT_EQ(provider.NextTransaction(transaction), 1);
  EXPECT_EQ(std::vector<uint32_t>(transaction.begin(), transaction.end()),
            (std::vector<uint32_t>{3, 7}));
  ASSERT_EQ(provider.NextTransaction(transaction), 1);
  EXPECT_EQ(std::vector<uint32_t>(transaction.begin(), transaction.end()),
            (std::vector<uint32_t>{5, 9}));
}

TEST_F(LargeTable, SelbrinReadsEntriesPastTheFirst2To32Elements) {
  const mxArray* inputs[] = {matrix_.get()};
  const GatewayArgs args{1, nullptr, 1, inputs};
  CategoricalDataSet dataSet;
  dataSet.Bind(ReadDataMatrix(args));
  EXPECT_EQ(dataSet.recordCount, kRows);
  EXPECT_EQ(dataSet.attributeCount, kColumns);
  EXPECT_EQ(dataSet.Code(0, 0), 3);
  EXPECT_EQ(dataSet.Code(1, 0), 5);
  EXPECT_EQ(dataSet.Code(0, kColumns - 1), 7);
  EXPECT_EQ(dataSet.Code(1, kColumns - 1), 9);
  EXPECT_EQ(dataSet.Code(2, kColumns - 1), 0);
}

}  // namespace

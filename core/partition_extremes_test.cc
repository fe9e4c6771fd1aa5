// The selection over blocks of rows against the selection over the whole
// table (flag_most_extreme.h): the same flags for every k, direction and
// cut into blocks, with ties, signed zeros and NaNs; and the varints the
// counts travel in.
#include "core/partition_extremes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "core/flag_most_extreme.h"
#include "core/varint_bytes.h"

namespace {

// Runs propose, merge and flag in turn over the blocks [cuts[b], cuts[b + 1]). The cuts must rise
// from 0 to the number of scores; two equal neighbours make an empty block, which proposes
// nothing.
std::vector<int32_t> OverBlocks(const std::vector<double>& scores, const std::vector<size_t>& cuts,
                                int64_t k, ScoreDirection direction) {
  std::vector<BlockExtremes> proposals;
  for (size_t b = 0; b + 1 < cuts.size(); ++b) {
    proposals.push_back(
        ProposeExtremes(scores.data() + cuts[b], cuts[b + 1] - cuts[b], cuts[b], k, direction));
  }
  const ExtremeCut cut = MergeExtremes(proposals, scores.size(), k, direction);
  std::vector<int32_t> flags(scores.size());
  for (size_t b = 0; b + 1 < cuts.size(); ++b) {
    FlagAgainstCut(scores.data() + cuts[b], cuts[b + 1] - cuts[b], cuts[b], cut, direction,
                   flags.data() + cuts[b]);
  }
  return flags;
}

TEST(PartitionExtremes, FlagWhatTheWholeTableSelectionFlags) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::mt19937 random(7);
  for (int trial = 0; trial < 320; ++trial) {
    // The last trials have blocks large enough for the heap of a small k.
    const size_t n = trial < 300 ? 1 + random() % 40 : 2000 + random() % 3000;
    std::vector<double> scores(n);
    const int kind = trial % 4;  // few values (ties), zeros of both signs, NaNs, all NaN
    for (double& score : scores) {
      const unsigned draw = random() % 6;
      // Draw 0 becomes 0.0 in kind 0, -0.0 in kind 1 and NaN in kind 2. Draws 1 to 5 give 0.25 to
      // 1.25, so equal scores often fall in different blocks.
      score = kind == 3 ? nan : draw == 0 && kind >= 1 ? (kind == 1 ? -0.0 : nan) : draw * 0.25;
    }
    std::vector<size_t> cuts{0};
    // A step of 0 repeats a cut, so empty blocks are tested too. Large tables get blocks of up to
    // 1499 records; the heap needs at least 256 records for k = 1 and 768 for k = 3.
    const size_t step = n < 100 ? 9 : 1500;
    while (cuts.back() < n) cuts.push_back(std::min(n, cuts.back() + random() % step));
    for (ScoreDirection direction :
         {ScoreDirection::kLowerIsOutlying, ScoreDirection::kHigherIsOutlying}) {
      // The values sit on both sides of the limits: -1 and 0 flag nothing, while n and n + 2 flag
      // every record, NaN included.
      for (int64_t k :
           {int64_t{-1}, int64_t{0}, int64_t{1}, int64_t{3}, static_cast<int64_t>(n) - 1,
            static_cast<int64_t>(n), static_cast<int64_t>(n) + 2}) {
        std::vector<int32_t> whole(n, 0);
        FlagMostExtreme(scores.data(), n, k, direction, whole.data());
        EXPECT_EQ(OverBlocks(scores, cuts, k, direction), whole)
            << "trial " << trial << ", k " << k << ", n " << n;
      }
    }
  }
}

// Values must be read back in the order and by the kind they were written, since the test reads
// the same bytes in one run.
TEST(VarintBytes, RoundTripAndRefuseWhatEndsEarly) {
  const uint64_t unsignedValues[] = {0, 1, 127, 128, 300, UINT32_MAX, UINT64_MAX};
  const int64_t signedValues[] = {0, -1, 1, -64, 64, INT32_MIN, INT64_MIN, INT64_MAX};
  ByteWriter out;
  for (uint64_t value : unsignedValues) out.Unsigned(value);
  for (int64_t value : signedValues) out.Signed(value);
  const std::string bytes = out.Take();
  ByteReader in(bytes);
  for (uint64_t value : unsignedValues) {
    uint64_t read = 0;
    ASSERT_TRUE(in.Unsigned(read));
    EXPECT_EQ(read, value);
  }
  for (int64_t value : signedValues) {
    int64_t read = 0;
    ASSERT_TRUE(in.Signed(read));
    EXPECT_EQ(read, value);
  }
  EXPECT_TRUE(in.AtEnd());
  // With every byte consumed, a further read must report failure.
  uint64_t read = 0;
  EXPECT_FALSE(in.Unsigned(read));
  // Both bytes have the continuation bit set, so the number is still open when the input ends.
  const std::string ending = "\x80\x80";
  ByteReader cut(ending);
  EXPECT_FALSE(cut.Unsigned(read));
  // Ten bytes of seven bits already exceed the 64 bits of a value, so a number that only ends at
  // the eleventh byte must be refused even though it does end.
  const std::string overlongBytes = std::string(10, '\xff') + '\x01';
  ByteReader overlong(overlongBytes);
  EXPECT_FALSE(overlong.Unsigned(read));
}

}  // namespace

// A requested interruption stops every long-running detector between its
// phases with the refusal kInterrupted, and one never requested changes
// nothing.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/interruption.h"
#include "entropy/selbrin_detectors.h"
#include "itemsets/scoring/korvath_detectors.h"

namespace {

// Requested from the `after`-th question on; counts the questions.
class AfterQuestions final : public Interruption {
 public:
  explicit AfterQuestions(int after) : after_(after) {}
  bool Requested() override { return ++asked >= after_; }
  int asked = 0;

 private:
  int after_;
};

struct Table {
  std::vector<double> values;
  TableView view;
};

// Per-column codes 1..4 shifted apart per column, so that both modules read
// them as they should.
Table RandomTable(uint32_t rows, uint32_t columns) {
  std::mt19937 random(11);
  Table table;
  table.values.resize(size_t(rows) * columns);
  for (uint32_t j = 0; j < columns; ++j) {
    for (uint32_t i = 0; i < rows; ++i) {
      table.values[i + size_t(j) * rows] = 1 + random() % 4 + 4.0 * j;
    }
  }
  table.view.values = table.values.data();
  table.view.rows = rows;
  table.view.columns = columns;
  return table;
}

TEST(Interruption, StopsEachDetectorBetweenPhasesAndOtherwiseChangesNothing) {
  struct Case {
    const char* name;
    Detector detect;
  };
  const Case cases[] = {{"fpof", DetectFpof},
                        {"otey", DetectOtey},
                        {"greedy", DetectGreedy},
                        {"local search", DetectLocalSearch}};
  const Table table = RandomTable(60, 5);
  for (const Case& c : cases) {
    DetectorOptions options;
    options.k = 5;
    options.minimumSupport = 0.05;
    const DetectionResult plain = c.detect(table.view, options);
    ASSERT_FALSE(plain.Refused()) << c.name;

    AfterQuestions never(1 << 30);
    options.interruption = &never;
    const DetectionResult asked = c.detect(table.view, options);
    EXPECT_GT(never.asked, 0) << c.name;
    EXPECT_EQ(asked.flags, plain.flags) << c.name;
    EXPECT_EQ(asked.scores, plain.scores) << c.name;

    AfterQuestions second(2);
    options.interruption = &second;
    const DetectionResult stopped = c.detect(table.view, options);
    EXPECT_EQ(stopped.refusal.kind, RefusalKind::kInterrupted) << c.name;
    EXPECT_TRUE(stopped.flags.empty()) << c.name;
    EXPECT_TRUE(stopped.scores.empty()) << c.name;
  }
}

// On threads only the calling thread asks, also while the workers grow the
// itemsets depth first (so how often it asks depends on how many level-2
// nodes it takes); whenever it is requested, the run stops with
// kInterrupted (no worker left running, nothing half made), or, where it
// was asked no more, gives the plain result.
TEST(Interruption, StopsTheMinersWorkerThreadsAtEveryQuestion) {
  const Table table = RandomTable(200, 8);
  for (Detector detect : std::vector<Detector>{DetectFpof, DetectOtey}) {
    DetectorOptions options;
    options.k = 5;
    options.minimumSupport = 0.01;
    const DetectionResult plain = detect(table.view, options);
    ASSERT_FALSE(plain.Refused());
    options.threads = 4;
    AfterQuestions never(1 << 30);
    options.interruption = &never;
    const DetectionResult threaded = detect(table.view, options);
    EXPECT_EQ(threaded.flags, plain.flags);
    EXPECT_EQ(threaded.scores, plain.scores);
    // How many level-2 nodes the calling thread takes depends on scheduling,
    // so only the questions between phases are certain.
    ASSERT_GT(never.asked, 0);
    for (int after = 1; after <= never.asked; ++after) {
      AfterQuestions asked(after);
      options.interruption = &asked;
      const DetectionResult stopped = detect(table.view, options);
      if (after > asked.asked) {
        EXPECT_EQ(stopped.scores, plain.scores) << after;
        continue;
      }
      EXPECT_EQ(stopped.refusal.kind, RefusalKind::kInterrupted) << after;
      EXPECT_TRUE(stopped.scores.empty()) << after;
    }
  }
}

}  // namespace

#include "itemsets/gateway/frequent_itemset_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "host/standalone/standalone_host.h"
#include "itemsets/gateway/frequent_itemset_list_test_util.h"

namespace {

using Itemsets = std::vector<std::pair<std::vector<uint32_t>, int32_t>>;

Itemsets ReadBack(const FrequentItemsetList& list) {
  Itemsets out;
  list.ForEach([&](const uint32_t* items, size_t size, int32_t support) {
    out.emplace_back(std::vector<uint32_t>(items, items + size), support);
  });
  return out;
}

void AddAll(FrequentItemsetList& list, const Itemsets& itemsets) {
  for (const auto& [items, support] : itemsets) list.Add(items.data(), items.size(), support);
}

// A reader started where another stood, at every itemset `at` picks and at
// the end, reads on as that one does.
template <typename At>
void ExpectReadersResume(const FrequentItemsetList& list, const Itemsets& sets, At at) {
  FrequentItemsetList::Reader ahead(list);
  for (size_t i = 0; i <= sets.size(); ++i) {
    if (at(i) || i == sets.size()) {
      FrequentItemsetList::Reader resumed(list, ahead.Where());
      for (size_t j = i; j < std::min(i + 3, sets.size()); ++j) {
        ASSERT_TRUE(resumed.Next()) << j;
        ASSERT_EQ(resumed.Index(), j);
        ASSERT_EQ(std::vector<uint32_t>(resumed.Items(), resumed.Items() + resumed.Size()),
                  sets[j].first)
            << j;
      }
      if (i == sets.size()) {
        EXPECT_FALSE(resumed.Next());
      }
    }
    if (i < sets.size()) {
      ASSERT_TRUE(ahead.Next());
    }
  }
}

TEST(FrequentItemsetList, ReadsBackWhatArrivedInAnyOrder) {
  const Itemsets handMade = {{{2, 5, 7}, 11}, {{3}, 4},          {{}, 9}, {{2, 5}, 1},
                             {{2, 5, 7}, 11}, {{2, 6, 7, 9}, 3}, {{0}, 2}};
  FrequentItemsetList list;
  EXPECT_TRUE(list.Empty());
  AddAll(list, handMade);
  EXPECT_EQ(list.Size(), handMade.size());
  EXPECT_EQ(list.LargestSize(), 4u);
  EXPECT_EQ(ReadBack(list), handMade);

  // Sizes and shared prefixes past 16 bits take the long way.
  std::vector<uint32_t> huge(70000);
  for (uint32_t i = 0; i < huge.size(); ++i) huge[i] = 2 * i;
  std::vector<uint32_t> hugeToo = huge;
  hugeToo.push_back(200000);
  const Itemsets longOnes = {{huge, 1}, {hugeToo, 2}, {{5}, 3}, {huge, 4}};
  FrequentItemsetList longList;
  AddAll(longList, longOnes);
  EXPECT_EQ(longList.LargestSize(), 70001u);
  EXPECT_EQ(ReadBack(longList), longOnes);

  // Random itemsets past several chunks.
  std::mt19937 random(5);
  Itemsets randomSets;
  for (int i = 0; i < 40000; ++i) {
    std::vector<uint32_t> items;
    for (uint32_t item = 0; item < 12; ++item) {
      if (random() % 3 == 0) items.push_back(item * 1000 + static_cast<uint32_t>(random() % 7));
    }
    randomSets.emplace_back(items, static_cast<int32_t>(random() % 100000));
  }
  FrequentItemsetList big;
  AddAll(big, randomSets);
  EXPECT_EQ(ReadBack(big), randomSets);
  double sum = 0.0;
  for (const auto& set : randomSets) sum += set.second;
  EXPECT_EQ(big.SupportSum(), sum);
  EXPECT_EQ(FrequentItemsetList().SupportSum(), 0.0);
  // With a bound, the sum in list order up to the first itemset that reaches it.
  double partial = 0.0;
  for (const auto& set : randomSets) {
    partial += set.second;
    if (partial >= sum / 3) break;
  }
  EXPECT_EQ(big.SupportSum(sum / 3), partial);

  // A reader tells each itemset's place and the leading items it shares
  // with the one before, also the long ones and past a chunk.
  for (const Itemsets* sets : {&handMade, &longOnes, static_cast<const Itemsets*>(&randomSets)}) {
    FrequentItemsetList again;
    AddAll(again, *sets);
    FrequentItemsetList::Reader reader(again);
    for (size_t i = 0; i < sets->size(); ++i) {
      ASSERT_TRUE(reader.Next()) << i;
      const std::vector<uint32_t>& items = (*sets)[i].first;
      size_t shared = 0;
      if (i > 0) {
        const std::vector<uint32_t>& before = (*sets)[i - 1].first;
        while (shared < items.size() && shared < before.size() && items[shared] == before[shared]) {
          ++shared;
        }
      }
      ASSERT_EQ(reader.Index(), i);
      ASSERT_EQ(reader.Shared(), shared) << i;
      ASSERT_EQ(std::vector<uint32_t>(reader.Items(), reader.Items() + reader.Size()), items) << i;
      ASSERT_EQ(reader.Support(), (*sets)[i].second) << i;
    }
    EXPECT_FALSE(reader.Next());
  }

  // A reader started where another stood reads on as that one does.
  FrequentItemsetList again;
  AddAll(again, randomSets);
  ExpectReadersResume(again, randomSets, [](size_t i) { return i % 9973 == 0 || i == 16384; });
}

// Runs of siblings stored at once read back as the same itemsets added one
// at a time, with the same shared prefixes, whether the caller tells the
// first one's shared prefix or leaves it to the list; also across sizes,
// between single adds, with long prefixes and past chunks.
TEST(FrequentItemsetList, RunsOfSiblingsStoreWhatSingleAddsStore) {
  struct Run {
    std::vector<uint32_t> prefix;
    std::vector<uint32_t> lastItems;
    bool tellShared;
  };
  std::vector<uint32_t> longPrefix(70000);
  for (uint32_t i = 0; i < longPrefix.size(); ++i) longPrefix[i] = i;
  std::vector<uint32_t> manySiblings;
  for (uint32_t i = 0; i < 40000; ++i) manySiblings.push_back(10 + 3 * i);
  const std::vector<Run> runs = {
      {{}, {0, 1, 2, 4}, true},  // the first of the list shares nothing
      {{}, {5}, false},
      {{0}, {1, 2}, false},
      {{1}, {2, 4, 5}, true},
      {{2}, {4}, true},
      {{}, {}, true},  // an empty run adds nothing
      {{1, 2}, {4}, false},
      {{1, 5}, {7, 9}, true},
      {{1, 5}, {7, 9}, false},  // a repeat of the run before
      {{1}, {5, 7}, false},     // a smaller size, yet a shared item
      {longPrefix, {70000, 70001}, false},
      {longPrefix, {70002}, true},
      {{7}, manySiblings, true},
      {{7, 10}, {13}, false},
  };
  Itemsets single;
  FrequentItemsetList byRuns;
  FrequentItemsetList byOnes;
  int32_t support = 0;
  for (size_t r = 0; r < runs.size(); ++r) {
    const Run& run = runs[r];
    std::vector<int32_t> supports;
    for (size_t i = 0; i < run.lastItems.size(); ++i) supports.push_back(++support % 1000);
    size_t shared = FrequentItemsetList::kUnknownShared;
    if (run.tellShared) {
      shared = 0;
      if (!single.empty() && !run.lastItems.empty()) {
        std::vector<uint32_t> first = run.prefix;
        first.push_back(run.lastItems[0]);
        const std::vector<uint32_t>& before = single.back().first;
        while (shared < first.size() && shared < before.size() && first[shared] == before[shared]) {
          ++shared;
        }
      }
    }
    byRuns.AddRun(run.prefix.data(), run.prefix.size(), run.lastItems.data(), supports.data(),
                  run.lastItems.size(), shared);
    for (size_t i = 0; i < run.lastItems.size(); ++i) {
      std::vector<uint32_t> items = run.prefix;
      items.push_back(run.lastItems[i]);
      single.emplace_back(items, supports[i]);
    }
    if (r == 3) {  // single adds in between
      single.push_back({{2, 3}, 8});
      byRuns.Add(single.back().first.data(), 2, 8);
    }
  }
  AddAll(byOnes, single);
  EXPECT_EQ(byRuns.Size(), single.size());
  EXPECT_EQ(byRuns.LargestSize(), 70001u);
  EXPECT_EQ(ReadBack(byRuns), single);
  EXPECT_EQ(ReadShapes(byRuns), ReadShapes(byOnes));
  EXPECT_EQ(byRuns.SupportSum(), byOnes.SupportSum());
}

// Lists filled apart and joined in order read back as one filled whole:
// the same itemsets, shared prefixes and supports, and readers resumed
// anywhere read on alike; also across empty pieces, a piece whose first
// itemset repeats the last one before, and one whose first shares a prefix
// longer than a chunk; and readers started from PlacesEvery read on alike.
TEST(FrequentItemsetList, PiecesJoinedInOrderHoldWhatOneListHolds) {
  std::vector<uint32_t> huge(70000);
  for (uint32_t i = 0; i < huge.size(); ++i) huge[i] = 2 * i;
  std::vector<uint32_t> hugeToo = huge;
  hugeToo.push_back(200000);
  Itemsets sets = {{{2, 5, 7}, 11}, {{2, 5, 7}, 12}, {{3}, 4}, {{}, 9}, {{2, 5}, 1}};
  sets.insert(sets.end(), {{huge, 1}, {hugeToo, 2}, {{5}, 3}, {huge, 4}});
  std::mt19937 random(8);
  for (int i = 0; i < 50000; ++i) {
    std::vector<uint32_t> items;
    for (uint32_t item = 0; item < 12; ++item) {
      if (random() % 3 == 0) items.push_back(item * 1000 + static_cast<uint32_t>(random() % 7));
    }
    sets.emplace_back(items, static_cast<int32_t>(random() % 100000));
  }
  FrequentItemsetList whole;
  AddAll(whole, sets);
  // Where each piece starts (the repeat, the long prefix, the one after).
  const std::vector<size_t> cuts = {0, 0, 1, 2, 6, 6, 8, 9, 16000, 16001, 33000, 49999};
  FrequentItemsetList joined;
  for (size_t c = 0; c < cuts.size(); ++c) {
    const size_t end = c + 1 < cuts.size() ? cuts[c + 1] : sets.size();
    FrequentItemsetList piece;
    AddAll(piece, Itemsets(sets.begin() + cuts[c], sets.begin() + end));
    joined.Append(std::move(piece));
    EXPECT_TRUE(piece.Empty());
    if (c == 0) {  // an empty list joined to an empty one
      EXPECT_TRUE(joined.Empty());
    }
  }
  EXPECT_EQ(joined.Size(), sets.size());
  EXPECT_EQ(joined.LargestSize(), whole.LargestSize());
  EXPECT_EQ(joined.SupportSum(), whole.SupportSum());
  EXPECT_EQ(ReadShapes(joined), ReadShapes(whole));

  // Readers resumed where another stood, around the joins too.
  ExpectReadersResume(joined, sets, [&](size_t i) {
    return i % 997 == 0 || std::find(cuts.begin(), cuts.end(), i) != cuts.end();
  });

  // Readers started from the places found from the sizes alone, in the
  // joined list and the whole one: every few itemsets and at every one.
  for (const FrequentItemsetList* list : {&joined, &whole}) {
    for (size_t every : {size_t{1}, size_t{997}}) {
      const std::vector<FrequentItemsetList::Reader::Place> places =
          FrequentItemsetList::Reader::PlacesEvery(*list, every);
      ASSERT_EQ(places.size(), (sets.size() + every - 1) / every) << every;
      for (size_t p = 0; p < places.size(); ++p) {
        const size_t i = p * every;
        EXPECT_EQ(places[p].items, i == 0 ? std::vector<uint32_t>() : sets[i - 1].first) << i;
        FrequentItemsetList::Reader resumed(*list, places[p]);
        for (size_t j = i; j < std::min(i + 3, sets.size()); ++j) {
          ASSERT_TRUE(resumed.Next()) << j;
          ASSERT_EQ(resumed.Index(), j);
          ASSERT_EQ(std::vector<uint32_t>(resumed.Items(), resumed.Items() + resumed.Size()),
                    sets[j].first)
              << every << " " << j;
          ASSERT_EQ(resumed.Support(), sets[j].second) << j;
        }
      }
    }
  }

  // A list goes on growing after a join.
  joined.Add(sets[3].first.data(), sets[3].first.size(), 5);
  whole.Add(sets[3].first.data(), sets[3].first.size(), 5);
  EXPECT_EQ(ReadShapes(joined), ReadShapes(whole));
}

// In the miner's order (by size, lexicographic) an itemset costs about 12
// bytes whatever its size, and storage grows in chunks: a few allocations
// for a hundred thousand itemsets (six full chunks here).
TEST(FrequentItemsetList, StoresTheMinersOrderCompactlyAndWithFewAllocations) {
  Itemsets ordered;
  for (uint32_t a = 10; a < 100; ++a) {
    for (uint32_t b = a + 1; b < 100; ++b) {
      for (uint32_t c = b + 1; c < 100 && ordered.size() < 6 * 16384; ++c) {
        ordered.push_back({{0, 1, 2, 3, a, b, c}, 7});
      }
    }
  }
  const uint64_t before = standalone::AllocationRequests();
  FrequentItemsetList list;
  AddAll(list, ordered);
  EXPECT_LT(standalone::AllocationRequests() - before, 120u);
  EXPECT_LT(list.MemoryBytes(), ordered.size() * 13);  // 28 bytes of items each
  EXPECT_EQ(ReadBack(list), ordered);
}

}  // namespace

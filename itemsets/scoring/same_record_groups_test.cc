#include "itemsets/scoring/same_record_groups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Itemsets = std::vector<std::pair<std::vector<uint32_t>, int32_t>>;

struct GroupCase {
  std::string name;
  Itemsets itemsets;
  std::vector<bool> sameAsPrefix;
  std::vector<std::vector<uint32_t>> members;  // per group, per size
};

// Each group's members of every size s at [s - 1], 0 where it has none.
std::vector<std::vector<uint32_t>> MembersBySize(const SameRecordGroups& groups) {
  std::vector<std::vector<uint32_t>> all;
  groups.Starters().ForEach([&](const uint32_t*, size_t size, int32_t) {
    const size_t g = all.size();
    std::vector<uint32_t> counts(groups.Largest(), 0);
    for (size_t s = 0; s < groups.MemberSizes(g); ++s) {
      EXPECT_NE(groups.Members(g)[s], 0u) << "group " << g << " size " << size + s;
      counts.at(size - 1 + s) = groups.Members(g)[s];
    }
    all.push_back(counts);
  });
  return all;
}

TEST(SameRecordGroupsTest, AnItemsetJoinsItsPrefixExactlyWhenTheirSupportsAgree) {
  const GroupCase cases[] = {
      // Item 2 is in every record of 0 and of 1: {0,2} and {1,2} join
      // {0} and {1}, and {0,1,2} joins {0,1}.
      {"perfect extensions",
       {{{0}, 5}, {{1}, 6}, {{2}, 9}, {{0, 1}, 3}, {{0, 2}, 5}, {{1, 2}, 6}, {{0, 1, 2}, 3}},
       {false, false, false, false, true, true, true},
       {{1, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 1}}},
      // {0,1,2} shares all but its last item with {0,1,3}: the prefix
      // found for one is the other's; {1,2,3} has no prefix of its support.
      {"siblings share a prefix",
       {{{0}, 4}, {{1}, 4}, {{2}, 5}, {{3}, 6}, {{0, 1}, 4}, {{1, 2}, 3}, {{0, 1, 2}, 4},
        {{0, 1, 3}, 4}, {{1, 2, 3}, 2}},
       {false, false, false, false, true, false, true, true, false},
       {{1, 1, 2}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
      // Out of the miner's order the prefix is not found: a group of its
      // own, never a wrong one.
      {"other orders",
       {{{0, 1}, 4}, {{0}, 4}, {{1}, 4}, {{0, 1, 2}, 4}},
       {false, false, false, false},
       {{0, 1, 0}, {1, 0, 0}, {1, 0, 0}, {0, 0, 1}}},
  };
  for (const GroupCase& c : cases) {
    FrequentItemsetList list;
    for (const auto& [items, support] : c.itemsets) list.Add(items.data(), items.size(), support);
    const SameRecordGroups groups(list);
    std::vector<bool> same;
    for (size_t i = 0; i < c.itemsets.size(); ++i) same.push_back(groups.SameAsPrefix(i));
    EXPECT_EQ(same, c.sameAsPrefix) << c.name;
    ASSERT_EQ(groups.GroupCount(), c.members.size()) << c.name;
    // The groups' first itemsets, in order, with their supports.
    Itemsets starters;
    for (size_t i = 0; i < c.itemsets.size(); ++i) {
      if (!c.sameAsPrefix[i]) starters.push_back(c.itemsets[i]);
    }
    Itemsets listed;
    groups.Starters().ForEach([&](const uint32_t* items, size_t size, int32_t support) {
      listed.emplace_back(std::vector<uint32_t>(items, items + size), support);
    });
    EXPECT_EQ(listed, starters) << c.name;
    EXPECT_EQ(groups.Checkpoints().size(), 1u) << c.name;
    EXPECT_EQ(MembersBySize(groups), c.members) << c.name;
  }
}

// The frequent itemsets of `records` (bit masks over `items` items) of at
// least `least` records each, by size and then by codes, as the miner
// lists them.
Itemsets FrequentOf(const std::vector<uint32_t>& records, uint32_t items, int32_t least) {
  Itemsets frequent;
  for (uint32_t mask = 1; mask < (1u << items); ++mask) {
    int32_t support = 0;
    for (uint32_t record : records) support += (record & mask) == mask;
    if (support < least) continue;
    std::vector<uint32_t> codes;
    for (uint32_t item = 0; item < items; ++item) {
      if (mask >> item & 1) codes.push_back(item);
    }
    frequent.emplace_back(codes, support);
  }
  std::sort(frequent.begin(), frequent.end(), [](const auto& a, const auto& b) {
    return a.first.size() != b.first.size() ? a.first.size() < b.first.size() : a.first < b.first;
  });
  return frequent;
}

void ExpectSameGroups(const SameRecordGroups& expected, const SameRecordGroups& got, size_t count,
                      const std::string& name) {
  ASSERT_EQ(got.GroupCount(), expected.GroupCount()) << name;
  ASSERT_EQ(got.Largest(), expected.Largest()) << name;
  for (size_t i = 0; i < count; ++i) {
    ASSERT_EQ(got.SameAsPrefix(i), expected.SameAsPrefix(i)) << name << " itemset " << i;
  }
  const std::vector<std::vector<uint32_t>> members = MembersBySize(expected);
  const std::vector<std::vector<uint32_t>> gotMembers = MembersBySize(got);
  for (size_t g = 0; g < expected.GroupCount(); ++g) {
    ASSERT_EQ(gotMembers.at(g), members[g]) << name << " group " << g;
  }
  Itemsets starters[2];
  const SameRecordGroups* both[2] = {&expected, &got};
  for (int which = 0; which < 2; ++which) {
    both[which]->Starters().ForEach([&](const uint32_t* items, size_t size, int32_t support) {
      starters[which].emplace_back(std::vector<uint32_t>(items, items + size), support);
    });
  }
  EXPECT_EQ(starters[1], starters[0]) << name;
  ASSERT_EQ(got.Checkpoints().size(), expected.Checkpoints().size()) << name;
  // Every stretch of the starters reads on from its checkpoint.
  for (size_t c = 0; c < got.Checkpoints().size(); ++c) {
    FrequentItemsetList::Reader reader(got.Starters(), got.Checkpoints()[c]);
    ASSERT_TRUE(reader.Next()) << name;
    const auto& first = starters[0][c * SameRecordGroups::kStride];
    EXPECT_EQ(std::vector<uint32_t>(reader.Items(), reader.Items() + reader.Size()), first.first)
        << name << " checkpoint " << c;
  }
}

// Grouped in ranges on 3 or 4 threads, a list gives the one thread's groups
// whatever the cuts: ranges cut within runs of one size and of one prefix,
// prefixes missing from the list (sought from a place past them or before),
// and lists out of the miner's order (grouped on one thread).
TEST(SameRecordGroupsTest, RangesOnThreadsGiveTheOneThreadsGroups) {
  std::mt19937 random(15);
  std::vector<uint32_t> records(300);
  for (uint32_t& record : records) {
    for (uint32_t item = 0; item < 13; ++item) {
      // Items 9..12 in nearly every record: the last items of perfect
      // extensions, so that groups run long.
      if (random() % 100 < (item >= 9 ? 97u : 30u + 4 * item)) record |= 1u << item;
    }
  }
  const Itemsets frequent = FrequentOf(records, 13, 12);
  ASSERT_GT(frequent.size(), 2000u);
  Itemsets sparse;  // some prefixes missing, still in order
  for (size_t i = 0; i < frequent.size(); ++i) {
    if (i % 7 != 3) sparse.push_back(frequent[i]);
  }
  Itemsets shuffled = frequent;
  std::shuffle(shuffled.begin() + 100, shuffled.end(), random);
  Itemsets lastTwoSwapped = frequent;  // found out after every range is looked up
  std::swap(lastTwoSwapped.end()[-1], lastTwoSwapped.end()[-2]);
  const std::pair<std::string, const Itemsets*> lists[] = {{"mined", &frequent},
                                                           {"prefixes missing", &sparse},
                                                           {"other order", &shuffled},
                                                           {"last two swapped", &lastTwoSwapped}};
  for (const auto& [name, itemsets] : lists) {
    FrequentItemsetList list;
    for (const auto& [items, support] : *itemsets) list.Add(items.data(), items.size(), support);
    const SameRecordGroups one(list);
    // Every itemset counted once, at its size, in some group.
    std::vector<uint32_t> ofSize(list.LargestSize(), 0);
    for (const auto& itemset : *itemsets) ++ofSize[itemset.first.size() - 1];
    std::vector<uint32_t> counted(list.LargestSize(), 0);
    for (const std::vector<uint32_t>& members : MembersBySize(one)) {
      for (size_t s = 0; s < members.size(); ++s) counted[s] += members[s];
    }
    EXPECT_EQ(counted, ofSize) << name;
    for (int threads = 3; threads <= 4; ++threads) {
      for (size_t range : {size_t{1}, size_t{200}, SameRecordGroups::kRange}) {
        const SameRecordGroups many(list, threads, range);
        ExpectSameGroups(one, many, list.Size(),
                         name + " threads " + std::to_string(threads) + " range " +
                             std::to_string(range));
      }
    }
  }
}

}  // namespace

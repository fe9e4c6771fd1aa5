#include "itemsets/scoring/same_record_groups.h"

#include <gtest/gtest.h>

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
    for (size_t g = 0; g < c.members.size(); ++g) {
      const uint32_t* members = groups.Members(g);
      EXPECT_EQ(std::vector<uint32_t>(members, members + groups.Largest()), c.members[g])
          << c.name << " group " << g;
    }
  }
}

}  // namespace

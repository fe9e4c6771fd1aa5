// SameRecordGroups: the frequent itemsets of a list in groups that are
// contained in the very same records, as far as the supports tell. An
// itemset whose support equals its prefix's (its items but the last) lies
// in every record of that prefix, since no record holds the itemset without
// the prefix: it joins the prefix's group. Every other itemset starts a
// group of its own. So an itemset and its perfect extensions, added one at
// a time in code order, make one group, and each itemset is in exactly one.
//
// A count of contained itemsets per record and size (Otey's score) then
// takes one bit set per group, weighted by its members of each size,
// instead of one per itemset; and the walk that makes the sets goes through
// the groups' first itemsets only (Starters), kept as a list of their own.
//
// Groups are numbered from 0 in the list order of the itemsets that start
// them. A prefix is looked for one size down, in the list's order by size
// and then by codes (the miner's); in a list of another order an itemset
// whose prefix is not found starts a group, which costs time, not counts.
//
// On three threads or more, a list in that order is cut into ranges of itemsets,
// each looked up on its own from a place of the list's reader; the groups
// are then numbered size by size. The groups are the same for every thread
// count: in that order every prefix in the list is found, however the
// lookups are cut. A list in any other order is grouped on one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "itemsets/gateway/frequent_itemset_list.h"

class SameRecordGroups {
 public:
  // Groups the itemsets of `list`, whose supports must be their record
  // counts, on up to `threads` threads (from 3 on), in ranges of at most
  // `range` itemsets each (but at least 64).
  static constexpr size_t kRange = 16384;
  explicit SameRecordGroups(const FrequentItemsetList& list, int threads = 1,
                            size_t range = kRange);

  // Whether itemset `index` (its place in the list) joined its prefix's
  // group.
  bool SameAsPrefix(size_t index) const { return (joined_[index / 64] >> (index % 64)) & 1; }
  size_t GroupCount() const { return groups_; }
  // The members of `group` of each size from its starter's on, at [s - f]
  // for the starter's size f and s = f..f + MemberSizes(group) - 1. Its
  // sizes run on without a gap (a member's prefix is a member one size
  // down), none holds no member, and size f holds the starter alone.
  const uint32_t* Members(size_t group) const { return members_.data() + MembersBegin(group); }
  size_t MemberSizes(size_t group) const {
    return MembersBegin(group + 1) - MembersBegin(group);
  }
  size_t Largest() const { return largest_; }

  // The itemset that starts each group, in group order (the list's order),
  // with its support.
  const FrequentItemsetList& Starters() const { return starters_; }

  // Where a reader of Starters() stands before every kStride-th group, so
  // that stretches of the groups can be walked on their own
  // (ItemsetBitsetWalk::Run).
  static constexpr size_t kStride = 1024;
  const std::vector<FrequentItemsetList::Reader::Place>& Checkpoints() const {
    return checkpoints_;
  }

 private:
  void GroupOnOneThread(const FrequentItemsetList& list);
  // False, with nothing kept, for a list out of the miner's order.
  bool GroupOnThreads(const FrequentItemsetList& list, size_t threads, size_t every);
  void MarkStarters();
  // Room for each group's members of sizes[g] sizes, each group's first
  // count (its starter) set to 1.
  void LayOutMembers(const std::vector<uint32_t>& sizes);
  size_t MembersBegin(size_t group) const {
    return membersBase_[group / kStride] + membersFrom_[group];
  }

  size_t largest_;
  size_t groups_ = 0;
  std::vector<uint64_t> joined_;   // a bit per itemset
  // Each group's member counts, of its sizes only (a dense GroupCount() x
  // largest_ table touched several times the bytes, and on chess its pages
  // cost a fifth of the call), in group order. They start at
  // membersBase_[g / kStride] + membersFrom_[g] (so that 32 bits suffice
  // per group, however many counts there are); GroupCount() + 1 entries.
  std::vector<uint32_t> members_;
  std::vector<size_t> membersBase_;
  std::vector<uint32_t> membersFrom_;
  FrequentItemsetList starters_;
  std::vector<FrequentItemsetList::Reader::Place> checkpoints_;
};

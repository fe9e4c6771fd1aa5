#include "itemsets/scoring/same_record_groups.h"

namespace {

// How many leading items a[0..size) and b[0..size) share, from `from` on
// (the first `from` known to be equal).
size_t Common(const uint32_t* a, const uint32_t* b, size_t size, size_t from) {
  while (from < size && a[from] == b[from]) ++from;
  return from;
}

}  // namespace

SameRecordGroups::SameRecordGroups(const FrequentItemsetList& list)
    : largest_(list.LargestSize()), joined_((list.Size() + 63) / 64, 0) {
  // The prefix reader trails the itemsets one size down, in step with them:
  // both go through their size in order of codes, so it never goes back.
  // Runs are the stretches of one size; the group of each itemset of the
  // current run and of the run before is kept by its place within its run.
  // `match` is how many leading items the reader's itemset shares with the
  // prefix looked for, kept from step to step with the reader's Shared()
  // so that a step costs no comparison of whole itemsets.
  FrequentItemsetList::Reader itemset(list);
  FrequentItemsetList::Reader prefix(list);
  bool prefixValid = prefix.Next();
  size_t prefixRun = 0;
  size_t prefixPlace = 0;
  size_t run = 0;
  size_t currentSize = 0;
  std::vector<uint32_t> groupOfPrevious;
  std::vector<uint32_t> groupOfCurrent;
  // The prefix of the last itemset looked up, while the next ones share it.
  bool prefixFound = false;
  int32_t prefixSupport = 0;
  uint32_t prefixGroup = 0;
  // Moves the reader one itemset on, keeping its run and place.
  auto step = [&]() {
    const size_t before = prefix.Size();
    prefixValid = prefix.Next();
    if (prefixValid && prefix.Size() == before) {
      ++prefixPlace;
    } else {
      ++prefixRun;
      prefixPlace = 0;
    }
  };
  for (size_t index = 0;; ++index) {
    if (!itemset.Next()) break;
    const size_t size = itemset.Size();
    const bool sameRun = size == currentSize;
    if (!sameRun) {
      if (currentSize != 0) ++run;
      groupOfPrevious.swap(groupOfCurrent);
      groupOfCurrent.clear();
      currentSize = size;
    }
    uint32_t group = UINT32_MAX;
    if (size >= 2 && sameRun && itemset.Shared() >= size - 1) {
      // The prefix of the itemset before: found (or not) already.
      if (prefixFound && prefixSupport == itemset.Support()) group = prefixGroup;
    } else if (size >= 2 && !groupOfPrevious.empty()) {
      const uint32_t* wanted = itemset.Items();
      const size_t length = size - 1;
      // The reader stands at the last prefix found, which shares exactly
      // Shared() items with this one; else they are compared.
      const bool known = prefixFound && sameRun;
      prefixFound = false;
      while (prefixValid && prefixRun + 1 < run) step();
      if (prefixValid && prefixRun + 1 == run && prefix.Size() == length) {
        size_t match = known ? itemset.Shared() : Common(prefix.Items(), wanted, length, 0);
        for (;;) {
          if (match == length) {
            prefixFound = true;
            break;
          }
          if (prefix.Items()[match] > wanted[match]) break;  // past it: not in the list
          step();
          if (!prefixValid || prefixRun + 1 != run) break;
          const size_t shared = prefix.Shared();
          if (shared < match) break;  // past it
          if (shared == match) match = Common(prefix.Items(), wanted, length, match);
        }
      }
      if (prefixFound) {
        prefixSupport = prefix.Support();
        prefixGroup = groupOfPrevious[prefixPlace];
        if (prefixSupport == itemset.Support()) group = prefixGroup;
      }
    } else {
      prefixFound = false;
    }
    if (group == UINT32_MAX) {
      group = static_cast<uint32_t>(groups_++);
      members_.resize(members_.size() + largest_, 0);
      starters_.Add(itemset.Items(), size, itemset.Support());
    } else {
      joined_[itemset.Index() / 64] |= uint64_t{1} << (itemset.Index() % 64);
    }
    ++members_[size_t(group) * largest_ + size - 1];
    groupOfCurrent.push_back(group);
  }
  FrequentItemsetList::Reader starter(starters_);
  for (size_t group = 0; group < groups_; ++group) {
    if (group % kStride == 0) checkpoints_.push_back(starter.Where());
    starter.Next();
  }
}

#include "itemsets/scoring/same_record_groups.h"

#include <algorithm>

namespace {

// -1, 0 or 1 as a[0..size) comes before, equals or follows b[0..size).
int Compare(const uint32_t* a, const uint32_t* b, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

}  // namespace

SameRecordGroups::SameRecordGroups(const FrequentItemsetList& list)
    : largest_(list.LargestSize()), joined_((list.Size() + 63) / 64, 0) {
  // The prefix reader trails the itemsets one size down. Runs are the
  // stretches of one size; the group of each itemset of the current run and
  // of the run before is kept by its place within its run.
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
  while (itemset.Next()) {
    const size_t size = itemset.Size();
    const bool sameRun = size == currentSize;
    if (size != currentSize) {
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
      prefixFound = false;
      const uint32_t* items = itemset.Items();
      while (prefixValid && prefixRun < run &&
             (prefixRun + 1 < run ||
              (prefix.Size() == size - 1 && Compare(prefix.Items(), items, size - 1) < 0))) {
        const size_t before = prefix.Size();
        prefixValid = prefix.Next();
        if (prefixValid && prefix.Size() == before) {
          ++prefixPlace;
        } else {
          ++prefixRun;
          prefixPlace = 0;
        }
      }
      if (prefixValid && prefixRun + 1 == run && prefix.Size() == size - 1 &&
          Compare(prefix.Items(), items, size - 1) == 0) {
        prefixFound = true;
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
    } else {
      joined_[itemset.Index() / 64] |= uint64_t{1} << (itemset.Index() % 64);
    }
    ++members_[size_t(group) * largest_ + size - 1];
    groupOfCurrent.push_back(group);
  }
}

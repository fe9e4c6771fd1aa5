/*
 * Merges column groups greedily until no pair pays. Run repeats MergeOnePair, which ranks the
 * pairs of the current list, tries them in turn and merges the first that shortens the
 * description. Shared bits and failed merges are remembered under pairs of serial numbers, and a
 * merged group gets a new serial, so a remembered result cannot be taken for that of a changed
 * group.
 */
#include "comprex/group_search.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <utility>

#include "comprex/code_table_totals.h"
#include "comprex/group_merge.h"
#include "comprex/joint_tuples.h"
#include "core/interruption.h"

namespace {

// A group with the serial number that tells one state of it from the next.
struct Entry {
  FeatureGroup group;
  uint64_t serial;
  double length;
};

using SerialPair = std::pair<uint64_t, uint64_t>;

class GroupSearch {
 public:
  GroupSearch(const ColumnValues& values, Interruption* interruption)
      : interruption_(interruption) {
    for (uint32_t c = 0; c < values.Columns(); ++c) {
      FeatureGroup group = SingleColumnGroup(values, c);
      const double length = DescriptionLength(group);
      entries_.push_back(Entry{std::move(group), nextSerial_++, length});
    }
  }

  // Moves the groups out of the entries, so a search object is good for one run.
  std::vector<FeatureGroup> Run() {
    while (MergeOnePair()) {
    }
    std::vector<FeatureGroup> groups;
    for (Entry& entry : entries_) groups.push_back(std::move(entry.group));
    return groups;
  }

 private:
  struct Pair {
    double shared;
    size_t first;
    size_t second;
  };

  // The pairs of groups, the most bits shared first (ties in group order).
  std::vector<Pair> Order() {
    std::vector<Pair> pairs;
    for (size_t i = 0; i < entries_.size(); ++i) {
      for (size_t j = i + 1; j < entries_.size(); ++j) {
        pairs.push_back(Pair{Shared(i, j), i, j});
      }
    }
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const Pair& l, const Pair& r) { return l.shared > r.shared; });
    return pairs;
  }

  double Shared(size_t i, size_t j) {
    // Serials need not ascend along the list: merging 0 and 1 of 0, 1, 2 leaves 3, 2. Entries keep
    // their relative order, though, so a pair gives the same key each time.
    const SerialPair key{entries_[i].serial, entries_[j].serial};
    const auto found = shared_.find(key);
    if (found != shared_.end()) return found->second;
    const double bits = SharedBits(entries_[i].group, entries_[j].group);
    shared_.emplace(key, bits);
    return bits;
  }

  bool MergeOnePair() {
    for (const Pair& pair : Order()) {
      Entry& first = entries_[pair.first];
      Entry& second = entries_[pair.second];
      const SerialPair key{first.serial, second.serial};
      if (failed_.count(key) != 0) continue;
      CheckInterruption(interruption_);
      FeatureGroup merged = MergeGroups(first.group, second.group);
      const double length = DescriptionLength(merged);
      const double apart = first.length + second.length;
      if (length < apart - kRoundingShare * apart) {
        // The merged group takes the earlier one's place, which keeps the groups ascending by
        // first column. The erase then shifts later entries and makes the ranked positions stale,
        // hence the return.
        first = Entry{std::move(merged), nextSerial_++, length};
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(pair.second));
        return true;
      }
      failed_.insert(key);
    }
    return false;
  }

  Interruption* interruption_;
  std::vector<Entry> entries_;
  uint64_t nextSerial_ = 0;
  std::map<SerialPair, double> shared_;
  std::set<SerialPair> failed_;
};

}  // namespace

std::vector<FeatureGroup> SearchGroups(const ColumnValues& values, Interruption* interruption) {
  return GroupSearch(values, interruption).Run();
}

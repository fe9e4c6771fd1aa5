#include "itemsets/scoring/same_record_groups.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <utility>

#include "itemsets/scoring/row_parts.h"

namespace {

using Reader = FrequentItemsetList::Reader;
constexpr uint32_t kNoPrefix = UINT32_MAX;
// Below this many itemsets, or threads, grouping on threads costs more than
// it saves (on two threads, the extra passes over the places, the links and
// the numbering took about what the second thread saved at mushroom 407).
constexpr size_t kLeastOnThreads = 1024;
constexpr int kLeastThreads = 3;

// How many leading items a[0..size) and b[0..size) share, from `from` on
// (the first `from` known to be equal).
size_t Common(const uint32_t* a, const uint32_t* b, size_t size, size_t from) {
  while (from < size && a[from] == b[from]) ++from;
  return from;
}

// Moves `prefix` on, from an itemset sharing `match` leading items with
// wanted[0..length), until it spells wanted (true) or is past it in order
// of codes (false). next() moves the reader one itemset on and says whether
// it is still among the itemsets of the wanted's size.
template <typename Next>
bool SeekPrefix(const Reader& prefix, const uint32_t* wanted, size_t length, size_t match,
                Next next) {
  for (;;) {
    if (match == length) return true;
    if (prefix.Items()[match] > wanted[match]) return false;  // past it: not in the list
    if (!next()) return false;
    const size_t shared = prefix.Shared();
    if (shared < match) return false;  // past it
    if (shared == match) match = Common(prefix.Items(), wanted, length, match);
  }
}

// Whether a[0..size) comes before b[0..size) in order of codes.
bool Before(const uint32_t* a, const uint32_t* b, size_t size) {
  return std::lexicographical_compare(a, a + size, b, b + size);
}

// The list cut into ranges of `every` itemsets, each read from a place
// found without reading up to it; and, per range, where runs of one size
// start in it (and their size).
struct Layout {
  Layout(const FrequentItemsetList& list, size_t every)
      : every(every),
        places(Reader::PlacesEvery(list, every)),
        runs(new std::vector<std::pair<size_t, size_t>>[places.size()]) {}
  const size_t every;
  const std::vector<Reader::Place> places;  // before itemsets 0, every, ...
  std::unique_ptr<std::vector<std::pair<size_t, size_t>>[]> runs;
  std::atomic<bool> disordered{false};
};

// Whether the itemset `before` (all its items) comes before
// wanted[0..length) in the list's order.
bool ListedBefore(const std::vector<uint32_t>& before, const uint32_t* wanted, size_t length) {
  return before.size() != length ? before.size() < length : Before(before.data(), wanted, length);
}

// Looks up the prefix of every itemset of range `r` in the list, as the
// one-thread grouping does, from a reader seated at the last place not
// past the first prefix wanted, again at each new size. links[i] is the
// list place of itemset i's prefix when they have the same support (and
// bit i of `joined` is set), else kNoPrefix and the itemset goes to
// `starters`. Stops with layout.disordered set at an itemset out of the
// miner's order (by size, then strictly by codes). `previous` has room for
// the largest itemset.
void LinkRange(const FrequentItemsetList& list, Layout& layout, size_t r, uint32_t* links,
               uint64_t* joined, FrequentItemsetList& starters, std::vector<uint32_t>& previous) {
  const std::vector<Reader::Place>& places = layout.places;
  const size_t begin = r * layout.every;
  const size_t end = std::min(begin + layout.every, list.Size());
  Reader itemset(list, places[r]);
  size_t previousSize = places[r].items.size();
  std::copy(places[r].items.begin(), places[r].items.end(), previous.begin());
  std::optional<Reader> prefix;
  bool prefixValid = false;
  bool prefixFound = false;
  int32_t prefixSupport = 0;
  uint32_t prefixIndex = 0;
  size_t currentSize = 0;
  // Seats the prefix reader at the last place whose itemset before comes
  // before `wanted` (or at the list's start).
  auto seat = [&](const uint32_t* wanted, size_t length) {
    const auto after = std::lower_bound(places.begin() + 1, places.end(), wanted,
                                        [&](const Reader::Place& place, const uint32_t* key) {
                                          return ListedBefore(place.items, key, length);
                                        });
    prefix.emplace(list, *(after - 1));
    prefixValid = prefix->Next();
    while (prefixValid && prefix->Size() < length) prefixValid = prefix->Next();
  };
  for (size_t index = begin; index < end; ++index) {
    itemset.Next();
    const size_t size = itemset.Size();
    const size_t shared = itemset.Shared();
    if (size < previousSize ||
        (size == previousSize && (shared >= size || itemset.Items()[shared] <= previous[shared]))) {
      layout.disordered.store(true, std::memory_order_relaxed);
      return;
    }
    if (size != previousSize) layout.runs[r].emplace_back(index, size);
    std::copy(itemset.Items() + shared, itemset.Items() + size,
              previous.begin() + std::ptrdiff_t(shared));
    previousSize = size;
    const bool sameRun = size == currentSize;
    if (!sameRun) currentSize = size;
    uint32_t link = kNoPrefix;
    if (size >= 2 && sameRun && itemset.Shared() >= size - 1) {
      // The prefix of the itemset before: found (or not) already.
      if (prefixFound && prefixSupport == itemset.Support()) link = prefixIndex;
    } else if (size >= 2) {
      const uint32_t* wanted = itemset.Items();
      const size_t length = size - 1;
      const bool known = prefixFound && sameRun;
      prefixFound = false;
      if (!sameRun) seat(wanted, length);
      if (prefixValid && prefix->Size() == length) {
        const size_t match = known ? itemset.Shared() : Common(prefix->Items(), wanted, length, 0);
        prefixFound = SeekPrefix(*prefix, wanted, length, match, [&] {
          prefixValid = prefix->Next();
          return prefixValid && prefix->Size() == length;
        });
      }
      if (prefixFound) {
        prefixSupport = prefix->Support();
        prefixIndex = static_cast<uint32_t>(prefix->Index());
        if (prefixSupport == itemset.Support()) link = prefixIndex;
      }
    } else {
      prefixFound = false;
    }
    if (link == kNoPrefix) {
      starters.Add(itemset.Items(), size, itemset.Support());
    } else {
      joined[index / 64] |= uint64_t{1} << (index % 64);
    }
    links[index] = link;
  }
}

}  // namespace

SameRecordGroups::SameRecordGroups(const FrequentItemsetList& list, int threads, size_t range)
    : largest_(list.LargestSize()), joined_((list.Size() + 63) / 64, 0) {
  // Ranges of whole words of joined_, about 8 a thread on shorter lists.
  const size_t wanted = std::min(range, list.Size() / (8 * size_t(std::max(threads, 1))));
  const size_t every = std::max<size_t>((wanted + 63) / 64 * 64, 64);
  // Itemset places are kept in 32 bits.
  const bool onThreads =
      threads >= kLeastThreads && list.Size() >= kLeastOnThreads && list.Size() < kNoPrefix;
  if (!onThreads || !GroupOnThreads(list, size_t(threads), every)) GroupOnOneThread(list);
  MarkStarters();
}

bool SameRecordGroups::GroupOnThreads(const FrequentItemsetList& list, size_t threads,
                                      size_t every) {
  // First the prefix of every itemset, range by range as the threads take
  // them; then, size by size (a group's members of one size are looked up in the
  // size before), each itemset's group in place of its prefix.
  Layout layout(list, every);
  const size_t ranges = layout.places.size();
  std::vector<uint32_t> links(list.Size());
  std::unique_ptr<FrequentItemsetList[]> pieces(new FrequentItemsetList[ranges]);
  std::atomic<size_t> next{0};
  ForEachRowPart(std::min(threads, ranges), [&](size_t) {
    std::vector<uint32_t> previous(largest_);
    for (size_t r; (r = next.fetch_add(1, std::memory_order_relaxed)) < ranges;) {
      if (layout.disordered.load(std::memory_order_relaxed)) return;
      LinkRange(list, layout, r, links.data(), joined_.data(), pieces[r], previous);
    }
  });
  if (layout.disordered.load(std::memory_order_relaxed)) {
    std::fill(joined_.begin(), joined_.end(), 0);
    return false;
  }
  std::vector<size_t> runStarts;
  std::vector<size_t> runSizes;
  for (size_t r = 0; r < ranges; ++r) {
    for (const auto& [start, size] : layout.runs[r]) {
      runStarts.push_back(start);
      runSizes.push_back(size);
    }
  }
  runStarts.push_back(list.Size());
  for (size_t r = 0; r < ranges; ++r) starters_.Append(std::move(pieces[r]));
  groups_ = starters_.Size();
  // The groups started before each word of joined_'s bits.
  std::vector<size_t> startedBefore(joined_.size() + 1, 0);
  for (size_t w = 0; w < joined_.size(); ++w) {
    const size_t bits = std::min<size_t>(64, list.Size() - w * 64);
    startedBefore[w + 1] = startedBefore[w] + bits - size_t(__builtin_popcountll(joined_[w]));
  }
  // Each group's sizes run from its starter's (`lowest`) to the last run
  // it gains members in. The numbering tallies, per run and part, the
  // members each group gains as (group, members) pairs, a pair per
  // stretch of one group's members: those of one size share the starter's
  // items as a prefix, so they mostly come one after another (at mushroom
  // 407, a pair per eleven members; a pass of atomic adds per member into
  // the laid-out counts took longer than the numbering). The pairs then
  // give each group's sizes and, once those are laid out, its counts.
  const size_t runs = runSizes.size();
  std::vector<uint32_t> lowest(groups_);
  std::vector<std::vector<std::pair<uint32_t, uint32_t>>> gained(runs * threads);
  for (size_t run = 0; run < runs; ++run) {
    const size_t first = runStarts[run];
    const size_t count = runStarts[run + 1] - first;
    const uint32_t size = static_cast<uint32_t>(runSizes[run]);
    const size_t parts = std::min(threads, std::max<size_t>(1, count / every));
    ForEachRowPart(parts, [&](size_t part) {
      const size_t from = first + count * part / parts;
      const size_t to = first + count * (part + 1) / parts;
      const uint64_t below = (uint64_t{1} << (from % 64)) - 1;
      size_t group = startedBefore[from / 64] + from % 64 -
                     size_t(__builtin_popcountll(joined_[from / 64] & below));
      std::vector<std::pair<uint32_t, uint32_t>>& tallies = gained[run * threads + part];
      uint32_t tallied = kNoPrefix;  // no group yet
      uint32_t tally = 0;
      for (size_t i = from; i < to; ++i) {
        const uint32_t link = links[i];
        if (link == kNoPrefix) {
          const uint32_t g = static_cast<uint32_t>(group++);
          lowest[g] = size;
          links[i] = g;
          continue;
        }
        const uint32_t g = links[link];
        links[i] = g;
        if (g != tallied) {
          if (tally != 0) tallies.emplace_back(tallied, tally);
          tallied = g;
          tally = 0;
        }
        ++tally;
      }
      if (tally != 0) tallies.emplace_back(tallied, tally);
    });
  }
  // Calls visit(group, its place from its starter's size, members) for
  // every pair, in size order.
  auto forEachGained = [&](auto&& visit) {
    for (size_t run = 0; run < runs; ++run) {
      for (size_t part = 0; part < threads; ++part) {
        for (const auto& [g, members] : gained[run * threads + part]) {
          visit(g, runSizes[run] - lowest[g], members);
        }
      }
    }
  };
  // A group's last pair is at its highest size.
  std::vector<uint32_t> sizes(groups_, 1);
  forEachGained([&](uint32_t g, size_t place, uint32_t) {
    sizes[g] = static_cast<uint32_t>(place + 1);
  });
  LayOutMembers(sizes);
  forEachGained([&](uint32_t g, size_t place, uint32_t members) {
    members_[MembersBegin(g) + place] += members;
  });
  return true;
}

void SameRecordGroups::GroupOnOneThread(const FrequentItemsetList& list) {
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
  // A group's sizes are consecutive runs. The members each group gains in
  // the current run are tallied (tally[g], the groups in `tallied`) and,
  // at the run's end, kept as (group, members) pairs in `gained`, run by
  // run; laid out by group at the end. Its starter's size holds the
  // starter alone, so only the runs after it are tallied.
  std::vector<uint32_t> tally;
  std::vector<uint32_t> tallied;
  std::vector<std::pair<uint32_t, uint32_t>> gained;
  auto endRun = [&]() {
    for (const uint32_t g : tallied) {
      gained.emplace_back(g, tally[g]);
      tally[g] = 0;
    }
    tallied.clear();
    tally.resize(groups_, 0);
  };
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
      endRun();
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
        const size_t match = known ? itemset.Shared() : Common(prefix.Items(), wanted, length, 0);
        prefixFound = SeekPrefix(prefix, wanted, length, match, [&] {
          step();
          return prefixValid && prefixRun + 1 == run;
        });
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
      starters_.Add(itemset.Items(), size, itemset.Support());
    } else {
      joined_[itemset.Index() / 64] |= uint64_t{1} << (itemset.Index() % 64);
      if (tally[group]++ == 0) tallied.push_back(group);
    }
    groupOfCurrent.push_back(group);
  }
  endRun();
  std::vector<uint32_t>& sizes = tally;
  sizes.assign(groups_, 1);
  for (const auto& [g, members] : gained) ++sizes[g];
  LayOutMembers(sizes);
  // Each group's next count, from its stretch's base.
  std::vector<uint32_t>& next = tally;
  for (size_t g = 0; g < groups_; ++g) next[g] = membersFrom_[g] + 1;
  for (const auto& [g, members] : gained) members_[membersBase_[g / kStride] + next[g]++] = members;
}

void SameRecordGroups::LayOutMembers(const std::vector<uint32_t>& sizes) {
  membersBase_.assign(groups_ / kStride + 1, 0);
  membersFrom_.resize(groups_ + 1);
  size_t at = 0;
  for (size_t g = 0; g <= groups_; ++g) {
    if (g % kStride == 0) membersBase_[g / kStride] = at;
    membersFrom_[g] = static_cast<uint32_t>(at - membersBase_[g / kStride]);
    if (g < groups_) at += sizes[g];
  }
  members_.assign(at, 0);
  for (size_t g = 0; g < groups_; ++g) members_[MembersBegin(g)] = 1;
}

void SameRecordGroups::MarkStarters() {
  FrequentItemsetList::Reader starter(starters_);
  for (size_t group = 0; group < groups_; ++group) {
    if (group % kStride == 0) checkpoints_.push_back(starter.Where());
    starter.Next();
  }
}

#include "itemsets/mining/candidate_generation.h"

#include <algorithm>
#include <vector>

namespace {

// The first index in [from, end) whose node's item is not below `item`
// (end if none): galloping, since the gap is mostly short but can be long.
size_t SkipBelow(const TrieNode* nodes, size_t from, size_t end, uint32_t item) {
  if (from == end || nodes[from].item >= item) return from;
  size_t low = from;  // nodes[low].item < item
  size_t step = 1;
  while (low + step < end && nodes[low + step].item < item) {
    low += step;
    step *= 2;
  }
  size_t high = std::min(low + step, end);  // nodes[high].item >= item, or end
  while (high - low > 1) {
    const size_t middle = low + (high - low) / 2;
    if (nodes[middle].item < item) {
      low = middle;
    } else {
      high = middle;
    }
  }
  return high;
}

// Keeps the entries of `siblings` (indices into `level`, ascending by item)
// whose item is also the item of a node in level[begin, end).
void KeepItemsIn(const TrieNode* level, size_t begin, size_t end, std::vector<uint32_t>& siblings) {
  size_t kept = 0;
  size_t c = begin;
  for (uint32_t sibling : siblings) {
    const uint32_t item = level[sibling].item;
    c = SkipBelow(level, c, end, item);
    if (c == end) break;
    if (level[c].item == item) siblings[kept++] = sibling;
  }
  siblings.resize(kept);
}

// A candidate is P + {p, q}: P a (k-1)-itemset, p < q two of its
// children. Its k-subsets other than P + {p} and P + {q} drop one item
// x_s of P; each is (P - x_s) + {p, q}. The node of P - x_s serves every
// candidate under P and its child p every candidate under p, so each
// subset test is one step of a merge along sorted children.
//
// The nodes of P - x_s come from P's ancestors: with A_j = {x_1..x_j},
// A_j - x_j is A_{j-1} and A_j - x_s (s < j) is the child x_j of
// A_{j-1} - x_s. They are kept per ancestor level and redone only from
// the level where the walk's path changed.
struct JoinState {
  JoinState(const ItemsetTrie& trie, uint32_t k)
      : k(k),
        parentLevel(k - 1),
        joined(trie.LevelNodes(k)),
        subsets(trie.LevelNodes(k - 1)),
        drop(size_t(k) * k, kNoTrieNode),
        dropAt(size_t(k) * k, 0),
        cursor(k),
        cursorEnd(k),
        withP(k) {}
  TrieNodeRef& Dropped(uint32_t j, uint32_t s) { return drop[size_t(j) * k + s]; }
  size_t& DropAt(uint32_t j, uint32_t s) { return dropAt[size_t(j) * k + s]; }

  const uint32_t k;
  const uint32_t parentLevel;
  const TrieNode* const joined;
  const TrieNode* const subsets;  // where the P - x_s + {p} are
  std::vector<TrieNodeRef> drop;  // [j * k + s]: the node of A_j - x_s
  // Where the search for A_j - x_s stands among the children of
  // A_{j-1} - x_s: x_j ascends while A_{j-1} stays, so it only moves on.
  std::vector<size_t> dropAt;
  std::vector<size_t> cursor;  // per s: the children of P - x_s not yet passed
  std::vector<size_t> cursorEnd;
  std::vector<TrieNodeRef> withP;  // per s: the node of P - x_s + {p}
  // The cache is good below this level: levels from `stale` on must be
  // redone before use.
  uint32_t stale = 1;
};

// Redoes the nodes A_j - x_s (s <= j) for the walk's current node.
// `newAncestor`: A_{j-1} changed too, so the searches start over.
void RedoDroppedLevel(const ItemsetTrie& trie, const TrieLevelWalk& walk, uint32_t j,
                      bool newAncestor, JoinState& state) {
  state.Dropped(j, j) =
      j == 1 ? TrieNodeRef{0, 0} : TrieNodeRef{j - 1, static_cast<uint32_t>(walk.Ancestor(j - 1))};
  const uint32_t item = walk.Item(j);
  const TrieNode* level = j >= 2 ? trie.LevelNodes(j - 1) : nullptr;
  for (uint32_t s = 1; s < j; ++s) {
    const TrieNodeRef from = state.Dropped(j - 1, s);
    if (from == kNoTrieNode) {
      state.Dropped(j, s) = kNoTrieNode;
      continue;
    }
    size_t& at = state.DropAt(j, s);
    if (newAncestor) at = trie.ChildBegin(from);
    const size_t end = trie.ChildEnd(from);
    at = SkipBelow(level, at, end, item);
    state.Dropped(j, s) = at < end && level[at].item == item
                              ? TrieNodeRef{j - 1, static_cast<uint32_t>(at)}
                              : kNoTrieNode;
  }
}

// Moves the walk to P (node `parent`) and sets the cursors over the
// children of every P - x_s. False when one is missing, which fails every
// candidate under P (only in hand-built tries: the subsets of a frequent
// itemset are frequent).
bool OpenSubsetCursors(const ItemsetTrie& trie, TrieLevelWalk& walk, size_t parent,
                       JoinState& state) {
  // The walk may skip parents: what changed is what changed since the last
  // one visited.
  state.stale = std::min(state.stale, walk.MoveTo(parent));
  const uint32_t firstRedone = state.stale;
  for (uint32_t j = firstRedone; j <= state.parentLevel; ++j) {
    RedoDroppedLevel(trie, walk, j, j > firstRedone, state);
  }
  state.stale = state.parentLevel + 1;
  for (uint32_t s = 1; s <= state.parentLevel; ++s) {
    const TrieNodeRef without = state.Dropped(state.parentLevel, s);
    if (without == kNoTrieNode) return false;
    state.cursor[s] = trie.ChildBegin(without);
    state.cursorEnd[s] = trie.ChildEnd(without);
  }
  return true;
}

// Finds the node of every P - x_s + {p}; false when one is missing.
bool FindSubsetsWithP(uint32_t p, JoinState& state) {
  for (uint32_t s = 1; s <= state.parentLevel; ++s) {
    // p ascends with `left`: the cursor only moves forward.
    size_t& c = state.cursor[s];
    c = SkipBelow(state.subsets, c, state.cursorEnd[s], p);
    if (c >= state.cursorEnd[s] || state.subsets[c].item != p) return false;
    state.withP[s] = TrieNodeRef{state.parentLevel, static_cast<uint32_t>(c)};
  }
  return true;
}

// Leaves in `siblings` the children q of P after `left` for which every
// P - x_s + {p, q} is in the trie.
void KeepJoinableSiblings(const ItemsetTrie& trie, size_t left, size_t end, const JoinState& state,
                          std::vector<uint32_t>& siblings) {
  siblings.clear();
  for (size_t right = left + 1; right < end; ++right) {
    siblings.push_back(static_cast<uint32_t>(right));
  }
  for (uint32_t s = 1; s <= state.parentLevel && !siblings.empty(); ++s) {
    KeepItemsIn(state.joined, trie.ChildBegin(state.withP[s]), trie.ChildEnd(state.withP[s]),
                siblings);
  }
}

// Appends the candidates P + {p, q} for p = `left` and q in `siblings`
// (with `build` false only counts them).
void AppendCandidates(ItemsetTrie& trie, TrieNodeRef parentNode, const TrieNode* joined,
                      size_t left, const std::vector<uint32_t>& siblings, bool build,
                      CandidateStats& stats) {
  ++stats.parents;
  const uint32_t leftSupport = joined[left].counter;
  for (uint32_t right : siblings) {
    if (build) trie.Append(joined[right].item, 0);
    stats.supportBound += std::min(leftSupport, joined[right].counter);
  }
  stats.candidates += siblings.size();
  stats.parentSupport += uint64_t{leftSupport} * siblings.size();
  stats.grandparentSupport += trie.Counter(parentNode);
}

// Starts the runs of the children of P (node `parent`) in the new level
// and appends the candidates under P; with `build` false only counts them,
// touching nothing of the trie.
void JoinChildren(ItemsetTrie& trie, TrieLevelWalk& walk, size_t parent, JoinState& state,
                  std::vector<uint32_t>& siblings, bool build, CandidateStats& stats) {
  const TrieNodeRef parentNode{state.parentLevel, static_cast<uint32_t>(parent)};
  const size_t begin = trie.ChildBegin(parentNode);
  const size_t end = trie.ChildEnd(parentNode);
  const bool joinable = end - begin >= 2 && OpenSubsetCursors(trie, walk, parent, state);
  for (size_t left = begin; left < end; ++left) {
    if (build) trie.BeginChildren(left);
    if (!joinable || left + 1 == end) continue;
    if (!FindSubsetsWithP(state.joined[left].item, state)) continue;
    KeepJoinableSiblings(trie, left, end, state, siblings);
    if (siblings.empty()) continue;
    AppendCandidates(trie, parentNode, state.joined, left, siblings, build, stats);
  }
}


// The join of the parents [first, end), building the level or only
// counting it.
CandidateStats JoinParents(ItemsetTrie& trie, uint32_t k, size_t first, size_t end, bool build) {
  CandidateStats stats;
  JoinState state(trie, k);
  std::vector<uint32_t> siblings;
  TrieLevelWalk walk(trie, state.parentLevel);
  for (size_t parent = first; parent < end; ++parent) {
    JoinChildren(trie, walk, parent, state, siblings, build, stats);
  }
  return stats;
}

CandidateStats JoinLevel(ItemsetTrie& trie, uint32_t k, bool build) {
  return JoinParents(trie, k, 0, trie.LevelSize(k - 1), build);
}

}  // namespace

CandidateStats AppendCandidatesOf(ItemsetTrie& trie, uint32_t k, size_t firstParent,
                                  size_t endParent) {
  return JoinParents(trie, k, firstParent, endParent, true);
}

CandidateStats GenerateCandidates(ItemsetTrie& trie, uint32_t k, uint64_t expected) {
  CandidateStats stats;
  if (k == 1) {
    if (trie.LevelSize(1) > 0) trie.SetDepth(2);
    return stats;
  }
  if (trie.Depth() != k || trie.LevelCount() != k) return stats;

  trie.OpenLevel(expected != 0 ? expected : trie.LevelSize(k) / 4, k + 1);
  stats = JoinLevel(trie, k, true);
  if (trie.CloseLevel() > 0) trie.SetDepth(k + 1);
  return stats;
}

uint64_t CountCandidates(ItemsetTrie& trie, uint32_t k) {
  if (k < 2 || trie.Depth() != k || trie.LevelCount() != k) return 0;
  return JoinLevel(trie, k, false).candidates;
}

uint64_t CandidateBound(const ItemsetTrie& trie, uint32_t k) {
  if (k < 2 || trie.LevelCount() < k) return 0;
  uint64_t bound = 0;
  const size_t parents = trie.LevelSize(k - 1);
  for (size_t parent = 0; parent < parents; ++parent) {
    const TrieNodeRef node{k - 1, static_cast<uint32_t>(parent)};
    const uint64_t children = trie.ChildEnd(node) - trie.ChildBegin(node);
    bound += children * (children - (children > 0 ? 1 : 0)) / 2;
  }
  return bound;
}

uint64_t SurelyFrequentPairs(const ItemsetTrie& trie, uint32_t k, double threshold,
                             uint64_t enough) {
  if (k < 2 || trie.LevelCount() < k) return 0;
  uint64_t sure = 0;
  std::vector<uint32_t> supports;
  const TrieNode* children = trie.LevelNodes(k);
  const size_t parents = trie.LevelSize(k - 1);
  for (size_t parent = 0; parent < parents && sure <= enough; ++parent) {
    const TrieNodeRef node{k - 1, static_cast<uint32_t>(parent)};
    const size_t begin = trie.ChildBegin(node);
    const size_t end = trie.ChildEnd(node);
    if (end - begin < 2) continue;
    supports.clear();
    for (size_t c = begin; c < end; ++c) supports.push_back(children[c].counter);
    std::sort(supports.begin(), supports.end());
    // Pairs i < j with supports[i] + supports[j] >= needed, two pointers.
    const double needed = threshold + trie.Counter(node);
    size_t low = 0;
    for (size_t high = supports.size(); high-- > 0;) {
      while (low < high && double(supports[low]) + supports[high] < needed) ++low;
      if (low >= high) break;
      sure += high - low;
    }
  }
  return sure;
}

bool AllSubsetsFrequent(const ItemsetTrie& trie, const ItemSet& candidate) {
  const size_t size = candidate.Size();
  if (size < 3) return true;
  for (size_t skip = size - 2; skip-- > 0;) {
    if (trie.FindItemset(candidate.Data(), size, skip) == kNoTrieNode) return false;
  }
  return true;
}

void PruneInfrequent(ItemsetTrie& trie, double threshold, uint32_t k) {
  if (k < 3 || trie.LevelCount() != k) return;
  trie.SetDepth(trie.PruneLastLevel(threshold) > 0 ? k : k - 1);
}

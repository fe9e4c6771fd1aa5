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

}  // namespace

CandidateStats GenerateCandidates(ItemsetTrie& trie, uint32_t k) {
  CandidateStats stats;
  if (k == 1) {
    if (trie.LevelSize(1) > 0) trie.SetDepth(2);
    return stats;
  }
  if (trie.Depth() != k || trie.LevelCount() != k) return stats;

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
  const uint32_t parentLevel = k - 1;
  std::vector<TrieNodeRef> drop(size_t(k) * k, kNoTrieNode);  // [j * k + s]
  auto dropped = [&](uint32_t j, uint32_t s) -> TrieNodeRef& { return drop[size_t(j) * k + s]; };
  // Where the search for A_j - x_s stands among the children of
  // A_{j-1} - x_s: x_j ascends while A_{j-1} stays, so it only moves on.
  std::vector<size_t> dropAt(size_t(k) * k, 0);
  std::vector<size_t> cursor(k);  // per s: the children of P - x_s not yet passed
  std::vector<size_t> cursorEnd(k);
  std::vector<TrieNodeRef> withP(k);  // per s: the node of P - x_s + {p}
  std::vector<uint32_t> siblings;

  trie.OpenLevel(trie.LevelSize(k) / 4, k + 1);
  const TrieNode* joined = trie.LevelNodes(k);
  const TrieNode* subsets = trie.LevelNodes(parentLevel);  // where the P - x_s + {p} are
  TrieLevelWalk walk(trie, parentLevel);
  // The cache is good below this level: levels from `stale` on must be
  // redone before use.
  uint32_t stale = 1;
  const size_t parents = trie.LevelSize(parentLevel);
  for (size_t parent = 0; parent < parents; ++parent) {
    const TrieNodeRef parentNode{parentLevel, static_cast<uint32_t>(parent)};
    const size_t begin = trie.ChildBegin(parentNode);
    const size_t end = trie.ChildEnd(parentNode);
    bool joinable = end - begin >= 2;
    if (joinable) {
      // The walk may skip parents: what changed is what changed since the
      // last one visited.
      stale = std::min(stale, walk.MoveTo(parent));
      const uint32_t firstRedone = stale;
      for (uint32_t j = stale; j <= parentLevel; ++j) {
        dropped(j, j) = j == 1 ? TrieNodeRef{0, 0}
                               : TrieNodeRef{j - 1, static_cast<uint32_t>(walk.Ancestor(j - 1))};
        const uint32_t item = walk.Item(j);
        const TrieNode* level = j >= 2 ? trie.LevelNodes(j - 1) : nullptr;
        for (uint32_t s = 1; s < j; ++s) {
          const TrieNodeRef from = dropped(j - 1, s);
          if (from == kNoTrieNode) {
            dropped(j, s) = kNoTrieNode;
            continue;
          }
          size_t& at = dropAt[size_t(j) * k + s];
          if (j > firstRedone) at = trie.ChildBegin(from);  // a new A_{j-1}
          const size_t end = trie.ChildEnd(from);
          at = SkipBelow(level, at, end, item);
          dropped(j, s) = at < end && level[at].item == item
                              ? TrieNodeRef{j - 1, static_cast<uint32_t>(at)}
                              : kNoTrieNode;
        }
      }
      stale = parentLevel + 1;
      for (uint32_t s = 1; s <= parentLevel && joinable; ++s) {
        // A subset of a frequent itemset missing from the trie (only in
        // hand-built tries) fails every candidate under P.
        const TrieNodeRef without = dropped(parentLevel, s);
        joinable = !(without == kNoTrieNode);
        if (!joinable) break;
        cursor[s] = trie.ChildBegin(without);
        cursorEnd[s] = trie.ChildEnd(without);
      }
    }
    for (size_t left = begin; left < end; ++left) {
      trie.BeginChildren(left);
      if (!joinable || left + 1 == end) continue;
      const uint32_t p = joined[left].item;
      bool found = true;
      for (uint32_t s = 1; s <= parentLevel && found; ++s) {
        // p ascends with `left`: the cursor only moves forward.
        size_t& c = cursor[s];
        c = SkipBelow(subsets, c, cursorEnd[s], p);
        found = c < cursorEnd[s] && subsets[c].item == p;
        if (found) withP[s] = TrieNodeRef{parentLevel, static_cast<uint32_t>(c)};
      }
      if (!found) continue;
      siblings.clear();
      for (size_t right = left + 1; right < end; ++right) {
        siblings.push_back(static_cast<uint32_t>(right));
      }
      for (uint32_t s = 1; s <= parentLevel && !siblings.empty(); ++s) {
        KeepItemsIn(joined, trie.ChildBegin(withP[s]), trie.ChildEnd(withP[s]), siblings);
      }
      if (siblings.empty()) continue;
      ++stats.parents;
      const uint32_t leftSupport = joined[left].counter;
      for (uint32_t right : siblings) {
        trie.Append(joined[right].item, 0);
        stats.supportBound += std::min(leftSupport, joined[right].counter);
      }
      stats.candidates += siblings.size();
      stats.parentSupport += uint64_t{leftSupport} * siblings.size();
      stats.grandparentSupport += trie.Counter(parentNode);
    }
  }
  if (trie.CloseLevel() > 0) trie.SetDepth(k + 1);
  return stats;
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

/*
 * Mines frequent item sets level by level over a trie whose nodes hold a support count and the
 * height of the subtree below them. Miner::Run gives the frequent single items dense codes, then
 * repeats three steps: GenerateCandidates joins siblings into sets one item larger, CountSupports
 * runs the recoded transactions over them, and PruneInfrequent drops those below the threshold.
 * The loop goes on while a join makes the root's depth grow. Children and codes stay ascending
 * throughout, as the merge walk, the binary search and the triangular pair table need.
 */
#include "reference/reference_apriori.h"

#include <algorithm>
#include <cstdarg>
#include <map>
#include <string>
#include <utility>

#include "itemsets/mining/support_threshold.h"

namespace reference {
namespace {

// Candidate steps and export, as plain recursions over the pointer trie.

bool AllSubsetsFrequent(const Trie& trie, const ItemSet& candidate) {
  const size_t size = candidate.Size();
  if (size < 3) return true;
  // The first skip is size - 3: leaving out one of the last two items gives the two siblings just
  // joined, which are in the trie already. For {1, 4, 6, 9} only {1, 6, 9} and {4, 6, 9} are
  // looked up.
  for (size_t skip = size - 2; skip-- > 0;) {
    if (trie.FindItemset(candidate.Data(), size, skip) == nullptr) return false;
  }
  return true;
}

// r is the number of levels still to walk down. At r = 0 the children of node are the last items
// of current frequent sets, and each pair of them is joined. New nodes lie one level below the
// subsets looked up, so an uncounted candidate is never taken for a frequent set.
void ExtendBelow(Trie& trie, TrieNode& node, uint32_t r, ItemSet& prefix) {
  std::vector<TrieEdge>& children = node.children;
  if (r > 0) {
    uint32_t reached = 0;
    for (TrieEdge& edge : children) {
      if (edge.child.depth + 1 >= r) {
        prefix.Insert(edge.item);
        ExtendBelow(trie, edge.child, r - 1, prefix);
        prefix.Erase(edge.item);
        reached = std::max(reached, edge.child.depth + 1);
      }
      node.depth = std::max(node.depth, reached);
    }
    return;
  }
  for (size_t p = 0; p < children.size(); ++p) {
    TrieNode& left = children[p].child;
    prefix.Insert(children[p].item);
    for (size_t q = p + 1; q < children.size(); ++q) {
      const uint32_t item = children[q].item;
      prefix.Insert(item);
      if (AllSubsetsFrequent(trie, prefix)) left.AddChild(item, 0);
      prefix.Erase(item);
    }
    // Heights are set from the bottom up: left has gained leaves, so node is two high, and the
    // callers add one per level.
    if (!left.children.empty()) {
      left.depth = 1;
      node.depth = 2;
    }
    prefix.Erase(children[p].item);
  }
}

void GenerateCandidates(Trie& trie, uint32_t k) {
  if (k == 1) {
    const size_t n = trie.children.size();
    if (n == 0) return;
    // The depth is raised before any pair node exists, so that the loop in Run sees growth; until
    // pruning, the pairs live in the table alone.
    trie.depth = 2;
    trie.pairItems = static_cast<uint32_t>(n);
    trie.pairCounts.assign(n * (n - 1) / 2, 0);
    return;
  }
  if (trie.depth != k) return;
  ItemSet prefix;
  ExtendBelow(trie, trie, k - 1, prefix);
}

void PruneBelow(TrieNode& node, double threshold, uint32_t r) {
  std::vector<TrieEdge>& children = node.children;
  if (r > 0) {
    uint32_t deepest = 0;
    for (TrieEdge& edge : children) {
      // Only branches that reach the candidate level are entered. When all candidates of level 3
      // go, the root's height drops from 3 back to 2, and the next GenerateCandidates finds depth
      // != k and adds nothing.
      if (edge.child.depth == r) PruneBelow(edge.child, threshold, r - 1);
      deepest = std::max(deepest, edge.child.depth);
    }
    if (!children.empty()) node.depth = deepest + 1;
    return;
  }
  size_t kept = 0;
  for (size_t i = 0; i < children.size(); ++i) {
    if (static_cast<double>(children[i].child.counter) < threshold) continue;
    if (kept != i) children[kept] = std::move(children[i]);
    ++kept;
  }
  children.erase(children.begin() + static_cast<std::ptrdiff_t>(kept), children.end());
  if (children.empty()) node.depth = 0;
}

void PruneInfrequent(Trie& trie, double threshold, uint32_t k) {
  if (k != 2) {
    PruneBelow(trie, threshold, k - 1);
    return;
  }
  const uint32_t n = trie.pairItems;
  for (uint32_t j = 0; j + 1 < n; ++j) {
    const uint32_t* row = trie.pairCounts.data() + trie.PairRowStart(j);
    TrieNode& first = trie.children[j].child;
    for (uint32_t m = 0; m < n - 1 - j; ++m) {
      // Column m of row j is the pair (j, j + m + 1), and child j of the root is item j, so
      // survivors are appended in ascending order.
      if (static_cast<double>(row[m]) >= threshold) first.AddChild(j + m + 1, row[m]);
    }
    if (!first.children.empty()) {
      first.depth = 1;
      trie.depth = 2;
    }
  }
  // Swapping with an empty vector gives the table's memory back, which clear() need not do.
  std::vector<uint32_t>().swap(trie.pairCounts);
  trie.pairItems = 0;
}

// Walks depth first over ascending children, so the sets of one level come out in lexicographic
// order. Their items are codes, which valueByCode maps back to values.
void ExportLevel(IAprioriDataProvider& provider, const TrieNode& node, uint32_t r,
                 ItemSet& prefix) {
  if (r == 0) {
    provider.AddFrequentItemset(prefix, static_cast<int32_t>(node.counter));
    return;
  }
  for (const TrieEdge& edge : node.children) {
    if (edge.child.depth + 1 < r) continue;
    prefix.Insert(edge.item);
    ExportLevel(provider, edge.child, r - 1, prefix);
    prefix.Erase(edge.item);
  }
}

void ExportFrequentItemsets(const Trie& trie, IAprioriDataProvider& provider) {
  provider.Report("Frequent 0-item sets: \n\n");
  provider.Report("{ } " + std::to_string(trie.counter) + "\n");
  for (uint32_t level = 1; level <= trie.Depth(); ++level) {
    provider.Report("\nFrequent " + std::to_string(level) + "-item sets:\n\n");
    ItemSet prefix;
    ExportLevel(provider, trie, level, prefix);
  }
}

}  // namespace

void TrieNode::AddChild(uint32_t item, uint32_t initialCounter) {
  children.push_back(TrieEdge{item, TrieNode{}});
  children.back().child.counter = initialCounter;
}

// Merges two ascending lists, children and codes. limit is the end of the positions that leave
// enough codes for the items still to match, so it grows by one per level: with 5 codes and k = 3
// the first item is sought at positions 0 to 2, the second up to 3, the third up to 4.
void TrieNode::CountInSubtree(const uint32_t* codes, uint32_t r, size_t position, size_t limit,
                              uint32_t multiplicity) {
  if (r == 0) {
    counter += multiplicity;
    return;
  }
  size_t c = 0;
  while (c < children.size() && position < limit) {
    TrieEdge& edge = children[c];
    const uint32_t code = codes[position];
    if (edge.item < code) {
      ++c;
    } else if (edge.item > code) {
      ++position;
    } else {
      if (edge.child.depth + 1 == r) {
        if (r == 1) {
          edge.child.counter += multiplicity;
        } else {
          edge.child.CountInSubtree(codes, r - 1, position + 1, limit + 1, multiplicity);
        }
      }
      ++c;
      ++position;
    }
  }
}

const TrieNode* TrieNode::FindChild(uint32_t item) const {
  auto at =
      std::lower_bound(children.begin(), children.end(), item,
                       [](const TrieEdge& edge, uint32_t wanted) { return edge.item < wanted; });
  if (at == children.end() || at->item != item) return nullptr;
  return &at->child;
}

void Trie::AddFrequentItems(const std::vector<uint32_t>& supports) {
  for (size_t i = 0; i < supports.size(); ++i) AddChild(static_cast<uint32_t>(i), supports[i]);
  if (!children.empty()) depth = 1;
}

const TrieNode* Trie::FindItemset(const uint32_t* items, size_t count, size_t skip) const {
  const TrieNode* node = this;
  for (size_t i = 0; i < count && node != nullptr; ++i) {
    if (i != skip) node = node->FindChild(items[i]);
  }
  return node;
}

void Trie::CountTransaction(const uint32_t* codes, size_t count, uint32_t k,
                            uint32_t multiplicity) {
  if (k == 2) {
    for (size_t p = 0; p + 1 < count; ++p) {
      for (size_t q = p + 1; q < count; ++q) {
        // With 4 items the rows start at 0, 3 and 5, so the pair (1, 3) is at 3 + (3 - 1 - 1) = 4.
        // Codes must be ascending and distinct, or the unsigned differences wrap.
        pairCounts[PairRowStart(codes[p]) + (codes[q] - codes[p] - 1)] += multiplicity;
      }
    }
    return;
  }
  // Has to come before count - k + 1, which would wrap for a shorter transaction.
  if (k > count) return;
  CountInSubtree(codes, k, 0, count - k + 1, multiplicity);
}

void Miner::Line(const char* format, ...) {
  if (progress_ == nullptr) return;
  va_list arguments;
  va_start(arguments, format);
  std::vfprintf(progress_, format, arguments);
  va_end(arguments);
  std::fflush(progress_);
}

uint32_t Miner::CalculateItemSupports(IAprioriDataProvider& provider, double minimumFrequency,
                                      std::vector<uint32_t>& supports) {
  std::vector<uint32_t> counts;
  uint32_t transactionCount = 0;
  ItemSet transaction;
  while (provider.NextTransaction(transaction) != 0) {
    // Empty transactions are left out of the total that the threshold is derived from.
    if (transaction.Empty()) continue;
    for (uint32_t value : transaction) {
      if (counts.size() < size_t(value) + 1) counts.resize(size_t(value) + 1, 0);
      ++counts[value];
    }
    ++transactionCount;
  }
  const uint64_t threshold = SupportThreshold(transactionCount, minimumFrequency);
  std::vector<std::pair<uint32_t, uint32_t>> items;
  for (size_t value = 0; value < counts.size(); ++value) {
    if (counts[value] >= threshold) items.emplace_back(counts[value], static_cast<uint32_t>(value));
  }
  // Codes go by rising support, ties by value: supports of 5, 2 and 5 for the values 3, 7 and 9
  // give 7 the code 0, 3 the code 1 and 9 the code 2.
  std::sort(items.begin(), items.end());
  valueByCode.clear();
  supports.clear();
  for (const auto& item : items) {
    supports.push_back(item.first);
    valueByCode.push_back(item.second);
  }
  // Entries hold code + 1, so that 0 can mark a value that is not frequent.
  codeByValue.assign(counts.size() + 1, 0);
  for (size_t code = 0; code < valueByCode.size(); ++code) {
    codeByValue[valueByCode[code]] = static_cast<int32_t>(code + 1);
  }
  return transactionCount;
}

void Miner::RecodeTransaction(const ItemSet& transaction, std::vector<uint32_t>& codes) const {
  codes.clear();
  for (uint32_t value : transaction) {
    if (value < codeByValue.size() && codeByValue[value] != 0) {
      codes.push_back(static_cast<uint32_t>(codeByValue[value] - 1));
    }
  }
  std::sort(codes.begin(), codes.end());
}

void Miner::CountSupports(uint32_t k, IAprioriDataProvider& provider) {
  // Only level 2 reads the provider. Equal recoded transactions merge into one entry with a
  // multiplicity, and later levels reuse that list, so the call for k = 2 must come first.
  // Transactions with fewer than two codes hold no pair and are dropped.
  if (k == 2) {
    std::map<std::vector<uint32_t>, uint32_t> counts;
    ItemSet transaction;
    std::vector<uint32_t> codes;
    while (provider.NextTransaction(transaction) != 0) {
      RecodeTransaction(transaction, codes);
      if (codes.size() >= 2) ++counts[codes];
    }
    transactions_.assign(counts.begin(), counts.end());
  }
  for (const auto& [codes, multiplicity] : transactions_) {
    trie_->CountTransaction(codes.data(), codes.size(), k, multiplicity);
  }
}

void Miner::Run(double minimumFrequency, double minimumConfidence, IAprioriDataProvider& provider) {
  Line("\n");
  Line("\n");
  Line("Apriori algorithm starting.\n");
  Line("\n");
  Line("Minimum Frequency = %g\n", minimumFrequency);
  Line("\n");
  Line("Minimum Confidence = %g\n", minimumConfidence);
  Line("\n");
  Line("Finding frequent 1-item sets.\n");
  Line("Calculating the supports of the 1-item sets.\n");
  std::vector<uint32_t> supports;
  const uint32_t transactionCount = CalculateItemSupports(provider, minimumFrequency, supports);
  Line("Inserting the 1-item sets into the trie.\n");
  trie_ = std::make_unique<Trie>(transactionCount);
  trie_->AddFrequentItems(supports);
  const double threshold =
      static_cast<double>(SupportThreshold(transactionCount, minimumFrequency));
  uint32_t before = trie_->Depth();
  Line("\n");
  Line("Generating the %u-item candidates.\n", 2u);
  GenerateCandidates(*trie_, 1);
  uint32_t k = 2;
  while (before < trie_->Depth()) {
    provider.Rewind();
    Line("Finding the support of the %u-item candidates.\n", k);
    CountSupports(k, provider);
    Line("Pruning infrequent items.\n");
    PruneInfrequent(*trie_, threshold, k);
    before = trie_->Depth();
    ++k;
    Line("\n");
    Line("Generating the %u-item candidates.\n", k);
    GenerateCandidates(*trie_, k - 1);
  }
  ExportFrequentItemsets(*trie_, provider);
}

}  // namespace reference

// The straightforward Apriori miner, kept for the tests: every optimised
// path of the module (flat trie, fast join, vertical counting, compact item
// tables, flat export) is checked against it bit for bit. It is the miner
// as first written: a pointer trie with one children vector per node, the
// dense triangular pair table, one transaction-scan per level, dense item
// tables, and the literal subset test. It writes the same progress lines
// and makes the same provider calls in the same order.
//
// Test-only: not linked into the module.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "itemsets/gateway/apriori_data_provider.h"
#include "itemsets/mining/item_set.h"

namespace reference {

struct TrieEdge;

struct TrieNode {
  std::vector<TrieEdge> children;
  uint32_t counter = 0;
  uint32_t depth = 0;

  void AddChild(uint32_t item, uint32_t counter);
  void CountInSubtree(const uint32_t* codes, uint32_t r, size_t position, size_t limit,
                      uint32_t multiplicity);
  const TrieNode* FindChild(uint32_t item) const;
};

struct TrieEdge {
  uint32_t item;
  TrieNode child;
};

class Trie : public TrieNode {
 public:
  explicit Trie(uint32_t transactionCount) { counter = transactionCount; }
  void AddFrequentItems(const std::vector<uint32_t>& supports);
  const TrieNode* FindItemset(const uint32_t* items, size_t count, size_t skip) const;
  void CountTransaction(const uint32_t* codes, size_t count, uint32_t k, uint32_t multiplicity);
  uint32_t Depth() const { return depth; }

  std::vector<uint32_t> pairCounts;
  uint32_t pairItems = 0;
  size_t PairRowStart(uint32_t i) const {
    const size_t row = i;
    return row * (static_cast<size_t>(pairItems) - 1) - row * (row - 1) / 2;
  }
};

// The whole mining run: the 1-item pass with dense tables, the level loop
// and the export, as Run of the module's miner does it.
class Miner {
 public:
  explicit Miner(std::FILE* progress) : progress_(progress) {}
  void Run(double minimumFrequency, double minimumConfidence, IAprioriDataProvider& provider);

  // The item tables the 1-item pass built (the module keeps them in the
  // provider).
  std::vector<int32_t> codeByValue;
  std::vector<uint32_t> valueByCode;
  const Trie* GetTrie() const { return trie_.get(); }

 private:
  void Line(const char* format, ...) __attribute__((format(printf, 2, 3)));
  uint32_t CalculateItemSupports(IAprioriDataProvider& provider, double minimumFrequency,
                                 std::vector<uint32_t>& supports);
  void RecodeTransaction(const ItemSet& transaction, std::vector<uint32_t>& codes) const;
  void CountSupports(uint32_t k, IAprioriDataProvider& provider);

  std::FILE* progress_;
  std::unique_ptr<Trie> trie_;
  std::vector<std::pair<std::vector<uint32_t>, uint32_t>> transactions_;  // distinct, ordered
};

}  // namespace reference

/*
 * Rebuilds the trie from the flat list in one pass, level by level, checking each rule just before
 * the code that relies on it. Build first matches the array lengths, then numbers the itemsets of
 * size 1 to get the codes, and calls AddLevel once per larger size. AddLevel reads the level below
 * from previous_, fills current_ and swaps the two at the end. After a failure the trie is left
 * half built, so it is usable only when Build returned true. Recode then translates records with
 * the same codes.
 */
#include "itemsets/scoring/learned_trie.h"

#include <algorithm>
#include <cstdio>

namespace {

bool LexLess(const uint32_t* a, const uint32_t* b, size_t size) {
  return std::lexicographical_compare(a, a + size, b, b + size);
}

std::string Reason(const char* format, unsigned long long first, unsigned long long second = 0) {
  char text[192];
  std::snprintf(text, sizeof text, format, first, second);
  return std::string("the learned itemsets are not a list a fit gives: ") + text + "\n";
}

}  // namespace

bool LearnedTrie::Build(const LearnedItemsets& learned, std::string& why) {
  const size_t count = learned.sizes.size();
  if (learned.supports.size() != count) {
    why = Reason("%llu sizes but %llu supports", count, learned.supports.size());
    return false;
  }
  uint64_t itemCount = 0;
  // Summed in 64 bits so that large 32-bit sizes cannot wrap round to a matching total. The later
  // reads of items rely on this check for their bounds.
  for (const uint32_t size : learned.sizes) itemCount += size;
  if (itemCount != learned.items.size()) {
    why = Reason("the sizes add up to %llu items, the list holds %llu", itemCount,
                 learned.items.size());
    return false;
  }
  for (size_t s = 0; s < count; ++s) {
    const int32_t support = learned.supports[s];
    // The test for less than 1 comes first, so the cast only sees positive supports.
    if (support < 1 || static_cast<uint32_t>(support) > learned.records) {
      why = Reason("itemset %llu has a support outside 1 to the record count N = %llu", s,
                   learned.records);
      return false;
    }
    largestSupport_ = std::max(largestSupport_, support);
  }

  // The frequent items: code i for the i-th itemset of size 1.
  size_t first = 0;
  while (first < count && learned.sizes[first] == 1) ++first;
  if (count > 0 && first == 0) {
    why = Reason("it begins with an itemset of size %llu, not with the frequent items",
                 learned.sizes[0]);
    return false;
  }
  codeOfValue_.resize(first);
  std::vector<uint32_t> supports(first);
  for (size_t i = 0; i < first; ++i) {
    // The first itemsets hold one item each, so item i belongs to itemset i and i is its code.
    // Sorting by value afterwards does not disturb the stored code.
    codeOfValue_[i] = {learned.items[i], static_cast<uint32_t>(i)};
    supports[i] = static_cast<uint32_t>(learned.supports[i]);
  }
  std::sort(codeOfValue_.begin(), codeOfValue_.end());
  for (size_t i = 1; i < first; ++i) {
    if (codeOfValue_[i].first == codeOfValue_[i - 1].first) {
      why = Reason("the frequent item %llu is listed twice", codeOfValue_[i].first);
      return false;
    }
  }
  trie_.AddFrequentItems(supports);
  previous_.resize(first);
  for (size_t i = 0; i < first; ++i) previous_[i] = static_cast<uint32_t>(i);

  size_t item = first;
  uint32_t size = first > 0 ? 1 : 0;
  while (first < count) {
    ++size;
    // Sizes must grow by exactly one per level. This also catches a size of 0 or a return to a
    // smaller size.
    if (learned.sizes[first] != size) {
      why = Reason("after the itemsets of size %llu comes one of size %llu", size - 1,
                   learned.sizes[first]);
      return false;
    }
    first = AddLevel(learned, first, item, size, why);
    // 0 can only mean failure, since a level that was added ends after at least one frequent item.
    if (first == 0) return false;
  }
  trie_.SetDepth(size);
  return true;
}

size_t LearnedTrie::AddLevel(const LearnedItemsets& learned, size_t first, size_t& item,
                             uint32_t size, std::string& why) {
  const size_t count = learned.sizes.size();
  size_t end = first;
  while (end < count && learned.sizes[end] == size) ++end;
  const size_t parents = trie_.LevelSize(size - 1);
  const size_t prefix = size - 1;
  trie_.OpenLevel(end - first, size);
  current_.clear();
  size_t parent = 0;  // the parent the next itemset's prefix is sought from
  size_t begun = 0;   // the parents whose runs of children have begun
  for (size_t s = first; s < end; ++s) {
    const size_t base = current_.size();
    for (uint32_t j = 0; j < size; ++j) {
      const uint32_t value = learned.items[item + j];
      const uint32_t code = CodeOf(value);
      if (code == 0) {
        why = Reason("itemset %llu holds %llu, which is not a frequent item", s, value);
        return 0;
      }
      current_.push_back(code - 1);
      // Strictly ascending, so an item repeated within an itemset is refused too.
      if (j > 0 && current_[base + j] <= current_[base + j - 1]) {
        why = Reason("the items of itemset %llu are not in ascending codes", s);
        return 0;
      }
    }
    item += size;
    const uint32_t* codes = current_.data() + base;
    if (s > first && !LexLess(codes - size, codes, size)) {
      why = Reason("itemset %llu does not follow the one before it in ascending order", s);
      return 0;
    }
    // The itemsets ascend, so their prefixes never go back and parent only moves forward; one
    // sweep over the level below serves the whole level. If the pairs are {0, 1} and {0, 2}, the
    // triple {0, 2, 3} steps past the first and stops at the second.
    while (parent < parents && LexLess(previous_.data() + parent * prefix, codes, prefix)) {
      ++parent;
    }
    if (parent == parents ||
        !std::equal(codes, codes + prefix, previous_.data() + parent * prefix)) {
      why = Reason("itemset %llu without its last item is not an itemset of the list", s);
      return 0;
    }
    while (begun <= parent) trie_.BeginChildren(begun++);
    // The runs of all parents up to this one have begun by now, childless ones included, so the
    // new node falls into its own parent's run.
    trie_.Append(codes[prefix], static_cast<uint32_t>(learned.supports[s]));
  }
  while (begun < parents) trie_.BeginChildren(begun++);
  trie_.CloseLevel();
  previous_.swap(current_);
  return end;
}

uint32_t LearnedTrie::CodeOf(uint32_t value) const {
  // Code 0 makes this the smallest pair with that value, so the search lands on the value's entry
  // if there is one.
  const auto at = std::lower_bound(codeOfValue_.begin(), codeOfValue_.end(),
                                   std::make_pair(value, uint32_t{0}));
  return at != codeOfValue_.end() && at->first == value ? at->second + 1 : 0;
}

void LearnedTrie::Recode(const ItemSet& transaction, std::vector<uint32_t>& codes) const {
  codes.clear();
  for (const uint32_t value : transaction) {
    const uint32_t code = CodeOf(value);
    if (code != 0) codes.push_back(code - 1);
  }
  // Codes need not follow the values: with 2 coded 0 and 1 coded 1, the values 1, 2 give 1, 0 and
  // have to be sorted to 0, 1.
  std::sort(codes.begin(), codes.end());
}

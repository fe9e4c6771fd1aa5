/*
 * Prepares the bit sets that the walk in the header combines: Load turns a block of rows into one
 * bit set per item and resets the prefix stack to the empty prefix. The two AND routines give the
 * same result, and the constructor picks one for the processor it runs on. Each item carries the
 * range of words where it has rows, so that clearing and ANDing can skip the rest. BlockRows and
 * Pays help a caller choose the block size and decide whether to use the walk at all.
 */
#include "itemsets/scoring/itemset_bitset_walk.h"

#include <algorithm>

#include "itemsets/scoring/avx2_path.h"

namespace {

using Span = ItemsetBitsetWalk::Span;

Span AndWords(uint64_t* out, const uint64_t* a, const uint64_t* b, uint32_t lo, uint32_t hi) {
  uint32_t first = hi;
  uint32_t last = lo;
  for (uint32_t w = lo; w < hi; ++w) {
    const uint64_t x = a[w] & b[w];
    out[w - lo] = x;
    if (x != 0) {
      first = std::min(first, w);
      last = w + 1;
    }
  }
  return first < last ? Span{first, last} : Span{0, 0};
}

#if KORVATH_HAVE_AVX2_PATH
// The non-zero range found four words at a time, then narrowed within the
// first and last four.
__attribute__((target("avx2"))) Span AndWordsAvx2(uint64_t* out, const uint64_t* a,
                                                  const uint64_t* b, uint32_t lo, uint32_t hi) {
  uint32_t first = hi;
  uint32_t last = lo;
  uint32_t w = lo;
  for (; w + 4 <= hi; w += 4) {
    // Unaligned loads and stores, since `lo` may be any word of the set.
    const __m256i x = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + w)),
                                       _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + w)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + (w - lo)), x);
    if (!_mm256_testz_si256(x, x)) {
      first = std::min(first, w);
      last = w + 4;
    }
  }
  for (; w < hi; ++w) {
    const uint64_t x = a[w] & b[w];
    out[w - lo] = x;
    if (x != 0) {
      first = std::min(first, w);
      last = w + 1;
    }
  }
  // Past this test some word is known to be non-zero, so both narrowing loops stop inside the
  // range.
  if (first >= last) return Span{0, 0};
  while (out[first - lo] == 0) ++first;
  while (out[last - 1 - lo] == 0) --last;
  return Span{first, last};
}
#endif

}  // namespace

ItemsetBitsetWalk::ItemsetBitsetWalk(size_t itemCount, size_t largest, size_t maxRows)
    : maxWords_((maxRows + 63) / 64),
      itemBits_(itemCount * maxWords_, 0),
      itemLo_(itemCount, 0),
      itemHi_(itemCount, 0),
      stackBits_((largest + 1) * maxWords_, 0),
      level_(largest + 1, nullptr),
      lo_(largest + 1, 0),
      hi_(largest + 1, 0),
      andWords_(AndWords) {
#if KORVATH_HAVE_AVX2_PATH
  if (ProcessorRunsAvx2()) andWords_ = AndWordsAvx2;
#endif
}

size_t ItemsetBitsetWalk::BlockRows(size_t itemCount, size_t largest) {
  constexpr size_t kBytes = size_t{1} << 20;
  // For 1000 items and itemsets of up to 7, a word of rows takes 8 * 1008 = 8064 bytes, which
  // gives 130 words or 8320 rows.
  const size_t words = kBytes / (8 * (itemCount + largest + 1));
  return 64 * std::min<size_t>(256, std::max<size_t>(1, words));
}

bool ItemsetBitsetWalk::Pays(const FrequentItemsetList& list, size_t rows) {
  const double words = static_cast<double>(list.Size()) * static_cast<double>((rows + 63) / 64);
  // The sum only grows: it need not be read further than the bound (on a
  // dense table the first few itemsets, not millions).
  const double contained = list.SupportSum(words / 4.0);
  // With 1000 itemsets and 6400 rows, `words` is 100000, so the bit sets pay once the supports add
  // up to 25000, an average of 25 rows per itemset.
  return words <= 4.0 * contained;
}

void ItemsetBitsetWalk::Load(const RecordRows& rows, const uint32_t* order, size_t count) {
  // Clear what the last block left, only where it left anything.
  for (size_t item = 0; item < itemLo_.size(); ++item) {
    uint64_t* bits = itemBits_.data() + item * maxWords_;
    for (uint32_t w = itemLo_[item]; w < itemHi_[item]; ++w) bits[w] = 0;
    // An inverted range, so that the first row holding the item sets both ends through min and
    // max.
    itemLo_[item] = UINT32_MAX;
    itemHi_[item] = 0;
  }
  words_ = (count + 63) / 64;
  // The stack still describes the previous block, so Step must build its prefixes again.
  valid_ = 0;
  for (size_t r = 0; r < count; ++r) {
    const uint32_t* codes = rows.Codes(order[r]);
    const size_t length = rows.Length(order[r]);
    const uint32_t w = static_cast<uint32_t>(r / 64);
    for (size_t i = 0; i < length; ++i) {
      const uint32_t item = codes[i];
      itemBits_[size_t(item) * maxWords_ + w] |= uint64_t{1} << (r % 64);
      itemLo_[item] = std::min(itemLo_[item], w);
      itemHi_[item] = std::max(itemHi_[item], w + 1);
    }
  }
  for (size_t item = 0; item < itemLo_.size(); ++item) {
    if (itemLo_[item] >= itemHi_[item]) itemLo_[item] = itemHi_[item] = 0;
  }
  // Level 0, the empty prefix: every row of the block.
  uint64_t* all = stackBits_.data();
  for (size_t w = 0; w < words_; ++w) all[w] = ~uint64_t{0};
  // For 70 rows the second word keeps bits 0 to 5. A multiple of 64 must skip this, as the mask
  // would come out as 0 and drop the last 64 rows.
  if (count % 64 != 0) all[words_ - 1] = (uint64_t{1} << (count % 64)) - 1;
  level_[0] = all;
  lo_[0] = 0;
  hi_[0] = static_cast<uint32_t>(words_);
}

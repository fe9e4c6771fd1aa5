// EntropyTermTable: EntropyTerm(x, T) for one total T at a time, each value
// computed once by EntropyTerm itself, so that a lookup gives the very bits
// of a call. For a fixed total the term depends on the count alone, and the
// searches ask for the same few counts millions of times.
//
// Values are made on request (Fill) and read without a check (At): a search
// fills what its counts can need before its inner loops run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class EntropyTermTable {
 public:
  // Room for every total up to maxTotal (two blocks of maxTotal + 3 entries).
  explicit EntropyTermTable(uint32_t maxTotal);
  EntropyTermTable(const EntropyTermTable&) = delete;
  EntropyTermTable& operator=(const EntropyTermTable&) = delete;

  // Forgets every value; what is filled from now on is for `total`.
  // REQUIRES: total <= maxTotal.
  void SetTotal(uint32_t total);
  uint32_t Total() const { return total_; }

  // Makes At(count) valid. REQUIRES: -1 <= count <= Total() + 1.
  void Fill(int32_t count) {
    const size_t at = static_cast<size_t>(static_cast<int64_t>(count) + 1);
    if (stamps_[at] != generation_) Compute(at);
  }
  // Makes At valid for count - 1, count and count + 1.
  // REQUIRES: 0 <= count <= Total().
  void FillAround(int32_t count) {
    Fill(count - 1);
    Fill(count);
    Fill(count + 1);
  }

  // EntropyTerm(count, Total()) once filled; At(-1) is 0.0, the term of a
  // count that a step leaves out. REQUIRES: Fill(count) since SetTotal.
  double At(int32_t count) const {
    return values_[static_cast<size_t>(static_cast<int64_t>(count) + 1)];
  }

 private:
  void Compute(size_t at);

  uint32_t total_ = 0;
  size_t capacity_;  // entries: counts -1 to maxTotal + 1
  uint32_t generation_ = 0;
  std::unique_ptr<double[]> values_;    // values_[count + 1]
  std::unique_ptr<uint32_t[]> stamps_;  // generation_ when values_ holds the current total's
};

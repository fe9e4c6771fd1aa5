// The compact byte form of the counts that a worker sends to the driver of
// a distributed run (entropy/partition_value_counts.h,
// itemsets/scoring/partition_itemset_counts.h): unsigned LEB128 varints, so
// that small counts and the gaps between ascending codes take one byte, and
// zigzag varints for signed numbers. The bytes are the same on every
// platform (no padding, no byte order).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class ByteWriter {
 public:
  void Unsigned(uint64_t value);
  void Signed(int64_t value);
  // The bytes written so far; the writer is left empty.
  std::string Take() { return std::move(bytes_); }

 private:
  std::string bytes_;
};

// Reads what a ByteWriter wrote. Every read returns false, reading nothing
// further, once the bytes end early or hold a varint longer than 64 bits:
// bytes that come back from a caller may be anything.
class ByteReader {
 public:
  // REQUIRES: the bytes outlive the reader (it reads them in place).
  explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}
  bool Unsigned(uint64_t& value);
  bool Signed(int64_t& value);
  bool AtEnd() const { return at_ == bytes_.size(); }

 private:
  std::string_view bytes_;
  size_t at_ = 0;
};

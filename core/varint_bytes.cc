/*
 * Signed values are zigzag-mapped and then share the unsigned path, seven bits a byte, lowest bits
 * first.
 */
#include "core/varint_bytes.h"

void ByteWriter::Unsigned(uint64_t value) {
  while (value >= 0x80) {
    bytes_.push_back(static_cast<char>((value & 0x7f) | 0x80));
    value >>= 7;
  }
  bytes_.push_back(static_cast<char>(value));
}

void ByteWriter::Signed(int64_t value) {
  // Zigzag: small magnitudes of either sign stay short.
  const uint64_t bits = static_cast<uint64_t>(value);
  Unsigned((bits << 1) ^ (value < 0 ? ~uint64_t{0} : 0));
}

bool ByteReader::Unsigned(uint64_t& value) {
  value = 0;
  for (unsigned shift = 0; shift < 64; shift += 7) {
    if (at_ == bytes_.size()) return false;
    const uint64_t byte = static_cast<unsigned char>(bytes_[at_++]);
    // The tenth byte has room for bit 63 alone; a larger one would overflow or continue.
    if (shift == 63 && byte > 1) return false;
    value |= (byte & 0x7f) << shift;
    if (byte < 0x80) return true;
  }
  return false;
}

bool ByteReader::Signed(int64_t& value) {
  uint64_t bits = 0;
  if (!Unsigned(bits)) return false;
  // The mask is all ones for odd bits: 3 gives 1 flipped, which is -2.
  value = static_cast<int64_t>((bits >> 1) ^ (~(bits & 1) + 1));
  return true;
}

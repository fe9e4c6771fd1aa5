// The byte form of the stored transactions' codes: a varint whose first
// byte tells its length (0xxxxxxx, 10xxxxxx +1, 110xxxxx +2, 1110xxxx +3,
// 11110000 +4 bytes, the value big-endian), always the shortest. Unlike
// LEB128 (core/varint_bytes.h) it keeps the order: comparing two sequences
// of them byte by byte compares the numbers one by one, so that entries
// sort and merge without being decoded. A gap between ascending codes
// mostly takes one or two bytes.
#pragma once

#include <cstddef>
#include <cstdint>

// The bytes of the varint whose first byte is `first`.
inline size_t OrderedVarintLength(uint8_t first) {
  if (first < 0x80) return 1;
  if (first < 0xC0) return 2;
  if (first < 0xE0) return 3;
  if (first < 0xF0) return 4;
  return 5;
}

// Writes `value` at `out` (at most 5 bytes); returns the end.
inline uint8_t* PutOrderedVarint(uint32_t value, uint8_t* out) {
  if (value < (1u << 7)) {
    out[0] = static_cast<uint8_t>(value);
    return out + 1;
  }
  if (value < (1u << 14)) {
    out[0] = static_cast<uint8_t>(0x80 | (value >> 8));
    out[1] = static_cast<uint8_t>(value);
    return out + 2;
  }
  if (value < (1u << 21)) {
    out[0] = static_cast<uint8_t>(0xC0 | (value >> 16));
    out[1] = static_cast<uint8_t>(value >> 8);
    out[2] = static_cast<uint8_t>(value);
    return out + 3;
  }
  if (value < (1u << 28)) {
    out[0] = static_cast<uint8_t>(0xE0 | (value >> 24));
    out[1] = static_cast<uint8_t>(value >> 16);
    out[2] = static_cast<uint8_t>(value >> 8);
    out[3] = static_cast<uint8_t>(value);
    return out + 4;
  }
  out[0] = 0xF0;
  out[1] = static_cast<uint8_t>(value >> 24);
  out[2] = static_cast<uint8_t>(value >> 16);
  out[3] = static_cast<uint8_t>(value >> 8);
  out[4] = static_cast<uint8_t>(value);
  return out + 5;
}

// Reads the varint at `in` into `value`; returns the byte after it.
inline const uint8_t* GetOrderedVarint(const uint8_t* in, uint32_t& value) {
  const uint32_t first = in[0];
  if (first < 0x80) {
    value = first;
    return in + 1;
  }
  if (first < 0xC0) {
    value = ((first & 0x3F) << 8) | in[1];
    return in + 2;
  }
  if (first < 0xE0) {
    value = ((first & 0x1F) << 16) | (uint32_t{in[1]} << 8) | in[2];
    return in + 3;
  }
  if (first < 0xF0) {
    value = ((first & 0x0F) << 24) | (uint32_t{in[1]} << 16) | (uint32_t{in[2]} << 8) | in[3];
    return in + 4;
  }
  value = (uint32_t{in[1]} << 24) | (uint32_t{in[2]} << 16) | (uint32_t{in[3]} << 8) | in[4];
  return in + 5;
}

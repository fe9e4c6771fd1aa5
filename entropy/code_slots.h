// CodeSlots: the value code of every entry of a table, replaced by a slot
// number. The distinct codes of attribute j own the slots AttributeBegin(j)
// to AttributeEnd(j) - 1 in ascending code order, and the attributes' slots
// follow one another, so two records share a slot in an attribute exactly
// when their codes agree there.
//
// The entropy searches keep their per-code figures in flat arrays indexed by
// slot: evaluating an exchange is then array reads, not table lookups, and a
// walk over an attribute's slots visits its codes in the ascending order
// that the entropy sum fixes.
//
// Slots are stored column-major like the data (entry i + j * N). Three
// blocks in all (slots, the slots' codes, the attribute bounds) plus scratch
// freed before Build returns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CodeSlots {
 public:
  CodeSlots() = default;
  CodeSlots(const CodeSlots&) = delete;
  CodeSlots& operator=(const CodeSlots&) = delete;

  // Reads the rows x columns entries of the column-major table `entries`
  // (each through ValueCode, value_code.h) and numbers the slots.
  // Throws EntryNotACode for an entry that is no code (value_code.h), and
  // std::length_error when the distinct codes of all attributes together
  // would need more than 2^32 - 1 slots.
  void Build(const double* entries, uint32_t rows, uint32_t columns);

  uint32_t Slot(uint32_t record, uint32_t attribute) const {
    return slots_[static_cast<size_t>(record) + static_cast<size_t>(attribute) * rows_];
  }
  // The slots of one attribute, record 0 to N - 1.
  const uint32_t* Column(uint32_t attribute) const {
    return slots_.get() + static_cast<size_t>(attribute) * rows_;
  }
  uint32_t SlotCount() const { return bounds_[columns_]; }
  uint32_t AttributeBegin(uint32_t attribute) const { return bounds_[attribute]; }
  uint32_t AttributeEnd(uint32_t attribute) const { return bounds_[attribute + 1]; }
  int32_t CodeOf(uint32_t slot) const { return codes_[slot]; }

  // True when the records' codes agree in every attribute.
  bool SameCodes(uint32_t left, uint32_t right) const {
    for (uint32_t j = 0; j < columns_; ++j) {
      if (Slot(left, j) != Slot(right, j)) return false;
    }
    return true;
  }

 private:
  // Scratch of Build, kept across the attributes so that it is allocated
  // once.
  struct Scratch;

  // Replace the codes held in the attribute's column by their slots.
  void NumberDense(uint32_t attribute, int32_t low, uint32_t range, Scratch& scratch);
  void NumberHashed(uint32_t attribute, Scratch& scratch);
  // Makes room for `count` more slot codes.
  void AddCodes(size_t count, uint32_t attribute);

  uint32_t rows_ = 0;
  uint32_t columns_ = 0;
  std::unique_ptr<uint32_t[]> slots_;
  std::unique_ptr<uint32_t[]> bounds_;  // columns_ + 1 entries
  std::vector<int32_t> codes_;          // the code of each slot
};

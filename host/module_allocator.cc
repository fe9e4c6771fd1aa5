// Routes every dynamic allocation of the module to the host allocator, so
// that the host owns and accounts for all memory of a call. A null block is
// exhaustion. Linked into each module (and into the standalone test binaries,
// where the standalone host counts the blocks).
#include <cstddef>
#include <new>

#include "host/mex_api.h"

namespace {

void* Allocate(std::size_t size) {
  // operator new must hand out a distinct block even for size 0.
  void* block = mxMalloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void* AllocateNoThrow(std::size_t size) noexcept {
  return mxMalloc(size == 0 ? 1 : size);
}

void Release(void* block) noexcept {
  if (block != nullptr) mxFree(block);
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return AllocateNoThrow(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return AllocateNoThrow(size);
}
void operator delete(void* block) noexcept { Release(block); }
void operator delete[](void* block) noexcept { Release(block); }
void operator delete(void* block, std::size_t) noexcept { Release(block); }
void operator delete[](void* block, std::size_t) noexcept { Release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept {
  Release(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
  Release(block);
}

// PreferHugePages: a hint that a large block about to be written for the
// first time should be backed by huge pages (Linux's transparent huge
// pages, which this machine grants on request). A fresh 4 KiB page costs a
// fault when first touched, several microseconds in a virtual machine: for
// the tens of megabytes a call on a large table writes, that is as much
// time as the computing. Elsewhere, or when refused, nothing changes.
#pragma once

#include <cstddef>

// Covers the 2 MiB-aligned part of [begin, begin + bytes). Call before the
// block is first written; harmless on memory already in use.
void PreferHugePages(void* begin, size_t bytes);

// The bytes to allocate for `bytes` of which the aligned part is to hold
// as much as possible: 2 MiB more, so that the block can start at a 2 MiB
// boundary (AlignForHugePages).
size_t HugePageRoom(size_t bytes);
// The first 2 MiB boundary at or after block when the block is large
// enough to be worth it, else block itself. REQUIRES: block was allocated
// with HugePageRoom(bytes) bytes.
void* AlignForHugePages(void* block, size_t bytes);

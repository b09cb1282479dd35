// Picture allocations are kept for reuse: a 1080p picture is 3 MB, which
// the C library maps fresh on every allocation, and faulting those pages in
// costs as much as the copy into them. Blocks handed out are plain
// malloc blocks, so free() stays valid for them.
#pragma once
#include <cstddef>

void* zt_picture_alloc(size_t size);
// Keeps the block for a later picture of about its size, or frees it.
void zt_picture_release(void* block);
// Frees every kept block.
void zt_picture_cache_clear();

// Tests hand every picture block to an allocator of their own (guard pages,
// canaries) to see writes that the sanitizers cannot see inside libyuv.
// Set and cleared only while no picture block is out; null for both puts
// the cache back.
typedef void* (*zt_picture_alloc_fn)(size_t size);
typedef void (*zt_picture_release_fn)(void* block);
void zt_picture_set_allocator(zt_picture_alloc_fn alloc, zt_picture_release_fn release);
